// A statement of bare-number arithmetic computed in one node run (see
// number_statement.h): the steps are computed on doubles, and the
// statement's effect is made only once every operand has turned out to be
// a number.
#include <cstring>
#include "core/list_element.h"
#include "core/object_lifetime.h"
#include "core/scope.h"
#include "platform/arena.h"
#include "platform/numtext.h"
#include "vm/node_handlers.h"
#include "vm/node_kinds.h"
#include "vm/number_function.h"
#include "vm/number_statement.h"
#include "vm/number_steps.h"
#include "vm/var_access.h"

namespace zal {

using namespace number_steps;

namespace {

// An operand: a number (with the plain variable it was read from, if any),
// an array of numbers waiting for its index, a number read from an
// element (slot: where it lies in the array) or a list variable (which an
// assignment treats as such), or a variable holding a bare number pushed
// as the target of an assignment.
enum class Source : uint8_t { Number, Array, Element, Target, Object };
struct Operand {
    double number;
    Var* var;
    Source source;
    char* slot;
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
        out = {v->number, v, Source::Number, nullptr};
        return true;
    }
    if (number_array(v)) {
        out = {0, v, Source::Array, nullptr};
        return true;
    }
    // A list variable reads its current element, as the value push does.
    if ((v->flags & VF_LIST) && !v->alias && !v->read_proc && !v->parent) {
        if (v->current) list_refresh(v);
        if (v->data || v->elem_type || (v->flags & VF_MATRIX) || v->read_proc) return false;
        *read_list = true;
        out = {v->number, v, Source::Element, nullptr};
        return true;
    }
    return false;
}

// Trusted form (see run_program): a record found before to hold a bare
// number or to be an array of numbers, which only numbers were written to.
inline bool trusted_operand(Var* v, Operand& out) {
    if (__builtin_expect(!v->data, 1)) {
        out = {v->number, v, Source::Number, nullptr};
        return true;
    }
    if (!number_array(v)) return false;
    out = {0, v, Source::Array, nullptr};
    return true;
}

// The element of a number array at an index; false out of range.
inline bool read_element(Operand& array, const Operand& index) {
    if (array.source != Source::Array || index.source == Source::Array) return false;
    Var* v = array.var;
    // Indexes truncate toward zero; one outside the array (or NaN) is left
    // to the nodes, which report it.
    double x = index.number;
    if (!(x > -1.0 && x < static_cast<double>(v->elem_count))) return false;
    int64_t i = static_cast<int64_t>(x);
    array.slot = static_cast<char*>(v->data) + i * 8;
    std::memcpy(&array.number, array.slot, sizeof(double));
    array.source = Source::Element;
    return true;
}

// An element of a number array read just before (so in range) that a
// number may be stored into as the element assignment would store it.
inline bool writable_element(const Operand& target) {
    return target.source == Source::Element && target.slot && !target.var->read_only;
}

// A value an operator or an assignment takes.
inline bool is_value(const Operand& x) { return x.source == Source::Number || x.source == Source::Element; }

inline bool combine(Op op, Operand& left, const Operand& right) {
    if (!is_value(left) || !is_value(right)) return false;
    left = {apply(op, left.number, right.number), nullptr, Source::Number, nullptr};
    return true;
}

// The live object a method call node would call on, through the node's
// cache of the head it checked last; null when the nodes must see to it.
inline Var* method_object(Node* call, Var* v) {
    Var* r = resolve_alias(v);
    if (!r || !(r->flags & VF_OBJECT) || r->number == 0) return nullptr;
    double address = r->number;
    auto* head = static_cast<Var*>(arena::pointer_from(address));
    uint32_t epoch = object_heap_epoch();
    uint32_t checked_epoch = static_cast<uint32_t>(call->cached_pos) | static_cast<uint32_t>(call->cached_pos2) << 16;
    if (head && head == call->cached_scope && checked_epoch == epoch) return head->data ? head : nullptr;
    if (!(head = object_at(address))) return nullptr;
    call->cached_scope = head;
    call->cached_pos = static_cast<uint16_t>(epoch);
    call->cached_pos2 = static_cast<uint16_t>(epoch >> 16);
    return head->data ? head : nullptr;
}

// Computes the statement. Returns the node the run goes on after, or null
// (nothing changed) when the nodes must run themselves. The checked form
// looks every variable up and tests it; read_list tells whether a list
// variable was read. The trusted form takes the variables the nodes'
// caches hold as they were found by a checked run of the same statements
// just before, with nothing run in between but these statements (which
// write bare numbers into bare-number variables only).
template <bool kChecked>
Node* run_program(const Program* p, bool* read_list, double* result = nullptr) {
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
            *++top = {s->number, nullptr, Source::Number, nullptr};
            break;
        case Code::Variable:
            if (!operand_of(variable(s->node), *++top)) return nullptr;
            break;
        case Code::FirstVariable:
            if (!operand_of(first_variable(s->node), *++top)) return nullptr;
            break;
        case Code::Target:
            if (!operand_of(variable(s->node), *++top)) return nullptr;
            if (top->source == Source::Number && top->var) top->source = Source::Target;
            else if (top->source != Source::Array) return nullptr;
            break;
        case Code::Binary:
            --top;
            if (!combine(s->op, top[0], top[1])) return nullptr;
            break;
        case Code::BinaryNumber:
            if (!combine(s->op, *top, Operand{s->number, nullptr, Source::Number, nullptr})) return nullptr;
            break;
        case Code::VariableNumber:
            if (!operand_of(variable(s->node), *++top)) return nullptr;
            if (!combine(s->op, *top, Operand{s->number, nullptr, Source::Number, nullptr})) return nullptr;
            break;
        case Code::NumberVariable: {
            Operand right;
            if (!operand_of(variable(s->node), right)) return nullptr;
            *++top = {s->number, nullptr, Source::Number, nullptr};
            if (!combine(s->op, *top, right)) return nullptr;
            break;
        }
        case Code::Element:
            --top;
            if (!read_element(top[0], top[1])) return nullptr;
            break;
        case Code::NamedElement:
        case Code::NamedElementAt: {
            Operand index = s->code == Code::NamedElementAt ? Operand{s->number, nullptr, Source::Number, nullptr} : *top;
            if (s->code == Code::NamedElementAt) ++top;
            Var* v = variable(s->node);
            if (!v || !number_array(v)) return nullptr;
            *top = {0, v, Source::Array, nullptr};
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
            if (!is_value(*top)) return nullptr;
            Var* v = variable(s->node);
            if (!writable(v)) return nullptr;
            v->number = apply(s->op, v->number, top->number);
            return p->last;
        }
        case Code::StackUpdate: {
            const Operand& target = stack[0];
            if (!is_value(stack[1])) return nullptr;
            double value = apply(s->op, target.number, stack[1].number);
            if (target.source == Source::Number && target.var) target.var->number = value;
            else if (writable_element(target)) std::memcpy(target.slot, &value, sizeof value);
            else return nullptr;
            return p->last;
        }
        case Code::StackAssign: {
            const Operand& target = stack[0];
            if (!is_value(stack[1])) return nullptr;
            if (target.source == Source::Target) target.var->number = stack[1].number;
            else if (writable_element(target)) std::memcpy(target.slot, &stack[1].number, sizeof(double));
            else return nullptr;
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
        case Code::ArrayElement: {
            Var* array = s->first ? first_variable(s->node) : variable(s->node);
            Operand index;
            if (!operand_of(array, *++top) || !operand_of(variable(s->node2), index) || !read_element(*top, index))
                return nullptr;
            break;
        }
        case Code::Call:
        case Code::CallStatement: {
            auto count = static_cast<int>(s->number);
            Operand* args = top - count + 1;
            double values[kDepth];
            for (int k = 0; k < count; ++k) {
                if (!is_value(args[k])) return nullptr;
                values[k] = args[k].number;
            }
            double value;
            if (!run_number_call(vm.app, s->node->target, vm.object, values, count, &value)) return nullptr;
            if (s->code == Code::CallStatement) return p->last;
            top = args;
            *top = {value, nullptr, Source::Number, nullptr};
            break;
        }
        case Code::Object: {
            Var* v = variable(s->node);
            if (!v) return nullptr;
            *++top = {0, v, Source::Object, nullptr};
            break;
        }
        case Code::Method: {
            auto count = static_cast<int>(s->number);
            Operand* args = top - count;
            Var* head = top->source == Source::Object ? method_object(s->node, top->var) : nullptr;
            Node* start = s->node->target;
            // The method the node found last, for this class; a private one
            // only from inside the object.
            if (!head || !start || s->node->text2_hash != head->class_hash || (start->private_flag && vm.object != head))
                return nullptr;
            double values[kDepth];
            for (int k = 0; k < count; ++k) {
                if (!is_value(args[k])) return nullptr;
                values[k] = args[k].number;
            }
            double value;
            if (!run_number_call(vm.app, start, head, values, count, &value)) return nullptr;
            top = args;
            *top = {value, nullptr, Source::Number, nullptr};
            break;
        }
        case Code::Result:
            if (!is_value(*top)) return nullptr;
            *result = top->number;
            return p->last;
        case Code::JumpIfFalse: {
            Node* next = top->number != 0 ? p->last : p->last->target;
            if (vm.app->temporaries) free_temporaries(vm.app, vm.app->call_depth);
            return next;
        }
        }
    }
}

}  // namespace


