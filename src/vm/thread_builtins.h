// Registry routines of createthread and delay.
#pragma once
#include "vm/machine.h"

namespace zal {

void bi_createthread(Node*);
void bi_delay(Node*);

}  // namespace zal
