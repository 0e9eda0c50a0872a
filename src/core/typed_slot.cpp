/*
 * Converts between the language's values (a data pointer or a double) and typed slots stored in
 * machine layout. typed_store writes numbers at the slot's width; text goes inline for byte and
 * fixed-width slots, or for pointer-wide types as the address of a separate copy recorded on the
 * owner's owned-block chain. typed_load reads back a number, a pointer into a memory block, or a
 * temporary text copy. Matrix slots are handed to matrix_store_item and read back as doubles.
 * Structure fields use their parent's chain through slot_owner.
 */
#include "core/typed_slot.h"

#include <algorithm>
#include <cstring>

#include "core/matrix_values.h"
#include "core/owned_blocks.h"
#include "core/var_names.h"
#include "platform/arena.h"
#include "platform/numtext.h"
#include "vm/machine.h"

namespace zal {

uint32_t element_size(int32_t type) {
    switch (type) {
        case 0:
        case ET_U8: return 1;
        case ET_I16: return 2;
        case ET_PTR:
        case ET_I32:
        case ET_U32: return 4;
        case ET_F64:
        case ET_I64: return 8;
        // Other positive codes are fixed-text widths, so code 20 takes 20 bytes; unlisted negative
        // codes take 1.
        default: return type > 0 ? static_cast<uint32_t>(type) : 1;
    }
}

Var* slot_owner(Var* v) { return v->parent ? v->parent : v; }

long value_size(const void* data) {
    if (!data) return 0;
    long n = arena::block_size(data);
    if (n >= 0) return n;
    return static_cast<long>(std::strlen(static_cast<const char*>(data)) + 1);
}

long buffer_bytes(const Var* v) {
    if (!v || !v->data) return 0;
    // For example, 10 elements of ET_F64 give 80 bytes.
    if (v->elem_count) return static_cast<long>(v->elem_count) * element_size(v->elem_type);
    if ((v->flags & VF_STRUCTURE) && v->elem_type > 0) return v->elem_type;
    return value_size(v->data);
}

// A slot is a matrix item when the variable or its parent carries VF_MATRIX.
static bool owner_is_matrix(Var* v) { return ((v->flags | slot_owner(v)->flags) & VF_MATRIX) != 0; }

// Releases the owned block whose address the slot holds, if any.
static void release_slot_block(Var* owner, void* slot, int32_t type) {
    // Only a record that holds this address for this slot (or one with no slot) is released.
    void* old = read_slot_address(slot, type);
    if (OwnedBlock* ob = owned_find_slot(owner->owned, old, slot)) owned_release(owner->owned, ob);
}

static void store_number(void* slot, int32_t type, double number) {
    switch (type) {
        case ET_I64: { int64_t v = to_int64(number); std::memcpy(slot, &v, 8); break; }
        case ET_F64: std::memcpy(slot, &number, 8); break;
        case ET_U32: { uint32_t v = to_uint32(number); std::memcpy(slot, &v, 4); break; }
        case ET_I32:
        case ET_PTR: { int32_t v = to_int32(number); std::memcpy(slot, &v, 4); break; }
        case ET_I16: { int16_t v = static_cast<int16_t>(to_int32(number)); std::memcpy(slot, &v, 2); break; }
        case 0:
        case ET_U8: { uint8_t v = static_cast<uint8_t>(to_int32(number)); std::memcpy(slot, &v, 1); break; }
        default: break;   // fixed text and unknown codes: a number changes nothing
    }
}

void typed_store(Var* v, void* slot, void* data, double number, long size) {
    const bool whole = slot == nullptr;
    if (!slot) slot = v->data;
    if (!slot) return;
    Var* owner = slot_owner(v);
    int32_t type = v->elem_type;
    if (owner_is_matrix(v)) {
        // When matrix_store_item does not handle the item, the slot is written as a double.
        if (matrix_store_item(v, owner, slot, data, number)) return;
        type = ET_F64;
    }

    if (!data) {
        // A block made with a size takes the number's raw bytes, as many as
        // fit; one made with a type code stores it as that type.
        if ((v->flags & VF_MEMORY_BLOCK) && v->elem_type >= 0) {
            std::memcpy(slot, &number, std::min<uint32_t>(8, static_cast<uint32_t>(v->elem_type)));
            return;
        }
        // These pointer-wide types may hold the address of an owned block, which would be orphaned
        // once a number overwrites it.
        if (type == ET_I64 || type == ET_F64 || type == ET_U32 || type == ET_I32 || type == ET_PTR)
            release_slot_block(owner, slot, type);
        store_number(slot, type, number);
        return;
    }

    long avail = value_size(data);
    // A size of zero, a negative size or one beyond the buffer is clamped; for 6-byte text, 0 and
    // 100 both become 6.
    if (size <= 0 || size > avail) size = avail;
    switch (type) {
        case ET_I64:
        case ET_F64:
        case ET_U32:
        case ET_I32:
        case ET_PTR: {
            release_slot_block(owner, slot, type);
            // The text is copied into a separate block. The slot keeps that block's address, and
            // the chain record lets the block be found, copied and freed with the owner.
            void* copy = arena::alloc(heap_for_var(owner), size ? size : 1);
            if (!copy) return;
            std::memcpy(copy, data, size);
            write_slot_address(slot, type, copy);
            owned_add(owner->owned, heap_for_var(owner), copy, slot, type);
            return;
        }
        case ET_I16: {
            // The first character code, as for single bytes.
            int16_t c = static_cast<int16_t>(static_cast<unsigned char>(*static_cast<char*>(data)));
            std::memcpy(slot, &c, 2);
            return;
        }
        case 0:
        case ET_U8:
            // Only a whole byte array that is not a field takes text bytes, up to elem_count of
            // them; any other byte slot takes the first character.
            if (whole && v->elem_count > 1 && !v->parent) {
                std::memcpy(slot, data, std::min<long>(size, v->elem_count));
            } else {
                *static_cast<uint8_t*>(slot) = static_cast<uint8_t>(*static_cast<char*>(data));
            }
            return;
        default:
            // Fixed-width text copies at most type bytes, and no terminator is added.
            if (type > 0) std::memcpy(slot, data, std::min<long>(size, type));
            return;
    }
}

Value typed_load(Var* v, void* slot) {
    if (!slot) slot = v->data;
    if (!slot) return {nullptr, 0};
    if (owner_is_matrix(v)) {
        double d;
        std::memcpy(&d, slot, 8);
        return {nullptr, d};
    }
    switch (v->elem_type) {
        case ET_I64: { int64_t x; std::memcpy(&x, slot, 8); return {nullptr, static_cast<double>(x)}; }
        case ET_F64: { double d; std::memcpy(&d, slot, 8); return {nullptr, d}; }
        case ET_U32: { uint32_t x; std::memcpy(&x, slot, 4); return {nullptr, static_cast<double>(x)}; }
        case ET_I32:
        case ET_PTR: { int32_t x; std::memcpy(&x, slot, 4); return {nullptr, static_cast<double>(x)}; }
        case ET_I16: { int16_t x; std::memcpy(&x, slot, 2); return {nullptr, static_cast<double>(x)}; }
        case 0:
        case ET_U8: return {nullptr, static_cast<double>(*static_cast<uint8_t*>(slot))};
        default: break;
    }
    // A memory block is returned as a pointer into the slot itself, without a copy.
    if (v->flags & VF_MEMORY_BLOCK) return {slot, 0};
    uint32_t n = element_size(v->elem_type);
    // Fixed text is copied into a fresh buffer, which is registered as a temporary when an
    // application is present.
    char* text = static_cast<char*>(arena::alloc(heap_for_var(v), n + 1));
    if (!text) return {nullptr, 0};
    std::memcpy(text, slot, n);
    if (vm.app) add_temporary(vm.app, text);
    return {text, 0};
}

bool present_owned_pointer(Var* v, Value& value) {
    // Only whole numbers from 1 to 4294967295 qualify, so 3.5 is rejected. A number such as 4096
    // becomes a pointer only if that address is a block on the owner's chain.
    if (!v || value.data || !(value.number >= 1 && value.number <= 4294967295.0)) return false;
    if (value.number != static_cast<double>(static_cast<uint32_t>(value.number))) return false;
    void* p = arena::pointer_from(value.number);
    if (!owned_find(slot_owner(v)->owned, p)) return false;
    value.data = p;
    value.number = 0;
    return true;
}

}  // namespace zal
