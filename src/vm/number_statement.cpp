// A statement of bare-number arithmetic computed in one node run (see
// number_statement.h): the nodes are read, not run, and the statement's
// effect is made only once every operand has turned out to be a number.
#include <cstring>
#include <vector>
#include "platform/arena.h"
#include "core/element_nodes.h"
#include "core/list_element.h"
#include "platform/numtext.h"
#include "vm/assignment_builtins.h"
#include "vm/node_chain.h"
#include "vm/node_handlers.h"
#include "vm/node_kinds.h"
#include "vm/number_statement.h"
#include "vm/operator_builtins.h"
#include "vm/operators.h"
#include "vm/var_access.h"

namespace zal {

namespace {

enum class Op : uint8_t { None, Add, Sub, Mul, Div, Mod, IntDiv, And, Or, Eq, Ne, Lt, Gt, Le, Ge };

// What each operator makes of two bare numbers on the node path.
inline double apply(Op op, double a, double b) {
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
Op stack_number_op(uint32_t kind) {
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
Op variable_number_op(uint32_t kind, bool* number_first) {
    *number_first = kind == NK_ADD6 || kind == NK_SUB6 || kind == NK_MUL6 || kind == NK_DIV6;
    switch (kind) {
    case NK_ADD5: case NK_ADD6: return Op::Add;
    case NK_SUB5: case NK_SUB6: return Op::Sub;
    case NK_MUL5: case NK_MUL6: return Op::Mul;
    case NK_DIV5: case NK_DIV6: return Op::Div;
    default: return Op::None;
    }
}

Op named_store_op(uint32_t kind) {
    switch (kind) {
    case NK_ADDEQ2: return Op::Add;
    case NK_SUBEQ2: return Op::Sub;
    case NK_MULEQ2: return Op::Mul;
    default: return Op::None;
    }
}

double first_number_of(const Node* n) {
    double first = 0;
    if (n->text) std::memcpy(&first, n->text, sizeof first);
    return first;
}

// An operand: a number (with the plain variable it was read from, if any),
// an array of numbers waiting for its index, or a number read from an
// element or a list variable (which an assignment treats as such).
enum class Source : uint8_t { Number, Array, Element };
struct Operand {
    double number;
    Var* var;
    Source source;
};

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
    StackUpdate,     // += -= *= /= into the pushed variable below the value
    JumpIfFalse,     // the condition: on to the end node or its target
    // Two steps in one (made from the ones above after compiling):
    BinaryVariable,  // Variable, then Binary
    VariablePair,    // FirstVariable and Variable of one node, then Binary
    ElementVariable, // Variable, then Element
};

struct Step {
    Code code;
    Op op;
    Node* node;
    double number;
};

struct Program {
    Node* last;
    uint32_t count;
    Step steps[1];
};

// An array whose element read by one index is a plain load: numbers, no
// matrix, no owned blocks to present, not a field, nothing intercepting.
inline bool number_array(const Var* v) {
    return v->elem_count && v->elem_type == ET_F64 && v->data && !v->parent && !v->owned && !v->alias &&
           !v->read_proc && !v->write_proc && !(v->flags & (VF_MATRIX | VF_LIST));
}

// The value the node path would push for the variable, as an operand; false
// when it is not a number (or not an array of numbers).
// Checked form: any variable record.
inline bool checked_operand(Var* v, Operand& out, bool* read_list) {
    if (__builtin_expect(!v, 0)) return false;
    if (__builtin_expect(plain_number_var(v), 1)) {
        out = {v->number, v, Source::Number};
        return true;
    }
    if (number_array(v)) {
        out = {0, v, Source::Array};
        return true;
    }
    // A list variable reads its current element, as the value push does.
    if ((v->flags & VF_LIST) && !v->alias && !v->read_proc && !v->parent) {
        if (v->current) list_refresh(v);
        if (v->data || v->elem_type || (v->flags & VF_MATRIX) || v->read_proc) return false;
        *read_list = true;
        out = {v->number, v, Source::Element};
        return true;
    }
    return false;
}

// Trusted form (see run_program): a record found before to hold a bare
// number or to be an array of numbers, which only numbers were written to.
inline bool trusted_operand(Var* v, Operand& out) {
    if (__builtin_expect(!v->data, 1)) {
        out = {v->number, v, Source::Number};
        return true;
    }
    if (!number_array(v)) return false;
    out = {0, v, Source::Array};
    return true;
}

// The element of a number array at an index; false out of range.
inline bool read_element(Operand& array, const Operand& index) {
    if (array.source != Source::Array || index.source == Source::Array) return false;
    Var* v = array.var;
    int64_t i = to_int64(index.number);
    if (i < 0 || i >= static_cast<int64_t>(v->elem_count)) return false;
    std::memcpy(&array.number, static_cast<const char*>(v->data) + i * 8, sizeof(double));
    array.source = Source::Element;
    return true;
}

inline bool combine(Op op, Operand& left, const Operand& right) {
    if (left.source == Source::Array || right.source == Source::Array) return false;
    left = {apply(op, left.number, right.number), nullptr, Source::Number};
    return true;
}

// Computes the statement. Returns the node the run goes on after, or null
// (nothing changed) when the nodes must run themselves. The checked form
// looks every variable up and tests it; read_list tells whether a list
// variable was read. The trusted form takes the variables the nodes'
// caches hold as they were found by a checked run of the same statements
// just before, with nothing run in between but these statements (which
// write bare numbers into bare-number variables only).
template <bool kChecked>
Node* run_program(const Program* p, bool* read_list) {
    auto variable = [](Node* n) { return kChecked ? node_existing_variable(n) : n->cached_var; };
    auto first_variable = [](Node* n) { return kChecked ? node_first_existing_variable(n) : n->cached_var2; };
    auto operand_of = [read_list](Var* v, Operand& out) {
        if constexpr (kChecked) return checked_operand(v, out, read_list);
        else return trusted_operand(v, out);
    };
    auto writable = [](Var* v) { return !kChecked || (v && plain_number_var(v)); };
    Operand stack[kDepth];
    Operand* top = stack - 1;   // the top operand
    for (const Step* s = p->steps;; ++s) {
        switch (s->code) {
        case Code::Number:
            *++top = {s->number, nullptr, Source::Number};
            break;
        case Code::Variable:
            if (!operand_of(variable(s->node), *++top)) return nullptr;
            break;
        case Code::FirstVariable:
            if (!operand_of(first_variable(s->node), *++top)) return nullptr;
            break;
        case Code::Binary:
            --top;
            if (!combine(s->op, top[0], top[1])) return nullptr;
            break;
        case Code::BinaryNumber:
            if (!combine(s->op, *top, Operand{s->number, nullptr, Source::Number})) return nullptr;
            break;
        case Code::VariableNumber:
            if (!operand_of(variable(s->node), *++top)) return nullptr;
            if (!combine(s->op, *top, Operand{s->number, nullptr, Source::Number})) return nullptr;
            break;
        case Code::NumberVariable: {
            Operand right;
            if (!operand_of(variable(s->node), right)) return nullptr;
            *++top = {s->number, nullptr, Source::Number};
            if (!combine(s->op, *top, right)) return nullptr;
            break;
        }
        case Code::Element:
            --top;
            if (!read_element(top[0], top[1])) return nullptr;
            break;
        case Code::NamedElement:
        case Code::NamedElementAt: {
            Operand index = s->code == Code::NamedElementAt ? Operand{s->number, nullptr, Source::Number} : *top;
            if (s->code == Code::NamedElementAt) ++top;
            Var* v = variable(s->node);
            if (!v || !number_array(v)) return nullptr;
            *top = {0, v, Source::Array};
            if (!read_element(*top, index)) return nullptr;
            break;
        }
        case Code::Assign: {
            if (top->source != Source::Number) return nullptr;
            Var* v = variable(s->node);
            if (!writable(v)) return nullptr;
            v->number = top->number;
            return p->last;
        }
        case Code::NamedUpdate: {
            if (top->source == Source::Array) return nullptr;
            Var* v = variable(s->node);
            if (!writable(v)) return nullptr;
            v->number = apply(s->op, v->number, top->number);
            return p->last;
        }
        case Code::StackUpdate: {
            const Operand& target = stack[0];
            if (target.source != Source::Number || !target.var || stack[1].source == Source::Array) return nullptr;
            target.var->number = apply(s->op, target.number, stack[1].number);
            return p->last;
        }
        case Code::BinaryVariable: {
            Operand right;
            if (!operand_of(variable(s->node), right) || !combine(s->op, *top, right)) return nullptr;
            break;
        }
        case Code::VariablePair: {
            Operand right;
            if (!operand_of(first_variable(s->node), *++top) ||
                !operand_of(variable(s->node), right) || !combine(s->op, *top, right))
                return nullptr;
            break;
        }
        case Code::ElementVariable: {
            Operand index;
            if (!operand_of(variable(s->node), index) || !read_element(*top, index)) return nullptr;
            break;
        }
        case Code::JumpIfFalse: {
            Node* next = top->number != 0 ? p->last : p->last->target;
            if (vm.app->temporaries) free_temporaries(vm.app, vm.app->call_depth);
            return next;
        }
        }
    }
}

// The steps of the nodes from head on; the end node, or null when they do
// not form a number statement.
Node* compile(Node* head, std::vector<Step>& steps) {
    switch (head->kind) {
    case NK_PUSHINT: case NK_PUSHVAR: case NK_PUSHVARVAR: case NK_PUSHVARINT: case NK_PUSHINTVAR: case NK_PUSHINTINT:
        break;
    default:
        return nullptr;
    }
    Handler own = head->inner ? head->inner : head->handler;
    if (own != node_kind_handler(head->kind)) return nullptr;
    if (head->inner && head->handler != prefix_save_mark && head->handler != prefix_double_save_mark) return nullptr;
    int depth = 0;
    auto push = [&](Code code, Node* node, double number) {
        steps.push_back({code, Op::None, node, number});
        return ++depth;
    };
    auto binary = [&](Code code, Op op, Node* node, double number, int pops, int pushes) {
        steps.push_back({code, op, node, number});
        depth += pushes - pops;
    };
    for (Node* m = head; m; m = m->next) {
        if (m != head) {
            if (m->jump_target || (m->target && !m->inner)) return nullptr;
            if (m->inner) {
                // The condition of IF, WHILE or UNTIL: an operator with the jump prefix.
                if (m->handler != prefix_jump_if_false || !m->target) return nullptr;
                bool fused = m->kind != NK_INTERNALCALL;
                Op op = fused ? stack_number_op(m->kind) : builtin_op(m->inner);
                if (fused && m->inner != node_kind_handler(m->kind)) return nullptr;
                if (op == Op::None || depth != (fused ? 1 : 2)) return nullptr;
                binary(fused ? Code::BinaryNumber : Code::Binary, op, m, m->number, fused ? 0 : 1, 0);
                steps.push_back({Code::JumpIfFalse, Op::None, m, 0});
                return m;
            }
            if (m->kind != NK_INTERNALCALL && m->handler != node_kind_handler(m->kind)) return nullptr;
        }
        if (depth > kDepth - 2) return nullptr;
        bool number_first = false;
        Op op = Op::None;
        switch (m->kind) {
        case NK_PUSHINT: push(Code::Number, m, m->number); continue;
        case NK_PUSHVAR: push(Code::Variable, m, 0); continue;
        case NK_PUSHVARVAR: push(Code::FirstVariable, m, 0); push(Code::Variable, m, 0); continue;
        case NK_PUSHVARINT: push(Code::Variable, m, 0); push(Code::Number, m, m->number); continue;
        case NK_PUSHINTVAR: push(Code::Number, m, m->number); push(Code::Variable, m, 0); continue;
        case NK_PUSHINTINT: push(Code::Number, m, first_number_of(m)); push(Code::Number, m, m->number); continue;
        case NK_INTERNALCALL:
            if (depth < 2) return nullptr;
            if (m->handler == bi_offset1) {
                binary(Code::Element, Op::None, m, 0, 2, 1);
                continue;
            }
            if ((op = builtin_op(m->handler)) != Op::None) {
                // A constant right operand folds into the operator's step.
                if (steps.back().code == Code::Number && steps.size() > 1) {
                    Step constant = steps.back();
                    steps.pop_back();
                    --depth;
                    binary(Code::BinaryNumber, op, m, constant.number, 0, 0);
                } else {
                    binary(Code::Binary, op, m, 0, 2, 1);
                }
                continue;
            }
            if ((op = stack_store_op(m->handler)) == Op::None || depth != 2) return nullptr;
            binary(Code::StackUpdate, op, m, 0, 2, 0);
            return m;
        case NK_OFFSET2_1:
            if (depth < 1) return nullptr;
            binary(Code::NamedElement, Op::None, m, 0, 1, 1);
            continue;
        case NK_OFFSET2_2: push(Code::NamedElementAt, m, m->number); continue;
        case NK_ASSIGN2:
            if (depth != 1) return nullptr;
            binary(Code::Assign, Op::None, m, 0, 1, 0);
            return m;
        default:
            if ((op = stack_number_op(m->kind)) != Op::None) {
                if (depth < 1) return nullptr;
                binary(Code::BinaryNumber, op, m, m->number, 0, 0);
                continue;
            }
            if ((op = variable_number_op(m->kind, &number_first)) != Op::None) {
                binary(number_first ? Code::NumberVariable : Code::VariableNumber, op, m, m->number, 0, 1);
                continue;
            }
            if ((op = named_store_op(m->kind)) == Op::None || depth != 1) return nullptr;
            binary(Code::NamedUpdate, op, m, 0, 1, 0);
            return m;
        }
    }
    return nullptr;
}

// Joins a variable push with the operator or element read that takes it.
void join_steps(std::vector<Step>& steps) {
    std::vector<Step> joined;
    for (size_t k = 0; k < steps.size(); ++k) {
        const Step& s = steps[k];
        const Step* next = k + 1 < steps.size() ? &steps[k + 1] : nullptr;
        const Step* after = k + 2 < steps.size() ? &steps[k + 2] : nullptr;
        if (s.code == Code::FirstVariable && next && next->code == Code::Variable && next->node == s.node && after &&
            after->code == Code::Binary) {
            joined.push_back({Code::VariablePair, after->op, s.node, 0});
            k += 2;
        } else if (s.code == Code::Variable && next && next->code == Code::Binary) {
            joined.push_back({Code::BinaryVariable, next->op, s.node, 0});
            k += 1;
        } else if (s.code == Code::Variable && next && next->code == Code::Element) {
            joined.push_back({Code::ElementVariable, Op::None, s.node, 0});
            k += 1;
        } else {
            joined.push_back(s);
        }
    }
    steps.swap(joined);
}

}  // namespace

void node_number_statement(Node* head) {
    if (__builtin_expect(!(vm.no_alias | vm.assign_push), 1)) {
        bool read_list = false;
        if (Node* last = run_program<true>(reinterpret_cast<const Program*>(head->aux), &read_list)) {
            vm.node = last;
            return;
        }
    }
    node_kind_handler(head->kind)(head);
}

// A later pass of a counted loop after a checked one: the variable and
// the end are the records the checked pass found.
inline void trusted_step(Node* head, Node* for_node) {
    Node* end_node = head->next;
    double end = end_node->kind == NK_PUSHINT ? end_node->number : end_node->cached_var->number;
    double start = head->number;
    Var* v = head->cached_var;
    double value = v->number + (end < start ? -1 : 1);
    v->number = value;
    vm.node = (end < start ? value < end : value > end) ? for_node->target : for_node;
}

void node_counted_number_loop(Node* n) {
    Node* head = n->target->next;
    if (head->handler != prefix_save_mark || head->inner != node_counted_for || !step_counted_loop(head)) {
        vm.node = n->target;
        return;
    }
    Node* for_node = head->next->next;
    bool trusted = false;
    while (vm.node == for_node && !vm.stop) {
        bool read_list = false;
        for (Node* s = for_node->next; s != n;) {
            Node* last = nullptr;
            if (s->handler == node_number_statement && !(vm.no_alias | vm.assign_push)) {
                const auto* p = reinterpret_cast<const Program*>(s->aux);
                last = trusted ? run_program<false>(p, &read_list) : run_program<true>(p, &read_list);
            }
            if (!last) {
                // The nodes from this statement on run themselves.
                vm.node = s->prev;
                return;
            }
            s = last->next;
        }
        if (trusted && !vm.app->temporaries) {
            trusted_step(head, for_node);
            continue;
        }
        trusted = !read_list && !vm.app->temporaries;
        if (!step_counted_loop(head)) {
            vm.node = n->target;
            return;
        }
    }
}

bool counted_number_loop(const Node* branch) {
    if (branch->kind != NK_BRANCH || branch->inner || !branch->target) return false;
    const Node* head = branch->target->next;
    if (!head || head->handler != prefix_save_mark || head->inner != node_counted_for) return false;
    const Node* for_node = head->next->next;
    const Node* s = for_node->next;
    if (s == branch) return false;
    while (s != branch) {
        if (!s || s->jump_target || s->inner || s->handler != node_number_statement) return false;
        const auto* p = reinterpret_cast<const Program*>(s->aux);
        if (p->steps[p->count - 1].code == Code::JumpIfFalse) return false;
        s = p->last->next;
    }
    return true;
}

Node* make_number_statement(App* app, Node* head) {
    std::vector<Step> steps;
    Node* end = compile(head, steps);
    if (!end) return nullptr;
    join_steps(steps);
    auto* p = static_cast<Program*>(arena::alloc(app->heap, sizeof(Program) + steps.size() * sizeof(Step)));
    if (!p) return nullptr;
    p->last = end;
    p->count = static_cast<uint32_t>(steps.size());
    std::memcpy(p->steps, steps.data(), steps.size() * sizeof(Step));
    head->aux = reinterpret_cast<intptr_t>(p);
    if (head->inner) head->inner = node_number_statement;
    else head->handler = node_number_statement;
    return end;
}

}  // namespace zal
