// The slot of an array element, as element addressing finds it: a field of
// a row-major array of structures steps by the structure's size.
#pragma once
#include <cstdint>

#include "core/typed_slot.h"

namespace zal {

inline char* array_slot(const Var* array, uint32_t i) {
    uint64_t stride = element_size(array->elem_type);
    if (array->parent && (array->parent->flags & VF_STRUCTURE_ARRAY) && !array->parent->column_major)
        stride = static_cast<uint64_t>(array->parent->elem_type);
    return static_cast<char*>(array->data) + i * stride;
}

}  // namespace zal
