// Typed slots: array elements, structure fields and typed scalars stored
// in machine layout inside a buffer. Every write and read of such a slot
// goes through typed_store / typed_load.
#pragma once
#include <cstdint>

#include "core/scope.h"

namespace zal {

// Bytes one element of this type code occupies (0 counts as one byte).
uint32_t element_size(int32_t type);
// The variable whose owned-block chain holds the blocks of v's slots: the
// parent for a structure field, the variable itself otherwise.
Var* slot_owner(Var* v);
// Stores a value into the slot (v's own data pointer when slot is null).
// size: bytes of the value's buffer; <= 0 means "find out".
void typed_store(Var* v, void* slot, void* data, double number, long size);
// Reads the slot (v's own data pointer when slot is null).
Value typed_load(Var* v, void* slot);
// A number that is the address of a block of the owner's chain reads as
// that block's text. Returns true when it changed the value.
bool present_owned_pointer(Var* v, Value& value);
// Byte size of a value's buffer: the allocated size when known, else the
// text length with its terminator.
long value_size(const void* data);
// Bytes of a variable's buffer by its shape: elements times element size
// for an array, the structure size, else the buffer's size.
long buffer_bytes(const Var* v);

}  // namespace zal
