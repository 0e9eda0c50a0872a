// Registry routines of the operators.
#pragma once
#include "vm/machine.h"

namespace zal {

// Each routine runs on the value stack. The binary ones expect the left operand below the right
// one and replace both with the result. The node argument goes unused in most of them.
void op_add(Node*);
void op_sub(Node*);
void op_mul(Node*);
void op_div(Node*);
void op_eq(Node*);
void op_ne(Node*);
void op_lt(Node*);
void op_gt(Node*);
void op_le(Node*);
void op_ge(Node*);
void op_percent(Node*);
void op_concat(Node*);
void op_intdiv(Node*);
void op_mod(Node*);
void op_and(Node*);
void op_or(Node*);
void op_xor(Node*);
void op_bitand(Node*);
void op_bitor(Node*);
void op_shl(Node*);
void op_shr(Node*);
void op_asl(Node*);
void op_asr(Node*);
void op_not(Node*);
void op_complement(Node*);
void op_isnull(Node*);
void op_validint(Node*);
void op_pointer(Node*);

}  // namespace zal
