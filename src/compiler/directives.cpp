// Directives the preprocessor executes on the spot: conditionals, defines,
// includes, native declarations, #CODE, namespaces and the switches of the
// load driver.
#include <algorithm>
#include "com/typelib_import.h"
#include "vm/debug_log.h"
#include "compiler/source_files.h"
#include "compiler/source_parser.h"
#include "registry/registry.h"
#include "host/settings.h"
#include "platform/paths.h"
#include "platform/numtext.h"
#include "platform/text.h"

namespace zal {

namespace {
// Only ASCII letters are lowered, as in "OFF" becoming "off".
std::string lower(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}
// Removes one pair of enclosing quotes; a lone '"' is kept, because at least two characters are
// needed.
std::string strip_quotes(const std::string& s) {
    if (s.size() >= 2 && s.front() == '"' && s.back() == '"') return s.substr(1, s.size() - 2);
    return s;
}
// Upper-cases the name before hashing, as set_define does, so names match regardless of case.
bool is_defined(const std::string& name) { return find_define(name_hash(upper_ascii(name))) != nullptr; }
}  // namespace

// Unless stop_at_line_end is set, line ends are skipped, so the argument may sit on a later line.
// End and Invalid tokens are returned to the caller.
RawToken SourceParser::next_argument(int flags, bool stop_at_line_end) {
    while (true) {
        RawToken t = scan(flags);
        if (t.kind == RawKind::LineEnd && !stop_at_line_end) continue;
        return t;
    }
}

// Returns true for the four conditional words and false for anything else. levels and depth track
// the open conditionals taken into account; skipped_nesting counts those opened inside inactive
// text or past the level limit, and while it is nonzero, #ELSEIF and #ELSE do nothing and #ENDIF
// only lowers it. For example, with A undefined and B defined, "#IFDEF A ... #ELSEIF B ... #ELSE"
// makes the first branch inactive, the second active (branch_taken), and the #ELSE branch
// inactive.
bool SourceParser::run_conditional(const std::string& word) {
    ConditionalState& c = load_.conditionals;
    if (word == "#IFDEF" || word == "#IFNDEF") {
        RawToken name = next_argument(kScanPlain, false);
        if (!c.active()) {
            ++c.skipped_nesting;
            return true;
        }
        if (c.depth + 1 >= kConditionalLevels) {
            ++c.skipped_nesting;   // counted so that its #ENDIF still pairs
            scan_error("Too many nested #IFDEF statements", name);
            return true;
        }
        bool defined = is_defined(name.text);
        ConditionalState::Level& level = c.levels[++c.depth];
        level.inactive = (word == "#IFDEF") ? !defined : defined;
        level.branch_taken = !level.inactive;
        return true;
    }
    if (word == "#ELSEIF") {
        RawToken name = next_argument(kScanPlain, false);
        // The name is read even when it is ignored, so it is never left behind as a token. An
        // #ELSEIF or #ELSE with no open conditional is ignored.
        if (c.skipped_nesting > 0 || c.depth < 0) return true;
        ConditionalState::Level& level = c.levels[c.depth];
        level.inactive = level.branch_taken || !is_defined(name.text);
        if (!level.inactive) level.branch_taken = true;
        return true;
    }
    if (word == "#ELSE") {
        if (c.skipped_nesting > 0 || c.depth < 0) return true;
        ConditionalState::Level& level = c.levels[c.depth];
        level.inactive = level.branch_taken;
        level.branch_taken = true;
        return true;
    }
    if (word == "#ENDIF") {
        // An #ENDIF with nothing open is ignored.
        if (c.skipped_nesting > 0)
            --c.skipped_nesting;
        else if (c.depth >= 0)
            --c.depth;
        return true;
    }
    return false;
}

// Returns false for words it does not handle, leaving them to the caller. In assembler mode the
// listed words are always left to the caller.
bool SourceParser::run_directive(const std::string& word, const RawToken& t) {
    DirectiveSwitches& sw = load_.switches;
    if (load_.assembler_mode) {
        if (word == "#DEASM") {
            load_.asm_listing = true;
            return true;
        }
        // These words go to the token list in assembler mode.
        if (word == "#IMPORT" || word == "#CODE" || word == "#GLOBALS" || word == "#LOCALS" || word == "#LIBRARY" ||
            word == "#DECLARE" || word == "#DECLAREAPI" || word == "#C_DECLARE" || word == "#C_DECLAREAPI")
            return false;
    }
    if (word == "#DEFINE") {
        define_directive();
    } else if (word == "#UNDEF") {
        RawToken name = next_argument(kScanPlain, true);
        // Reading stops at the line end, so a bare "#UNDEF" removes nothing.
        if (name.kind != RawKind::LineEnd && name.kind != RawKind::End) remove_define(name_hash(upper_ascii(name.text)));
    } else if (word == "#INCLUDE") {
        include_directive(t);
    } else if (word == "#IMPORT") {
        RawToken name = next_argument(kScanIncludeArg, false);
        std::string found = find_include(name.text);
        std::vector<std::pair<std::string, std::string>> defines;
        // The error is reported when the file is missing or the import fails; any defines gathered
        // are still set, as persistent ones under #GLOBALS.
        if (found.empty() || !com::type_library_defines(resolve_path(narrow_to_utf8(found)), defines))
            scan_error("Error importing \"" + name.text + "\"", name);
        for (const auto& [define, value] : defines) set_define(define, value, load_.switches.global_defines);
    } else if (word == "#DECLARE" || word == "#DECLAREAPI" || word == "#C_DECLARE" || word == "#C_DECLAREAPI") {
        native_declaration(word);
    } else if (word == "#CODE") {
        code_directive(t);
    } else if (word == "#NAMESPACE") {
        // The directive and the upper-cased name stay in the token list. The previous namespace is
        // pushed, and the new one is the name's hash.
        add(word, t.line, t.column);
        RawToken name = next_argument(kScanPlain, false);
        std::string upper = upper_ascii(name.text);
        add(upper, name.line, name.column);
        load_.ns_stack.push_back(load_.ns);
        load_.ns = name_hash(upper);
    } else if (word == "#ENDNAMESPACE") {
        add(word, t.line, t.column);
        if (load_.ns_stack.empty()) {
            // An #ENDNAMESPACE with none open falls back to namespace 0.
            load_.ns = 0;
        } else {
            load_.ns = load_.ns_stack.back();
            load_.ns_stack.pop_back();
        }
    } else if (word == "#GLOBALS") {
        sw.global_defines = true;
    } else if (word == "#LOCALS") {
        sw.global_defines = false;
    } else if (word == "#LIBRARY") {
        sw.library = true;
    } else if (word == "#NOZAC") {
        sw.no_zac = true;
    } else if (word == "#LINK") {
        RawToken option = next_argument(kScanPlain, false);
        std::string value = lower(option.text);
        // The option is case-insensitive: "1", "off" and "multi" give link levels 1, 0 and 999.
        if (value == "1")
            sw.link_level = 1;
        else if (value == "off")
            sw.link_level = 0;
        else if (value == "multi")
            sw.link_level = 999;
        else
            scan_error("Invalid link option", option);
    } else if (word == "#DEBUGON" || word == "#DEBUGOFF") {
        sw.debug_log = word == "#DEBUGON" ? 1 : 0;
        set_debug_log_enabled(sw.debug_log == 1);
    } else if (word == "#DEBUGFILE") {
        RawToken name = next_argument(kScanPlain, false);
        sw.debug_file = strip_quotes(name.text);
        if (debug_log_enabled()) debug_log_start(sw.debug_file.c_str());
    } else if (word == "#NOWARNING") {
        sw.warnings_off = true;
        load_.diag->warnings_on = false;
    } else if (word == "#ICON") {
        RawToken name = next_argument(kScanPlain, false);
        // An icon set in the start-up settings wins, so #ICON is then ignored.
        if (g_settings.icon_file.empty()) sw.icon_file = strip_quotes(name.text);
    } else {
        return false;
    }
    return true;
}

// #DEFINE name value...: the value runs to the end of the line; a "\" word
// carries it over one line end. Defines inside the value are expanded now.
void SourceParser::define_directive() {
    // For example, with ONE defined as "1", "#DEFINE TWO ONE + ONE" stores "1 + 1". Words ending
    // in '$' or '%' are not expanded, and eval strings are wrapped in EVALSTRING ( ... ). A "\"
    // lets the next line end be skipped; any other token clears that. A piece that expands to
    // nothing is left out.
    RawToken name = next_argument(kScanDefineValue, false);
    if (name.kind == RawKind::End) return;
    std::string value;
    bool continued = false;
    while (true) {
        RawToken t = scan(kScanDefineValue);
        if (t.kind == RawKind::End || t.kind == RawKind::Invalid) break;
        if (t.kind == RawKind::LineEnd) {
            if (continued) {
                continued = false;
                continue;
            }
            break;
        }
        if (t.kind == RawKind::Word && t.text == "\\") {
            continued = true;
            continue;
        }
        continued = false;
        std::string piece = t.text;
        if (t.kind == RawKind::EvalString) piece = "EVALSTRING ( " + t.text + " )";
        if (t.kind == RawKind::Word && piece.back() != '$' && piece.back() != '%') {
            if (const Define* inner = find_define(name_hash(upper_ascii(piece)))) piece = inner->value;
        }
        if (piece.empty()) continue;
        if (!value.empty()) value += ' ';
        value += piece;
    }
    // The check comes after expansion, so with B defined as "a", "#DEFINE A B" is rejected as well
    // as "#DEFINE X x".
    if (upper_ascii(value) == upper_ascii(name.text)) {
        scan_error("Define value cannot be the same as it's name", name);
        return;
    }
    set_define(name.text, value, load_.switches.global_defines);
}

// Candidates are tried in this order: the current file's folder (or, in assembler mode without a
// file, the assembler include folder; otherwise the bare name), the root folder, its Lib folder,
// then each library path. The first existing file wins; none gives an empty string.
std::string SourceParser::find_include(const std::string& name) const {
    std::vector<std::string> candidates;
    if (!file_ && load_.assembler_mode)
        candidates.push_back(load_.asm_include_folder + name);
    else
        candidates.push_back(file_ ? folder_part(file_) + name : name);
    const std::string root = root_folder();
    candidates.push_back(root + name);
    candidates.push_back(root + "Lib\\" + name);
    for (const std::string& folder : load_.library_paths) candidates.push_back(folder + name);
    for (const std::string& candidate : candidates)
        if (source_file_exists(candidate)) return candidate;
    return {};
}

void SourceParser::include_directive(const RawToken& at) {
    RawToken arg = next_argument(kScanIncludeArg, false);
    std::string name = arg.text;
    // A name without any '.' gets ".zal" appended. A missing file stops this parser.
    if (name.find('.') == std::string::npos) name += ".zal";
    std::string found = find_include(name);
    std::string text;
    if (found.empty() || !read_source_file(found, text)) {
        scan_error("File \"" + name + "\" not found", arg);
        stopped_ = true;
        return;
    }
    std::string key = lower(found);
    // Compares the lower-cased path, and skips a file already recorded for this namespace or for
    // namespace 0.
    for (const IncludedFile& f : load_.included)
        if (f.name == key && (f.ns == load_.ns || f.ns == 0)) return;
    const char* included_file = load_.intern_file(found);
    if (load_.assembler_mode) {
        SourceParser nested(load_, included_file, text, indent_ + 2, -1, -1, mode_, false);
        nested.run();
        return;
    }
    // The nested tokens are wrapped in #CODE tokens, so they are attributed to the included file;
    // afterwards attribution returns to this file at the directive's position.
    add_token(*load_.heap, load_.tokens, "#CODE", included_file, 1, 1);
    add_token(*load_.heap, load_.tokens, "\"" + found + "\"", included_file, 1, 1);
    SourceParser nested(load_, included_file, text, indent_ + 2, -1, -1, mode_, false);
    nested.run();
    add("#CODE", at.line, at.column);
    add("\"" + std::string(file_ ? file_ : "") + "\"", at.line, at.column);
    if (load_.progress && file_) {
        std::string shown = "Parsing (" + name_part(file_) + ")...\n";
        load_.progress(shown.c_str(), 0, 0);
    }
}

// The declaration stays in the token list too (directive and its five
// arguments), so that a program loaded from its compiled file declares the
// same natives.
void SourceParser::native_declaration(const std::string& word) {
    // Reads five arguments, skipping commas; the second (the library) is scanned as an include
    // argument. At End or Invalid it returns without registering anything.
    RawToken args[5];
    for (int i = 0; i < 5; ++i) {
        int flags = i == 1 ? kScanIncludeArg : kScanPlain;
        do {
            args[i] = next_argument(flags, false);
        } while (args[i].kind == RawKind::Punct && args[i].text == ",");
        if (args[i].kind == RawKind::End || args[i].kind == RawKind::Invalid) return;
    }
    std::string name = upper_ascii(args[0].text);
    const std::string& library = args[1].text;
    const std::string& function = args[2].text;
    int arg_count = to_int32(text_to_number(args[3].text.c_str()));
    int results = to_int32(text_to_number(args[4].text.c_str()));
    // The API forms set wide_api, and the forms without "C_" set standard; the two counts are read
    // as numbers.
    int wide_api = (word == "#DECLAREAPI" || word == "#C_DECLAREAPI") ? 1 : 0;
    int standard = (word == "#DECLARE" || word == "#DECLAREAPI") ? 1 : 0;
    registry_register_native(name, library, function, arg_count, results, wide_api, standard);
    add(word, args[0].line, args[0].column);
    add(name, args[0].line, args[0].column);
    add("\"" + library + "\"", args[1].line, args[1].column);
    add(function, args[2].line, args[2].column);
    add(args[3].text, args[3].line, args[3].column);
    add(args[4].text, args[4].line, args[4].column);
}

// #CODE "file,line": from here on tokens are attributed to that file and
// line (no comma: line 0).
void SourceParser::code_directive(const RawToken& at) {
    add("#CODE", at.line, at.column);
    RawToken arg = next_argument(kScanPlain, false);
    add(arg.text, arg.line, arg.column);
    std::string inner = strip_quotes(arg.text);
    size_t comma = inner.rfind(',');
    std::string name = comma == std::string::npos ? inner : inner.substr(0, comma);
    int line = comma == std::string::npos ? 0 : to_int32(text_to_number(inner.substr(comma + 1).c_str()));
    file_ = load_.intern_file(name);
    line_ = line;
}

}  // namespace zal
