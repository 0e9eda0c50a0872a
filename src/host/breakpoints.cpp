/*
 * Takes breakpoints from a registry value that the debugger leaves behind, and deletes the value
 * so it is read only once.
 */
#include "host/breakpoints.h"

#include "host/command_line.h"
#include "platform/clock.h"
#include "platform/numtext.h"
#include "platform/registry_store.h"
#include "platform/text.h"

namespace zal {

void parse_breakpoint_list(std::string_view text, BreakpointTable& table) {
    std::vector<std::string> tokens = split_command_line(std::string(text));
    for (size_t i = 0; i + 1 < tokens.size(); i += 2) {
        if (table.count >= kMaxBreakpoints) return;
        Breakpoint& b = table.entries[table.count++];
        b.file = lower_ascii(tokens[i]);
        // File names are lowercased; line text goes through text_to_number, then to_int32.
        b.line = to_int32(text_to_number(tokens[i + 1].c_str()));
        b.one_shot = 0;
    }
}

void read_debugger_breakpoints() {
    constexpr int kTries = 10;
    constexpr int kWaitMs = 100;
    bool found = false;
    // The key is checked up to 10 times with 100 ms between checks; the assignment inside the
    // condition ends the loop as soon as the key appears.
    for (int i = 0; i < kTries && !(found = registry_key_exists(kDebuggerKey)); ++i) sleep_ms(kWaitMs);
    if (!found) return;
    std::u16string ide;
    if (!registry_get_text(kDebuggerKey, "IDE", ide)) return;
    // 1024 bytes is 512 UTF-16 units; longer text is cut.
    constexpr size_t kMaxUnits = 1024 / sizeof(char16_t);
    if (ide.size() > kMaxUnits) ide.resize(kMaxUnits);
    registry_delete_value(kDebuggerKey, "IDE");
    parse_breakpoint_list(wide_to_narrow(ide), g_breakpoints);
}

}  // namespace zal
