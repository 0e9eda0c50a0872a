// Registry routines of the stack built-ins.
#pragma once
#include "vm/machine.h"

namespace zal {

void bi_push(Node*);
void bi_pull(Node*);
void bi_countstack(Node*);
void bi_dupstack(Node*);
void bi_dropstack(Node*);
void bi_clearstack(Node*);

}  // namespace zal
