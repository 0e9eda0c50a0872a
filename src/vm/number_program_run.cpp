// The checked run of a number statement (see vm/number_program_run.h).
#include <cstring>
#include "core/list_element.h"
#include "vm/number_program_run.h"
#include "vm/var_access.h"

namespace zal::number_steps {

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

}  // namespace

// Computes the statement, looking every variable up and testing it.
// Returns the node the run goes on after, or null (nothing changed) when
// the nodes must run themselves; read_list tells whether a list variable
// was read. See run_trusted for later runs inside a loop routine.
Node* run_program(const Program* p, bool* read_list, double* result) {
    auto variable = [](Node* n) { return node_existing_variable(n); };
    auto first_variable = [](Node* n) { return node_first_existing_variable(n); };
    auto operand_of = [read_list](Var* v, Operand& out) { return checked_operand(v, out, read_list); };
    auto writable = [](Var* v) { return v && plain_number_var(v); };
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
        case Code::Increment: {
            Var* v = variable(s->node);
            if (!writable(v)) return nullptr;
            v->number += s->number;
            return p->last;
        }
        case Code::SetNumber: {
            Var* v = variable(s->node);
            if (!writable(v)) return nullptr;
            v->number = s->number;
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
        case Code::ElementVariableNumber: {
            Operand index;
            if (!operand_of(variable(s->node), index) ||
                !combine(s->op, index, Operand{s->number, nullptr, Source::Number, nullptr}) ||
                !read_element(*top, index))
                return nullptr;
            break;
        }
        case Code::ArrayElementNumber: {
            Var* array = s->first ? first_variable(s->node) : variable(s->node);
            Operand index;
            if (!operand_of(array, *++top) || !operand_of(variable(s->node2), index) ||
                !combine(s->op, index, Operand{s->number, nullptr, Source::Number, nullptr}) ||
                !read_element(*top, index))
                return nullptr;
            break;
        }
        case Code::Call:
        case Code::CallStatement:
        case Code::Method: {
            auto count = static_cast<int>(s->number);
            bool method = s->code == Code::Method;
            Operand* args = top - count + (method ? 0 : 1);
            Var* object = nullptr;
            if (method && (top->source != Source::Object || !(object = method_object(s->node, top->var)))) return nullptr;
            double values[kDepth];
            for (int k = 0; k < count; ++k) {
                if (!is_value(args[k])) return nullptr;
                values[k] = args[k].number;
            }
            double value;
            if (!call_on_numbers(s, object, values, count, &value)) return nullptr;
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


}  // namespace zal::number_steps
