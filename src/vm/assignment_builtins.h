// Registry routines of the assignment operators.
#pragma once
#include "vm/machine.h"

namespace zal {

void op_assign(Node*);       // =
void op_massign(Node*);      // M=
void op_set_push(Node*);     // __set_push
void op_increment(Node*);    // ++ and ++2
void op_decrement(Node*);    // -- and --2
void op_add_assign(Node*);
void op_sub_assign(Node*);
void op_mul_assign(Node*);
void op_div_assign(Node*);
void op_or_assign(Node*);
void op_xor_assign(Node*);
void op_and_assign(Node*);

}  // namespace zal
