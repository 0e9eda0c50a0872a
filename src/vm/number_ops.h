// The operators of bare numbers as the node chain spells them: which
// built-in routine or fused node kind applies which operator. Shared by
// the number statements and the number functions.
#pragma once
#include <cstring>
#include "vm/assignment_builtins.h"
#include "vm/node_kinds.h"
#include "vm/number_steps.h"
#include "vm/operator_builtins.h"

namespace zal::number_steps {

// Operator built-ins, most frequent first.
inline Op builtin_op(Handler h) {
    if (h == op_mul) return Op::Mul;
    if (h == op_add) return Op::Add;
    if (h == op_sub) return Op::Sub;
    if (h == op_mod) return Op::Mod;
    if (h == op_lt) return Op::Lt;
    if (h == op_le) return Op::Le;
    if (h == op_gt) return Op::Gt;
    if (h == op_ge) return Op::Ge;
    if (h == op_eq) return Op::Eq;
    if (h == op_ne) return Op::Ne;
    if (h == op_div) return Op::Div;
    if (h == op_intdiv) return Op::IntDiv;
    if (h == op_and) return Op::And;
    if (h == op_or) return Op::Or;
    return Op::None;
}

// Compound assignment built-ins (target pushed with its value, then the value).
inline Op stack_store_op(Handler h) {
    if (h == op_add_assign) return Op::Add;
    if (h == op_sub_assign) return Op::Sub;
    if (h == op_mul_assign) return Op::Mul;
    if (h == op_div_assign) return Op::Div;
    return Op::None;
}

// Kinds with one operand on the stack and one in the node's number.
inline Op stack_number_op(uint32_t kind) {
    switch (kind) {
    case NK_ADD2: return Op::Add;
    case NK_SUB2: return Op::Sub;
    case NK_MUL2: return Op::Mul;
    case NK_DIV2: return Op::Div;
    case NK_EQ2: return Op::Eq;
    case NK_NE2: return Op::Ne;
    case NK_LT2: return Op::Lt;
    case NK_GT2: return Op::Gt;
    case NK_LE2: return Op::Le;
    case NK_GE2: return Op::Ge;
    default: return Op::None;
    }
}

// Kinds with a variable and the node's number: ADD5.. (variable first), ADD6.. (number first).
inline Op variable_number_op(uint32_t kind, bool* number_first) {
    *number_first = kind == NK_ADD6 || kind == NK_SUB6 || kind == NK_MUL6 || kind == NK_DIV6;
    switch (kind) {
    case NK_ADD5: case NK_ADD6: return Op::Add;
    case NK_SUB5: case NK_SUB6: return Op::Sub;
    case NK_MUL5: case NK_MUL6: return Op::Mul;
    case NK_DIV5: case NK_DIV6: return Op::Div;
    default: return Op::None;
    }
}

inline Op named_store_op(uint32_t kind) {
    switch (kind) {
    case NK_ADDEQ2: return Op::Add;
    case NK_SUBEQ2: return Op::Sub;
    case NK_MULEQ2: return Op::Mul;
    default: return Op::None;
    }
}

inline double first_number_of(const Node* n) {
    double first = 0;
    if (n->text) std::memcpy(&first, n->text, sizeof first);
    return first;
}

}  // namespace zal::number_steps
