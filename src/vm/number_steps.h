// Internal to the number statements: the steps a statement is compiled
// into and the operators they apply (see vm/number_statement.h).
#pragma once
#include <cstdint>
#include "vm/machine.h"
#include "vm/operators.h"

namespace zal::number_steps {

enum class Op : uint8_t { None, Add, Sub, Mul, Div, Mod, IntDiv, And, Or, Eq, Ne, Lt, Gt, Le, Ge };

// What each operator makes of two bare numbers on the node path.
inline __attribute__((always_inline)) double apply(Op op, double a, double b) {
    switch (op) {
    case Op::Add: return a + b;
    case Op::Sub: return a - b;
    case Op::Mul: return a * b;
    case Op::Div: return a / b;
    case Op::Mod: return mod_numbers(a, b);
    case Op::IntDiv: return intdiv_numbers(a, b);
    case Op::And: return (a != 0 && b != 0) ? 1 : 0;
    case Op::Or: return (a != 0 || b != 0) ? 1 : 0;
    case Op::Eq: return a == b;
    case Op::Ne: return a != b;
    case Op::Lt: return a < b;
    case Op::Gt: return a > b;
    case Op::Le: return a <= b;
    case Op::Ge: return a >= b;
    case Op::None: break;
    }
    return 0;
}

constexpr int kDepth = 8;

// The steps of a statement, made once from its nodes. `node` is the node
// whose cache names the variable of the step.
enum class Code : uint8_t {
    Number,          // push the number
    Variable,        // push the node's variable
    FirstVariable,   // push the variable of the name at the node's number
    Binary,          // two operands to one
    BinaryNumber,    // the top and the number
    VariableNumber,  // the node's variable and the number
    NumberVariable,  // the number and the node's variable
    Element,         // array below, index on top
    NamedElement,    // the node's array, index on top
    NamedElementAt,  // the node's array at the number
    Assign,          // =2: the node's variable takes the value
    NamedUpdate,     // +=2 -=2 *=2: the node's variable
    Increment,       // ++ -- and their forms with a constant: the node's variable changes by the number
    SetNumber,       // =3: the node's variable takes the number
    StackUpdate,     // += -= *= /= into the pushed variable or element below the value
    Target,          // reference push of the node's variable: an array to index or a variable to assign
    StackAssign,     // = into the variable or element below the value
    JumpIfFalse,     // the condition: on to the end node or its target
    Result,          // the value of an expression (the end of a counted loop)
    // Two steps in one (made from the ones above after compiling):
    BinaryVariable,  // Variable, then Binary
    VariablePair,    // FirstVariable and Variable of one node, then Binary
    ElementVariable, // Variable, then Element
    ArrayElement,    // Variable, FirstVariable or Target (the array), then ElementVariable (index: node2)
    Call,            // the node's CALL of a number function with the top `number` operands; its result replaces them
    CallStatement,   // Call whose result nobody keeps: the end of the statement
    Object,          // reference push of the node's variable: the object of a method call
    Method,          // the node's OBJRUN of a number function: the object on top, the `number` arguments below it
    ElementVariableNumber,  // Variable and BinaryNumber, or VariableNumber, then Element: a[j + 1]
    ArrayElementNumber,     // the array as for ArrayElement, then ElementVariableNumber (index: node2)
};

struct Step {
    Code code;
    Op op;
    uint8_t first;   // ArrayElement: the array is the node's first variable
    Node* node;
    double number;
    Node* node2;
};

struct Program {
    Node* last;
    uint32_t count;
    uint32_t misses;   // runs in a row that fell back to the nodes
    // The head's save marks (1 or 2) belong to a call inside: the statement
    // makes no mark, and the nodes it falls back to get them first.
    uint8_t head_marks;
    Handler head_routine;   // the head's own routine, which the nodes run with
    Step steps[1];
};

}  // namespace zal::number_steps
