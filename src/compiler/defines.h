// The process-wide define table. Defines made by start-up or under
// #GLOBALS are persistent; the others are released at the end of each load.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace zal {

struct Define {
    std::string name;    // upper-cased
    uint32_t hash = 0;   // name hash of name; 0 with an empty name marks a free slot
    std::string value;   // the value's tokens joined by single spaces
    bool persistent = false;
};

// Upper-cases the name; replaces the entry with the same hash, or takes a
// free slot, or appends.
void set_define(std::string_view name, std::string_view value, bool persistent);
// The entry with this hash, or null.
const Define* find_define(uint32_t hash);
void remove_define(uint32_t hash);
// End of a load: releases every non-persistent define.
void release_load_defines();
// Every live define, in table order (names file).
template <typename Visit> void for_each_define(Visit visit);
size_t define_slot_count();
const Define& define_slot(size_t index);

template <typename Visit> void for_each_define(Visit visit) {
    for (size_t i = 0; i < define_slot_count(); ++i)
        if (!define_slot(i).name.empty()) visit(define_slot(i));
}

}  // namespace zal
