#include "ui/accelerators.h"

#include <cctype>
#include <map>

#include "ui/window_record.h"

namespace zal {

namespace {

std::map<uint32_t, std::vector<Accelerator>>& tables() {
    static std::map<uint32_t, std::vector<Accelerator>> t;
    return t;
}
uint32_t g_next_table = 1;

// The form whose record holds the window's accelerators: the window or
// the nearest ancestor or owner with a table.
WindowRecord* accelerator_owner(ws::Handle window) {
    for (ws::Handle h = window; h; h = ws::get_parent(h))
        if (WindowRecord* r = find_record(h); r && r->accelerators) return r;
    return nullptr;
}

}  // namespace

uint32_t create_accelerator_table(const std::vector<Accelerator>& entries) {
    uint32_t h = g_next_table++;
    tables()[h] = entries;
    return h;
}

const std::vector<Accelerator>* accelerator_table(uint32_t table) {
    auto it = tables().find(table);
    return it == tables().end() ? nullptr : &it->second;
}

bool destroy_accelerator_table(uint32_t table) { return tables().erase(table) != 0; }

bool apply_accelerators(const ws::Message& m) {
    // Keys are matched as character codes, so the character message decides.
    if (m.message != ws::WM_CHAR) return false;
    WindowRecord* r = accelerator_owner(m.window);
    if (!r) return false;
    const auto* table = accelerator_table(r->accelerators);
    if (!table) return false;
    uint8_t held = ws::key_modifiers();
    uint32_t ch = static_cast<uint32_t>(m.wparam);
    // Control with a letter types its control character.
    uint32_t letter = (held & kAccelControl) && ch >= 1 && ch <= 26 ? 'a' + ch - 1 : ch;
    for (const Accelerator& a : *table) {
        if (a.modifiers != held) continue;
        uint32_t key = a.key;
        bool same = key == letter || (key < 128 && std::tolower(static_cast<int>(key)) == std::tolower(static_cast<int>(letter)));
        if (!same) continue;
        ws::send_message(r->handle, ws::WM_COMMAND, a.command, 0);
        return true;
    }
    return false;
}

}  // namespace zal
