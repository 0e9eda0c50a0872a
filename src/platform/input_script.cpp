/*
 * Turns the text of an input script into ScriptStep records, one for each line that holds a step.
 * parse_input_script splits the text at '\n', drops a trailing '\r', takes the first word in any
 * case as the operation, and reads the rest with a string stream. Key steps go through
 * virtual_key_of and text steps through read_quoted. The first unreadable line stops parsing with
 * an error and leaves the steps already read in the vector.
 */
#include "platform/input_script.h"

#include <cctype>
#include <cstdlib>
#include <sstream>

#include "platform/text.h"
#include "platform/window_messages.h"

namespace zal {

uint32_t virtual_key_of(std::string_view name) {
    // Upper-casing first lets every name match in any case, so "esc", "Esc" and "ESC" are the same
    // key.
    std::string n = upper_ascii(name);
    static const struct { const char* name; uint32_t key; } kNames[] = {
        {"LEFT", ws::VK_LEFT}, {"RIGHT", ws::VK_RIGHT}, {"UP", ws::VK_UP}, {"DOWN", ws::VK_DOWN},
        {"ENTER", ws::VK_RETURN}, {"RETURN", ws::VK_RETURN}, {"ESCAPE", ws::VK_ESCAPE}, {"ESC", ws::VK_ESCAPE},
        {"BACK", ws::VK_BACK}, {"BACKSPACE", ws::VK_BACK}, {"TAB", ws::VK_TAB}, {"DELETE", ws::VK_DELETE},
        {"HOME", ws::VK_HOME}, {"END", ws::VK_END}, {"SPACE", ws::VK_SPACE}, {"PAGEUP", ws::VK_PRIOR},
        {"PAGEDOWN", ws::VK_NEXT},
    };
    for (const auto& k : kNames)
        if (n == k.name) return k.key;
    // A lone letter or digit is its own upper-case ASCII code, so "a" gives 65.
    if (n.size() == 1 && (std::isupper(static_cast<unsigned char>(n[0])) || std::isdigit(static_cast<unsigned char>(n[0]))))
        return static_cast<unsigned char>(n[0]);
    // For F keys, atoi reads the digits after 'F', so "F5" gives VK_F1 + 4, while "F0", "F13" or
    // "Fx" fall through to 0. A lone "F" has already been taken as the letter.
    if (n.size() >= 2 && n[0] == 'F') {
        int f = std::atoi(n.c_str() + 1);
        if (f >= 1 && f <= 12) return ws::VK_F1 + f - 1;
    }
    return 0;
}

namespace {

bool read_quoted(std::string_view rest, std::string& out) {
    size_t i = 0;
    while (i < rest.size() && rest[i] == ' ') ++i;
    // Only spaces may come before the opening quote. A missing opening or closing quote fails.
    if (i >= rest.size() || rest[i] != '"') return false;
    for (++i; i < rest.size(); ++i) {
        if (rest[i] == '"') return true;
        if (rest[i] == '\\' && i + 1 < rest.size()) {
            char c = rest[++i];
            // A backslash keeps the next character as it is, except that "\n" becomes a line
            // break.
            out += c == 'n' ? '\n' : c;
            continue;
        }
        out += rest[i];
    }
    return false;
}

}  // namespace

bool parse_input_script(std::string_view text, std::vector<ScriptStep>& steps, std::string& error) {
    int line_number = 0;
    size_t pos = 0;
    while (pos <= text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) end = text.size();
        std::string line(text.substr(pos, end - pos));
        pos = end + 1;
        ++line_number;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::istringstream in(line);
        std::string word;
        // Blank lines and lines whose first word starts with '#' make no step.
        if (!(in >> word) || word[0] == '#') {
            // Stops after the last line. Text that ends in '\n' passes through here once more with
            // an empty line.
            if (end == text.size()) break;
            continue;
        }
        ScriptStep step;
        step.line = line_number;
        std::string op = lower_ascii(word);
        bool ok = true;
        if (op == "tap" || op == "press" || op == "move" || op == "release") {
            step.op = op == "tap" ? ScriptStep::Tap : op == "press" ? ScriptStep::Press : op == "move" ? ScriptStep::Move : ScriptStep::Release;
            ok = static_cast<bool>(in >> step.x >> step.y);
        } else if (op == "key") {
            step.op = ScriptStep::Key;
            std::string name;
            ok = static_cast<bool>(in >> name);
            // Prefixes are stripped one at a time, in any order and case. For example,
            // "ctrl+shift+s" sets 0x08 and then 0x04 and leaves "s", giving key 'S' with modifiers
            // 0x0C.
            for (;;) {
                std::string upper = upper_ascii(name);
                uint8_t flag = upper.rfind("CTRL+", 0) == 0 ? 0x08 : upper.rfind("ALT+", 0) == 0 ? 0x10
                             : upper.rfind("SHIFT+", 0) == 0 ? 0x04 : 0;
                if (!flag) break;
                step.modifiers |= flag;
                name = name.substr(name.find('+') + 1);
            }
            ok = ok && (step.key = virtual_key_of(name)) != 0;
        } else if (op == "text") {
            step.op = ScriptStep::Text;
            std::string utf8;
            // The text is read from just after the operation word, so spaces inside the quotes
            // survive the stream's splitting.
            ok = read_quoted(std::string_view(line).substr(line.find(word) + word.size()), utf8);
            step.text = utf8_to_wide(utf8);
        } else if (op == "wait") {
            step.op = ScriptStep::Wait;
            long ms = -1;
            ok = static_cast<bool>(in >> ms) && ms >= 0;
            step.ms = static_cast<uint32_t>(ms);
        } else if (op == "snapshot") {
            step.op = ScriptStep::Snapshot;
            ok = static_cast<bool>(in >> step.name);
        } else if (op == "quit") {
            step.op = ScriptStep::Quit;
        } else {
            ok = false;
        }
        if (!ok) {
            error = "line " + std::to_string(line_number) + ": cannot read \"" + line + "\"";
            return false;
        }
        steps.push_back(std::move(step));
        if (end == text.size()) break;
    }
    return true;
}

}  // namespace zal
