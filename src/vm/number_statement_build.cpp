// Compiling number statements from their nodes (see vm/number_statement.h).
#include <cstring>
#include <vector>
#include "core/element_nodes.h"
#include "platform/arena.h"
#include "vm/assignment_builtins.h"
#include "vm/node_handlers.h"
#include "vm/method_calls.h"
#include "vm/node_kinds.h"
#include "vm/number_region.h"
#include "vm/number_ops.h"
#include "vm/number_statement.h"
#include "vm/operator_builtins.h"

namespace zal {

using namespace number_steps;

namespace {

// The save marks of calls met while compiling: the depth of each one still
// open (the head's own at 0), and how many of the head's the calls took.
struct Marks {
    struct Mark {
        int depth;
        bool head;
    };
    std::vector<Mark> open;
    int head_taken = 0;
};

// The steps of the nodes from head on; the end node, or null when they do
// not form a number statement.
// With for_end, the nodes before a FOR node that push its end: the last
// of them, or null.
Node* compile(Node* head, std::vector<Step>& steps, Marks& marks_state, bool for_end = false) {
    bool number_first = false;
    switch (head->kind) {
    case NK_PUSHINT: case NK_PUSHVAR: case NK_PUSHVARVAR: case NK_PUSHVARINT: case NK_PUSHINTVAR: case NK_PUSHINTINT:
    case NK_NGPUSHVAR:
        break;
    case NK_CALL:
        // A call without arguments: its mark is the head's.
        if (for_end || !head->inner) return nullptr;
        break;
    case NK_INTERNALCALL:
        // The mark of a call without arguments.
        if (for_end || head->inner || head->handler != node_savesp) return nullptr;
        break;
    default:
        // A variable and a number (n$ * 2), as the first operand.
        if (variable_number_op(head->kind, &number_first) == Op::None) return nullptr;
        break;
    }
    Handler own = head->inner ? head->inner : head->handler;
    if (own != node_kind_handler(head->kind) && !(head->kind == NK_CALL && own == node_call_then_drop) &&
        !(head->kind == NK_INTERNALCALL && own == node_savesp))
        return nullptr;
    if (head->inner && head->handler != prefix_save_mark && head->handler != prefix_double_save_mark) return nullptr;
    int depth = 0;
    auto& marks = marks_state.open;
    if (head->inner && head->handler == prefix_save_mark) marks.push_back({0, true});
    if (head->inner && head->handler == prefix_double_save_mark) marks.assign(2, {0, true});
    auto take_mark = [&]() {
        marks_state.head_taken += marks.back().head ? 1 : 0;
        marks.pop_back();
    };
    auto push = [&](Code code, Node* node, double number) {
        steps.push_back({code, Op::None, 0, node, number, nullptr});
        return ++depth;
    };
    auto binary = [&](Code code, Op op, Node* node, double number, int pops, int pushes) {
        steps.push_back({code, op, 0, node, number, nullptr});
        depth += pushes - pops;
    };
    for (Node* m = head; m; m = m->next) {
        if (m == head && m->kind == NK_INTERNALCALL) {
            marks.push_back({0, false});
            continue;
        }
        if (for_end && m->kind == NK_FOR) {
            if (depth != 1 || m == head) return nullptr;
            steps.push_back({Code::Result, Op::None, 0, m, 0, nullptr});
            return m->prev;
        }
        if (m != head && m->inner && m->handler == prefix_save_mark && m->inner == node_kind_handler(m->kind) &&
            (m->kind == NK_PUSHINT || m->kind == NK_PUSHVAR || m->kind == NK_PUSHVARVAR || m->kind == NK_PUSHVARINT ||
             m->kind == NK_PUSHINTVAR || m->kind == NK_PUSHINTINT)) {
            // The first argument of a call.
            marks.push_back({depth, false});
        } else if (m != head) {
            if (m->target && !m->inner && m->kind != NK_CALL && m->kind != NK_OBJRUN) return nullptr;
            if (m->inner) {
                // The condition of IF, WHILE or UNTIL: an operator with the jump prefix.
                if (m->handler != prefix_jump_if_false || !m->target) return nullptr;
                bool fused = m->kind != NK_INTERNALCALL;
                Op op = fused ? stack_number_op(m->kind) : builtin_op(m->inner);
                if (fused && m->inner != node_kind_handler(m->kind)) return nullptr;
                if (op == Op::None || depth != (fused ? 1 : 2)) return nullptr;
                binary(fused ? Code::BinaryNumber : Code::Binary, op, m, m->number, fused ? 0 : 1, 0);
                steps.push_back({Code::JumpIfFalse, Op::None, 0, m, 0, nullptr});
                return m;
            }
            if (m->kind != NK_INTERNALCALL && m->kind != NK_CALL && m->kind != NK_OBJRUN &&
                m->handler != node_kind_handler(m->kind))
                return nullptr;
        }
        if (depth > kDepth - 2) return nullptr;
        Op op = Op::None;
        switch (m->kind) {
        case NK_CALL: {
            // A call of a number function whose one result the next node
            // keeps, or whose result it drops at the end of the statement.
            Node* drop = m->next;
            Handler call = m->inner ? m->inner : m->handler;
            if ((call != node_call && call != node_call_then_drop) || !m->target || marks.empty() || !drop ||
                drop->kind != NK_DROPFCTSTACK || drop->inner || drop->handler != node_dropfctstack ||
                (drop->number != 1 && drop->number != 0) || drop->jump_target)
                return nullptr;
            int count = depth - marks.back().depth;
            if (count < 0 || m->aux != count + 1) return nullptr;
            take_mark();
            if (drop->number == 0) {
                if (depth != count) return nullptr;
                binary(Code::CallStatement, Op::None, m, count, count, 0);
                return drop;
            }
            binary(Code::Call, Op::None, m, count, count, 1);
            m = drop;
            continue;
        }
        case NK_OBJRUN: {
            // A method call on a named object (two marks under the
            // arguments) whose one result is kept.
            if (m->handler != node_objrun || m->aux != 0 || m->number != 1 || marks.size() < 2 ||
                steps.empty() || steps.back().code != Code::Object)
                return nullptr;
            int count = depth - 1 - marks.back().depth;
            if (count < 0 || marks[marks.size() - 2].depth != marks.back().depth) return nullptr;
            take_mark();
            take_mark();
            binary(Code::Method, Op::None, m, count, count + 1, 1);
            continue;
        }
        case NK_PUSHINT: push(Code::Number, m, m->number); continue;
        case NK_NGPUSHVAR:
            // The target of the assignment that ends the statement, or the
            // object of a method call.
            if (m->next && m->next->kind == NK_OBJRUN && !m->next->jump_target) {
                push(Code::Object, m, 0);
                continue;
            }
            if (m != head) return nullptr;
            push(Code::Target, m, 0);
            continue;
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
            if (m->handler == op_assign) {
                if (depth != 2 || head->kind != NK_NGPUSHVAR) return nullptr;
                binary(Code::StackAssign, Op::None, m, 0, 2, 0);
                return m;
            }
            if ((op = stack_store_op(m->handler)) == Op::None || depth != 2) return nullptr;
            binary(Code::StackUpdate, op, m, 0, 2, 0);
            return m;
        case NK_OFFSET2_1:
            if (depth < 1) return nullptr;
            binary(Code::NamedElement, Op::None, m, 0, 1, 1);
            continue;
        case NK_OFFSET2_2: push(Code::NamedElementAt, m, m->number); continue;
        case NK_ASSIGN5:
            // = of a number constant into the pushed target.
            if (depth != 1 || m->text || head->kind != NK_NGPUSHVAR) return nullptr;
            push(Code::Number, m, m->number);
            binary(Code::StackAssign, Op::None, m, 0, 2, 0);
            return m;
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

// The statement's steps, when every mark made inside it is a call's (the
// first argument of each call makes one) and the head's own marks were all
// taken by a call or none was; *head_marks: how many were.
Node* compile_statement(Node* head, std::vector<Step>& steps, int* head_marks, bool for_end = false) {
    Marks marks;
    Node* end = compile(head, steps, marks, for_end);
    if (!end) return nullptr;
    for (const Marks::Mark& m : marks.open)
        if (!m.head || marks.head_taken) return nullptr;
    *head_marks = marks.head_taken;
    return end;
}

// Joins a variable push with the operator or element read that takes it.
void join_steps(std::vector<Step>& steps) {
    // In place: the joined list is never longer than what it was read from.
    size_t out = 0;
    for (size_t k = 0; k < steps.size(); ++k) {
        const Step s = steps[k];
        const Step* next = k + 1 < steps.size() ? &steps[k + 1] : nullptr;
        const Step* after = k + 2 < steps.size() ? &steps[k + 2] : nullptr;
        if (s.code == Code::Variable && next && next->code == Code::BinaryNumber && after &&
            after->code == Code::Element) {
            steps[out++] = {Code::ElementVariableNumber, next->op, 0, s.node, next->number, nullptr};
            k += 2;
        } else if (s.code == Code::VariableNumber && next && next->code == Code::Element) {
            steps[out++] = {Code::ElementVariableNumber, s.op, 0, s.node, s.number, nullptr};
            k += 1;
        } else if (s.code == Code::FirstVariable && next && next->code == Code::Variable && next->node == s.node && after &&
            after->code == Code::Binary) {
            steps[out++] = {Code::VariablePair, after->op, 0, s.node, 0, nullptr};
            k += 2;
        } else if (s.code == Code::Variable && next && next->code == Code::Binary) {
            steps[out++] = {Code::BinaryVariable, next->op, 0, s.node, 0, nullptr};
            k += 1;
        } else if (s.code == Code::Variable && next && next->code == Code::Element) {
            steps[out++] = {Code::ElementVariable, Op::None, 0, s.node, 0, nullptr};
            k += 1;
        } else {
            steps[out++] = s;
        }
    }
    steps.resize(out);
    // An array pushed just before an element read by a variable index.
    out = 0;
    for (size_t k = 0; k < steps.size(); ++k) {
        const Step s = steps[k];
        const Step* next = k + 1 < steps.size() ? &steps[k + 1] : nullptr;
        if ((s.code == Code::Variable || s.code == Code::FirstVariable || s.code == Code::Target) && next &&
            next->code == Code::ElementVariable) {
            // The array operand is tested by the element read itself.
            steps[out++] = {Code::ArrayElement, Op::None, uint8_t(s.code == Code::FirstVariable), s.node, 0, next->node};
            k += 1;
        } else if ((s.code == Code::Variable || s.code == Code::FirstVariable || s.code == Code::Target) && next &&
                   next->code == Code::ElementVariableNumber) {
            steps[out++] = {Code::ArrayElementNumber, next->op, uint8_t(s.code == Code::FirstVariable), s.node,
                            next->number, next->node};
            k += 1;
        } else {
            steps[out++] = s;
        }
    }
    steps.resize(out);
}

}  // namespace

bool make_counted_number_loop(App* app, Node* branch) {
    if (branch->kind != NK_BRANCH || branch->inner || !branch->target || branch->aux ||
        branch->handler != node_branch_to_counted_loop)
        return false;
    const Node* head = branch->target->next;
    if (!head || head->handler != prefix_save_mark || head->inner != node_counted_for) return false;
    const Region* body = make_region(app, head->next->next->next, branch, head);
    if (!body) return false;
    branch->aux = reinterpret_cast<intptr_t>(body);
    branch->handler = node_counted_number_loop;
    return true;
}

static const Program* keep_steps(App* app, Node* last, const std::vector<Step>& steps, int head_marks = 0,
                                 Handler head_routine = nullptr) {
    auto* p = static_cast<Program*>(arena::alloc(app->heap, sizeof(Program) + steps.size() * sizeof(Step)));
    if (!p) return nullptr;
    p->last = last;
    p->count = static_cast<uint32_t>(steps.size());
    p->misses = 0;
    p->head_marks = static_cast<uint8_t>(head_marks);
    p->head_routine = head_routine;
    std::memcpy(p->steps, steps.data(), steps.size() * sizeof(Step));
    return p;
}

bool make_counted_loop_by_end(App* app, Node* branch) {
    if (branch->kind != NK_BRANCH || branch->inner || !branch->target || branch->aux) return false;
    Node* head = branch->target->next;
    if (!head || head->kind != NK_PUSHVARINT || head->handler != prefix_save_mark ||
        head->inner != node_kind_handler(NK_PUSHVARINT) || !head->next || head->next->inner)
        return false;
    std::vector<Step> steps;
    int head_marks = 0;
    Node* last = compile_statement(head->next, steps, &head_marks, true);
    if (!last) return false;
    for (Node* m = head->next; m != last->next; m = m->next)
        if (m->jump_target) return false;
    Node* for_node = last->next;
    if (for_node->handler != node_kind_handler(NK_FOR) || for_node->inner || for_node->jump_target ||
        for_node->target != branch)
        return false;
    join_steps(steps);
    // The end's steps, copied into the region's block.
    std::vector<uint64_t> buffer((sizeof(Program) + steps.size() * sizeof(Step)) / sizeof(uint64_t) + 1);
    auto* end = reinterpret_cast<Program*>(buffer.data());
    end->last = last;
    end->count = static_cast<uint32_t>(steps.size());
    end->misses = 0;
    std::memcpy(end->steps, steps.data(), steps.size() * sizeof(Step));
    const Region* body = make_region(app, for_node->next, branch, head, end);
    if (!body) return false;
    branch->aux = reinterpret_cast<intptr_t>(body);
    branch->handler = node_counted_number_loop_by_end;
    return true;
}

Node* make_number_statement(App* app, Node* head) {
    // Tried at every node of a chain: the list is kept between tries.
    static thread_local std::vector<Step> steps;
    steps.clear();
    int head_marks = 0;
    Node* end = compile_statement(head, steps, &head_marks);
    if (!end) return nullptr;
    // Nothing may jump into the statement; a jump to its last node goes on
    // after it, as the statement does.
    for (Node* m = head->next; m != end; m = m->next)
        if (m->jump_target) return nullptr;
    join_steps(steps);
    const Program* p = keep_steps(app, end, steps, head_marks, head->inner ? head->inner : head->handler);
    if (!p) return nullptr;
    head->aux = reinterpret_cast<intptr_t>(p);
    if (head_marks) {
        head->handler = node_number_statement;
        head->inner = nullptr;
    } else if (head->inner) {
        head->inner = node_number_statement;
    } else {
        head->handler = node_number_statement;
    }
    return end;
}

}  // namespace zal
