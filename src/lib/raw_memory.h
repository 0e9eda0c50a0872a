// Raw memory built-ins (routines bound by name in raw_memory.cpp).
#pragma once
#include "vm/machine.h"

namespace zal {

void bi_memset(Node*);
void bi_memcpy(Node*);
void bi_memmove(Node*);
void bi_memchr(Node*);
void bi_memcmp(Node*);
void bi_memsize(Node*);
void bi_peek(Node*);
void bi_poke(Node*);
void bi_setbyte(Node*);
void bi_getbyte(Node*);
void bi_setshort(Node*);
void bi_getshort(Node*);
void bi_setint(Node*);
void bi_getint(Node*);
void bi_setdouble(Node*);
void bi_getdouble(Node*);
void bi_isvalid(Node*);

}  // namespace zal
