// Memory blocks and the sizes of values (new, wnew, resize, free, malloc,
// sizeof, size).
#pragma once
#include <cstdint>

#include "vm/machine.h"

namespace zal {

// Bytes a block made with this size or type code has: -3 and -5 give 4,
// -9 gives 8, other negative codes their magnitude, sizes themselves.
int64_t type_code_bytes(int32_t code);
// A live block made by malloc and not yet freed.
bool malloc_block_owned(const void* p);

void bi_new(Node*);
void bi_wnew(Node*);
void bi_resize(Node*);
void bi_free(Node*);
void bi_malloc(Node*);
void bi_sizeof(Node*);
void bi_size(Node*);

}  // namespace zal
