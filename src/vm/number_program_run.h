// Internal to the number statements: computing a statement's steps (see
// vm/number_statement.h), checked (number_program_run.cpp) or trusted
// (inline here, for the loop routines).
#pragma once
#include <cstring>
#include "vm/number_steps.h"
#include "vm/var_access.h"

namespace zal::number_steps {

// Computes the statement, looking every variable up and testing it.
// Returns the node the run goes on after, or null (nothing changed) when
// the nodes must run themselves; read_list tells whether a list variable
// was read. See run_trusted for later runs inside a loop routine.
Node* run_program(const Program* p, bool* read_list, double* result = nullptr);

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
