// Registry routines for calls by name and reference.
#pragma once
#include "vm/machine.h"

namespace zal {

void bi_call(Node*);
void bi_getproc(Node*);
void bi_getprocex(Node*);
void bi_curproc(Node*);
void bi_functions(Node*);
void bi_objaddr(Node*);
void bi_alloceval(Node*);
void bi_freeeval(Node*);
void bi_addr(Node*);

}  // namespace zal