// A statement that fell back this many runs in a row (its values are texts,
// or a list's) stops trying: the head gets its own routine back. Its steps
// stay on the application's heap until the program is released.
constexpr uint32_t kMissesBeforeGivingUp = 64;

void node_number_statement(Node* head) {
    auto* p = reinterpret_cast<Program*>(head->aux);
    if (__builtin_expect(!(vm.no_alias | vm.assign_push), 1)) {
        bool read_list = false;
        if (Node* last = run_program<true>(p, &read_list)) {
            if (p->misses) p->misses = 0;   // no store on the common path
            vm.node = last;
            return;
        }
        if (++p->misses == kMissesBeforeGivingUp) {
            if (p->head_marks) {
                head->inner = p->head_routine;
                head->handler = p->head_marks == 2 ? prefix_double_save_mark : prefix_save_mark;
            } else if (head->handler == node_number_statement) {
                head->handler = p->head_routine;
            } else if (head->inner == node_number_statement) {
                head->inner = p->head_routine;
            }
        }
    }
    // The head's own routine, after the marks its prefix made.
    for (int k = 0; k < p->head_marks; ++k) set_save_mark();
    p->head_routine(head);
}

// A later pass of a counted loop after a checked one: the variable and
// the end are the records the checked pass found.
static inline void trusted_step(Node* head, Node* for_node) {
    Node* end_node = head->next;
    double end = end_node->kind == NK_PUSHINT ? end_node->number : end_node->cached_var->number;
    advance_counted_loop(head->cached_var, head->number, end, for_node);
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
        // A statement an IF condition jumped over was not checked.
        bool skipped = false;
        for (Node* s = for_node->next; s != n;) {
            Node* last = nullptr;
            const auto* p = reinterpret_cast<const Program*>(s->aux);
            if (s->handler == node_number_statement && !(vm.no_alias | vm.assign_push))
                last = trusted ? run_program<false>(p, &read_list) : run_program<true>(p, &read_list);
            if (!last) {
                // The nodes from this statement on run themselves.
                vm.node = s->prev;
                return;
            }
            skipped |= last != p->last;
            s = last->next;
        }
        if (trusted && !vm.app->temporaries) {
            trusted_step(head, for_node);
            continue;
        }
        // Trusted passes take the records of a checked pass that ran every statement.
        trusted = !read_list && !vm.app->temporaries && !skipped;
        if (!step_counted_loop(head)) {
            vm.node = n->target;
            return;
        }
    }
}

void node_counted_number_loop_by_end(Node* n) {
    const auto* end_program = reinterpret_cast<const Program*>(n->aux);
    Node* head = n->target->next;
    Node* for_node = end_program->last->next;
    do {
        // A later pass of the loop, as node_for makes it from the three cells.
        double end;
        bool read_list = false;
        Var* v;
        if (vm.for_start || (vm.no_alias | vm.assign_push) || !run_program<true>(end_program, &read_list, &end) ||
            !(v = node_existing_variable(head)) || !plain_number_var(v)) {
            vm.node = n->target;   // the head's nodes make this pass
            return;
        }
        const bool goes_on = advance_counted_loop(v, head->number, end, for_node);
        if (vm.app->temporaries) free_temporaries(vm.app, vm.app->call_depth);
        if (!goes_on) return;
        for (Node* s = for_node->next; s != n;) {
            Node* last = nullptr;
            if (s->handler == node_number_statement && !(vm.no_alias | vm.assign_push))
                last = run_program<true>(reinterpret_cast<const Program*>(s->aux), &read_list);
            if (!last) {
                // The nodes from this statement on run themselves.
                vm.node = s->prev;
                return;
            }
            s = last->next;
        }
    } while (!vm.stop);
}

}  // namespace zal
