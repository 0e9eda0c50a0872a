// Arrays and C arrays to lists and back: arraytolist, listtoarray,
// carraytolist, freecarray.
#include <cstring>
#include <string>
#include <vector>

#include "core/builtin_args.h"
#include "core/typed_slot.h"
#include "lib/array_slots.h"
#include "lib/convert_handlers.h"
#include "lib/list_build.h"
#include "platform/arena.h"
#include "platform/numtext.h"

namespace zal {

namespace {

bool is_array(const Var* v) { return v && v->elem_count && v->data; }

// A value read from a slot: text (a temporary copy or a text the slot
// points to) is kept as a copy, anything else as a number. Values are read
// before the list is reset, which may free what they come from.
struct SlotValue {
    bool is_text;
    double number;
    std::string text;
};

SlotValue read_value(const Value& value) {
    if (!value.data) return {false, value.number, {}};
    long bytes = value_size(value.data);
    return {true, 0, std::string(static_cast<const char*>(value.data), bytes > 0 ? bytes - 1 : 0)};
}

void build_list(Var* list, const std::vector<SlotValue>& values) {
    build_start(list);
    for (const SlotValue& v : values) {
        if (v.is_text) build_append_text(list, v.text);
        else build_append_number(list, v.number);
    }
    build_finish(list);
}

// The C array at a ZAL-visible address: count 32-bit text addresses inside
// one live block of the arena, or null when the address is none.
const uint32_t* c_array(const Cell& address, const Cell& count, uint32_t& n) {
    double c = cell_number(&count);
    n = c > 0 ? to_uint32(c) : 0;
    void* p = address.data ? address.data : arena::pointer_from(cell_number(&address));
    long bytes = arena::block_size(p);
    if (bytes < 0 || static_cast<uint64_t>(n) * 4 > static_cast<uint64_t>(bytes)) return nullptr;
    return static_cast<const uint32_t*>(p);
}

}  // namespace

void bi_arraytolist(Node*) {
    ArgCells args(2);
    Var* array = arg_target(args[0]);
    Var* list = arg_target(args[1]);
    if (!list || !is_array(array) || array == list) return (void)push_number(0);
    std::vector<SlotValue> values;
    values.reserve(array->elem_count);
    for (uint32_t i = 0; i < array->elem_count; ++i) {
        Value value = typed_load(array, array_slot(array, i));
        present_owned_pointer(array, value);
        values.push_back(read_value(value));
    }
    build_list(list, values);
    push_number(static_cast<double>(values.size()));
}

void bi_listtoarray(Node*) {
    ArgCells args(2);
    Var* list = cell_list(args[0]);
    Var* array = arg_target(args[1]);
    if (!list || !is_array(array)) return (void)push_number(0);
    uint32_t stored = 0;
    for (const ListElement* e = list_head(list); e && stored < array->elem_count; e = e->next, ++stored) {
        void* slot = array_slot(array, stored);
        if (e->data) typed_store(array, slot, e->data, 0, value_size(e->data));
        else typed_store(array, slot, nullptr, e->number, 0);
    }
    push_number(stored);
}

void bi_carraytolist(Node*) {
    ArgCells args(3);
    Var* list = arg_target(args[2]);
    uint32_t n = 0;
    const uint32_t* entries = c_array(args[0], args[1], n);
    if (!list) return (void)push_number(0);
    std::vector<SlotValue> values;
    for (uint32_t i = 0; entries && i < n; ++i) {
        // An entry that is not the start of a live text gives an empty text.
        const char* text = static_cast<const char*>(arena::pointer_from(entries[i]));
        long bytes = arena::block_size(text);
        values.push_back({true, 0, bytes > 0 ? std::string(text, strnlen(text, bytes)) : std::string()});
    }
    build_list(list, values);
    push_number(static_cast<double>(values.size()));
}

void bi_freecarray(Node*) {
    ArgCells args(2);
    uint32_t n = 0;
    const uint32_t* entries = c_array(args[0], args[1], n);
    if (!entries) return;
    for (uint32_t i = 0; i < n; ++i) arena::free(arena::pointer_from(entries[i]));
}

}  // namespace zal
