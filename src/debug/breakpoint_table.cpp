/*
 * Keeps breakpoints in a fixed array where an empty file name marks a free slot and count bounds
 * the scanned prefix, so freed slots are reused before count grows. A permanent toggle removes a
 * matching entry. A one-shot toggle adds an entry even when one already matches.
 * take_breakpoint_hit searches the newest slots first and frees a one-shot entry when it hits.
 */
#include "debug/breakpoint_table.h"

namespace zal {

BreakpointTable g_breakpoints;

void toggle_breakpoint(BreakpointTable& table, const std::string& file, int32_t line, uint8_t one_shot) {
    if (file.empty()) return;
    if (!one_shot) {
        for (int i = 0; i < table.count; ++i) {
            Breakpoint& b = table.entries[i];
            if (!b.file.empty() && b.line == line && b.file == file) {
                b.file.clear();
                return;
            }
        }
    }
    int slot = table.count;
    for (int i = 0; i < table.count; ++i)
        if (table.entries[i].file.empty()) {
            slot = i;
            break;
        }
    // With no free slot below count and count already at 1024, the new entry is refused without
    // notice.
    if (slot >= kMaxBreakpoints) return;
    table.entries[slot] = {file, line, one_shot};
    if (slot == table.count) table.count++;
}

void drop_one_shot_breakpoints(BreakpointTable& table, const std::string& file) {
    for (int i = 0; i < table.count; ++i) {
        Breakpoint& b = table.entries[i];
        if (b.one_shot && !b.file.empty() && b.file == file) {
            b.file.clear();
            // count drops by one only when the last slot is freed, so free slots lower down stay
            // inside the scanned range.
            if (i == table.count - 1) table.count--;
        }
    }
}

void clear_breakpoints(BreakpointTable& table) {
    for (int i = 0; i < table.count; ++i) table.entries[i].file.clear();
    table.count = 0;
}

bool take_breakpoint_hit(BreakpointTable& table, const std::string& file, int32_t line) {
    for (int i = table.count - 1; i >= 0; --i) {
        Breakpoint& b = table.entries[i];
        if (b.line != line || b.file.empty() || b.file != file) continue;
        if (b.one_shot) b.file.clear();
        return true;
    }
    return false;
}

}  // namespace zal
