// Internal to the number statements: computing a statement's steps (see
// vm/number_statement.h), checked (number_program_run.cpp) or trusted
// (inline here, for the loop routines).
#pragma once
#include <cstring>
#include "core/object_lifetime.h"
#include "core/scope.h"
#include "platform/arena.h"
#include "vm/number_function.h"
#include "vm/number_steps.h"
#include "vm/var_access.h"

namespace zal::number_steps {

// Computes the statement, looking every variable up and testing it.
// Returns the node the run goes on after, or null (nothing changed) when
// the nodes must run themselves; read_list tells whether a list variable
// was read. See run_trusted for later runs inside a loop routine.
Node* run_program(const Program* p, bool* read_list, double* result = nullptr);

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

// The call of a number function (a method's with its object's head) on
// `count` numbers; false when the nodes must make it.
inline bool call_on_numbers(const Step* s, Var* object, const double* args, int count, double* value) {
    Node* start = s->node->target;
    if (s->code == Code::Method) {
        // The method the node found last, for this class; a private one
        // only from inside the object.
        if (!object || !start || s->node->text2_hash != object->class_hash || (start->private_flag && vm.object != object))
            return false;
        return run_number_call(vm.app, start, object, args, count, value);
    }
    return run_number_call(vm.app, start, vm.object, args, count, value);
}


// The trusted form on plain doubles: a statement that computed in a
// checked run of the same loop routine, with nothing but such statements run
// since. Each operand has the kind that run found (a variable without data
// is a bare number, one with data an array of numbers, an element a slot of
// one), so only what such statements change is tested: an index's range.
// Returns what run_program returns.
inline __attribute__((always_inline)) Node* run_trusted(const Program* p, double* result = nullptr) {
    double number[kDepth];
    Var* var[kDepth];     // a variable pushed as the target or as an array
    char* slot[kDepth];   // an element read: where it lies
    int top = -1;
    // The element of the array at top - 1 by the index on top, into top - 1.
    auto element = [&](Var* array, double index) {
        if (!(index > -1.0 && index < static_cast<double>(array->elem_count))) return false;
        char* at = static_cast<char*>(array->data) + static_cast<int64_t>(index) * 8;
        slot[top] = at;
        std::memcpy(&number[top], at, sizeof(double));
        return true;
    };
    auto push_variable = [&](Var* v) {
        ++top;
        var[top] = v;
        slot[top] = nullptr;
        number[top] = v->number;
    };
    auto store = [&](double value) {
        if (slot[0]) std::memcpy(slot[0], &value, sizeof value);
        else var[0]->number = value;
    };
    for (const Step* s = p->steps;; ++s) {
        switch (s->code) {
        case Code::Number:
            number[++top] = s->number;
            slot[top] = nullptr;
            break;
        case Code::Variable:
        case Code::Target:
            push_variable(s->node->cached_var);
            break;
        case Code::FirstVariable:
            push_variable(s->node->cached_var2);
            break;
        case Code::Binary:
            --top;
            number[top] = apply(s->op, number[top], number[top + 1]);
            slot[top] = nullptr;
            break;
        case Code::BinaryNumber:
            number[top] = apply(s->op, number[top], s->number);
            slot[top] = nullptr;
            break;
        case Code::VariableNumber:
            number[++top] = apply(s->op, s->node->cached_var->number, s->number);
            slot[top] = nullptr;
            break;
        case Code::NumberVariable:
            number[++top] = apply(s->op, s->number, s->node->cached_var->number);
            slot[top] = nullptr;
            break;
        case Code::Element:
            --top;
            if (!element(var[top], number[top + 1])) return nullptr;
            break;
        case Code::NamedElement:
            if (!element(s->node->cached_var, number[top])) return nullptr;
            break;
        case Code::NamedElementAt:
            ++top;
            if (!element(s->node->cached_var, s->number)) return nullptr;
            break;
        case Code::Assign:
            s->node->cached_var->number = number[top];
            return p->last;
        case Code::NamedUpdate: {
            Var* v = s->node->cached_var;
            v->number = apply(s->op, v->number, number[top]);
            return p->last;
        }
        case Code::Increment:
            s->node->cached_var->number += s->number;
            return p->last;
        case Code::SetNumber:
            s->node->cached_var->number = s->number;
            return p->last;
        case Code::StackUpdate:
            store(apply(s->op, number[0], number[1]));
            return p->last;
        case Code::StackAssign:
            store(number[1]);
            return p->last;
        case Code::BinaryVariable:
            number[top] = apply(s->op, number[top], s->node->cached_var->number);
            slot[top] = nullptr;
            break;
        case Code::VariablePair:
            ++top;
            number[top] = apply(s->op, s->node->cached_var2->number, s->node->cached_var->number);
            slot[top] = nullptr;
            break;
        case Code::ElementVariable:
            if (!element(var[top], s->node->cached_var->number)) return nullptr;
            break;
        case Code::ArrayElement:
            ++top;
            if (!element(s->first ? s->node->cached_var2 : s->node->cached_var, s->node2->cached_var->number))
                return nullptr;
            break;
        case Code::ElementVariableNumber:
            if (!element(var[top], apply(s->op, s->node->cached_var->number, s->number))) return nullptr;
            break;
        case Code::ArrayElementNumber:
            ++top;
            if (!element(s->first ? s->node->cached_var2 : s->node->cached_var,
                         apply(s->op, s->node2->cached_var->number, s->number)))
                return nullptr;
            break;
        case Code::Call:
        case Code::CallStatement:
        case Code::Method: {
            auto count = static_cast<int>(s->number);
            bool method = s->code == Code::Method;
            int first = top - count + (method ? 0 : 1);
            Var* object = method ? method_object(s->node, var[top]) : nullptr;
            if (method && !object) return nullptr;
            double value;
            if (!call_on_numbers(s, object, number + first, count, &value)) return nullptr;
            if (s->code == Code::CallStatement) return p->last;
            top = first;
            number[top] = value;
            slot[top] = nullptr;
            break;
        }
        case Code::Object:
            ++top;
            var[top] = s->node->cached_var;
            slot[top] = nullptr;
            number[top] = 0;
            break;
        case Code::Result:
            *result = number[top];
            return p->last;
        case Code::JumpIfFalse: {
            Node* next = number[top] != 0 ? p->last : p->last->target;
            if (vm.app->temporaries) free_temporaries(vm.app, vm.app->call_depth);
            return next;
        }
        }
    }
}

}  // namespace zal::number_steps
