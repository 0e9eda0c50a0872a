// The optimizer's node rules: for each node N with predecessor P (and P's
// predecessor Q) the first matching rule folds constants, fuses pushes and
// operators into the fused kinds, or merges N into P as a prefix action.
//
// A node absorbed into a neighbour must not be a jump target: a jump to it
// means "continue with the next node", which the fused node would repeat.
#include <cstring>
#include "compiler/optimizer_impl.h"
#include "vm/node_handlers.h"
#include "vm/node_kinds.h"
#include "vm/vm_hooks.h"

namespace zal {

namespace {

// A kind without a working handler disables its fusion, and the nodes are then left as they are.
bool available(uint32_t kind) {
    Handler h = node_kind_handler(kind);
    return h && h != node_not_available;
}

// Only the kind and handler change. The number, text, target and `inner` stay as they were, and
// the caller sets them.
void become(Node* n, uint32_t kind) {
    n->kind = kind;
    n->handler = node_kind_handler(kind);
}

// Only a node with no prefix action and no jump landing on it may be merged into its successor.
bool absorbable(const Node* p) { return p && is_plain(p) && is_unreachable_by_jump(p); }

// The hash is compared first and `strcmp` confirms it. Nodes without text never match.
bool same_variable(const Node* a, const Node* b) {
    return a->text && b->text && a->text_hash == b->text_hash && std::strcmp(a->text, b->text) == 0;
}

enum class Arith { None, Add, Sub, Mul, Div };

// A node that already carries a prefix action is not treated as an operator.
Arith arith_of(const Node* n, const OptimizerRoutines& r) {
    if (!is_plain(n)) return Arith::None;
    if (is_builtin(n, r.add)) return Arith::Add;
    if (is_builtin(n, r.sub)) return Arith::Sub;
    if (is_builtin(n, r.mul)) return Arith::Mul;
    if (is_builtin(n, r.div)) return Arith::Div;
    return Arith::None;
}

// These are the fused kinds for an operator with a constant right operand, variable op constant,
// constant op variable and a text right operand. Mul and Div have no text form, so that field is
// 0.
struct ArithKinds {
    uint32_t with_number, var_number, number_var, with_text;
};

ArithKinds kinds_of(Arith a) {
    switch (a) {
    case Arith::Add: return {NK_ADD2, NK_ADD5, NK_ADD6, NK_ADD4};
    case Arith::Sub: return {NK_SUB2, NK_SUB5, NK_SUB6, NK_SUB4};
    case Arith::Mul: return {NK_MUL2, NK_MUL5, NK_MUL6, 0};
    case Arith::Div: return {NK_DIV2, NK_DIV5, NK_DIV6, 0};
    default: return {0, 0, 0, 0};
    }
}

// Division by zero is not folded. For `6 / 0` the later branch turns the operator into the
// constant-operand kind with number 0, and the 6 stays pushed.
bool fold(Arith a, double left, double right, double* out) {
    switch (a) {
    case Arith::Add: *out = left + right; return true;
    case Arith::Sub: *out = left - right; return true;
    case Arith::Mul: *out = left * right; return true;
    case Arith::Div:
        if (right == 0) return false;   // left to the run-time rule
        *out = left / right;
        return true;
    default: return false;
    }
}

// `number_block_text` stored the first constant of the fused push as bytes in its text. When there
// is no text, the value reads as 0.
double first_of_pushintint(const Node* p) {
    double first = 0;
    if (p->text) std::memcpy(&first, p->text, sizeof first);
    return first;
}

// P is the right operand and Q the left one. The forms are tried in order: two constants, a fused
// constant pair, variable op constant, constant op variable, a constant alone and a string alone.
bool arithmetic_rule(ChainRewriter& c, Node* n, Arith a) {
    Node* p = n->prev;
    if (!absorbable(p)) return false;
    Node* q = p->prev;
    bool q_ok = absorbable(q);
    ArithKinds k = kinds_of(a);
    double value = 0;
    // Q holds the left value, so pushes of 10 and 3 before `-` make a single push of 7 and both
    // pushes are removed.
    if (p->kind == NK_PUSHINT && q_ok && q->kind == NK_PUSHINT && fold(a, q->number, p->number, &value)) {
        become(n, NK_PUSHINT);
        n->number = value;
        c.remove(p);
        c.remove(q);
        return true;
    }
    // Covers pushes that `push_rule` already fused into one node when the second push was visited.
    if (p->kind == NK_PUSHINTINT && fold(a, first_of_pushintint(p), p->number, &value)) {
        become(n, NK_PUSHINT);
        n->number = value;
        c.remove(p);
        return true;
    }
    // The variable's text and cache move into the operator node and the constant into its number.
    // For example, `x - 1` becomes the `SUB5` kind with text x and number 1.
    if (available(k.var_number) && ((p->kind == NK_PUSHINT && q_ok && q->kind == NK_PUSHVAR) || p->kind == NK_PUSHVARINT)) {
        become(n, k.var_number);
        n->number = p->number;
        if (p->kind == NK_PUSHVARINT) {
            ChainRewriter::move_text(p, n);
            c.remove(p);
        } else {
            ChainRewriter::move_text(q, n);
            c.remove(p);
            c.remove(q);
        }
        return true;
    }
    // Here P is the variable, so its text moves and the constant comes from Q or from the fused
    // push. For example, `10 - x` gives number 10 and text x.
    if (available(k.number_var) && ((p->kind == NK_PUSHVAR && q_ok && q->kind == NK_PUSHINT) || p->kind == NK_PUSHINTVAR)) {
        become(n, k.number_var);
        ChainRewriter::move_text(p, n);
        if (p->kind == NK_PUSHINTVAR) {
            n->number = p->number;
            c.remove(p);
        } else {
            n->number = q->number;
            c.remove(p);
            c.remove(q);
        }
        return true;
    }
    // Only the right operand is a constant here. The left one stays on the stack for the fused
    // node to pop.
    if (p->kind == NK_PUSHINT && available(k.with_number)) {
        become(n, k.with_number);
        n->number = p->number;
        c.remove(p);
        return true;
    }
    // The zero check skips Mul and Div, which have no text form.
    if (p->kind == NK_PUSHSTR && k.with_text && available(k.with_text)) {
        become(n, k.with_text);
        ChainRewriter::move_text(p, n);
        c.remove(p);
        return true;
    }
    return false;
}

// Only a constant right operand is folded. For `x < 5`, the push of x stays and the `<` node
// becomes `LT2` with number 5.
bool comparison_rule(ChainRewriter& c, Node* n, const OptimizerRoutines& r) {
    struct Pair {
        Handler h;
        uint32_t kind;
    };
    const Pair pairs[] = {{r.eq, NK_EQ2}, {r.ne, NK_NE2}, {r.lt, NK_LT2}, {r.gt, NK_GT2}, {r.le, NK_LE2}, {r.ge, NK_GE2}};
    Node* p = n->prev;
    if (!is_plain(n) || !absorbable(p) || p->kind != NK_PUSHINT) return false;
    for (const Pair& pair : pairs) {
        if (!is_builtin(n, pair.h) || !available(pair.kind)) continue;
        become(n, pair.kind);
        n->number = p->number;
        c.remove(p);
        return true;
    }
    return false;
}

// A profile point's file name and line (one fused push, or a push of each
// when the first is a jump's target and was not fused) move into the
// point's node, which then takes no arguments. A jump to a removed push
// goes on at the point as before, so the pushes may be jumps' targets.
bool profile_point_rule(ChainRewriter& c, Node* n, const OptimizerRoutines& r) {
    // An empty text on the point ensures that the rule applies once. Both the fused push and the
    // separate pair must use their stock handlers.
    Node* p = n->prev;
    if (!is_builtin(n, r.profile) || !is_plain(n) || n->text || !is_plain(p)) return false;
    if (p->kind == NK_PUSHSTRINT && p->handler == node_pushstrint && p->text) {
        ChainRewriter::move_text(p, n);
        n->number = p->number;
        n->aux = 0;
        c.remove(p);
        return true;
    }
    Node* name = p->prev;
    if (p->kind != NK_PUSHINT || p->handler != node_pushint || !is_plain(name) || name->kind != NK_PUSHSTR ||
        name->handler != node_pushstr || !name->text)
        return false;
    ChainRewriter::move_text(name, n);
    n->number = p->number;
    n->aux = 0;
    c.remove(p);
    c.remove(name);
    return true;
}

// Two pushes into one node: the absorbed first operand's number, text (as
// the node text or as an address in the number field) and variable cache
// move into the fused node.
bool push_rule(ChainRewriter& c, Node* n) {
    // N is the later push and P the earlier one. The unary `+` gives every arm of the conditional
    // the same integer type. The fused node stays at N's place, so jumps to N are unaffected.
    Node* p = n->prev;
    if (!absorbable(p)) return false;
    uint32_t fused = 0;
    switch (n->kind) {
    case NK_PUSHINT:
        fused = p->kind == NK_PUSHINT ? +NK_PUSHINTINT : p->kind == NK_PUSHSTR ? +NK_PUSHSTRINT
              : p->kind == NK_PUSHVAR ? +NK_PUSHVARINT : p->kind == NK_NGPUSHVAR ? +NK_PUSHNGVARINT : 0;
        if (!fused || !available(fused)) return false;
        // N's number is its own constant, so P's constant is kept as a byte block in the text.
        // Other forms give P's string or variable name to N's text.
        if (fused == NK_PUSHINTINT) c.number_block_text(n, p->number);
        else ChainRewriter::move_text(p, n);
        break;
    case NK_PUSHVAR:
        fused = p->kind == NK_PUSHINT ? +NK_PUSHINTVAR : p->kind == NK_PUSHSTR ? +NK_PUSHSTRVAR
              : p->kind == NK_PUSHVAR ? +NK_PUSHVARVAR : 0;
        if (!fused || !available(fused)) return false;
        // N's text names its variable, so P's constant, or P's text as an address, goes into the
        // number field.
        if (fused == NK_PUSHINTVAR) n->number = p->number;
        else ChainRewriter::move_text_to_number(p, n);
        break;
    case NK_PUSHSTR:
        fused = p->kind == NK_PUSHSTR ? +NK_PUSHSTRSTR : p->kind == NK_PUSHINT ? +NK_PUSHINTSTR
              : p->kind == NK_PUSHVAR ? +NK_PUSHVARSTR : p->kind == NK_NGPUSHVAR ? +NK_PUSHNGVARSTR : 0;
        if (!fused || !available(fused)) return false;
        if (fused == NK_PUSHINTSTR) n->number = p->number;
        else ChainRewriter::move_text_to_number(p, n);
        break;
    case NK_NGPUSHVAR:
    case NK_PARMSPUSHVAR:
        // Pushes of the non-global and parameter kinds fuse only with a push of their own kind.
        if (p->kind != n->kind) return false;
        fused = n->kind == NK_NGPUSHVAR ? +NK_NGPUSHVARVAR : NK_PARMSPUSHVARVAR;
        if (!available(fused)) return false;
        ChainRewriter::move_text_to_number(p, n);
        break;
    case NK_PUSHCASE:
        if (p->kind != NK_PUSHINT || !available(NK_PUSHINTCASE)) return false;
        fused = NK_PUSHINTCASE;
        c.number_block_text(n, p->number);
        break;
    case NK_OFFSET2_1:
        if (p->kind != NK_PUSHINT || !available(NK_OFFSET2_2)) return false;
        fused = NK_OFFSET2_2;
        n->number = p->number;
        break;
    case NK_ADDR:
        if (p->kind != NK_PUSHVAR || !available(NK_ADDR2)) return false;
        fused = NK_ADDR2;
        ChainRewriter::move_text(p, n);
        break;
    default:
        return false;
    }
    // P is removed only after its text and number have been moved, because the moves read P.
    become(n, fused);
    c.remove(p);
    return true;
}

// =2 with a constant, and x = x + n / x = x - n as an increment.
bool assign2_rule(ChainRewriter& c, Node* n) {
    // N carries the assigned variable's text. For `x = x + 1`, P is an `ADD5` with text x and
    // number 1, which gives `INC2` with number 0. For `x = x - 4`, it gives `DEC3` with number 4.
    Node* p = n->prev;
    if (!absorbable(p)) return false;
    if (p->kind == NK_PUSHINT && available(NK_ASSIGN3)) {
        become(n, NK_ASSIGN3);
        n->number = p->number;
        c.remove(p);
        return true;
    }
    if (p->kind == NK_PUSHSTR && available(NK_ASSIGN4)) {
        become(n, NK_ASSIGN4);
        ChainRewriter::move_text_to_number(p, n);
        c.remove(p);
        return true;
    }
    bool adds = p->kind == NK_ADD5 || p->kind == NK_ADD2;
    bool subtracts = p->kind == NK_SUB5 || p->kind == NK_SUB2;
    if (!adds && !subtracts) return false;
    Node* q = p->prev;
    // `ADD5` and `SUB5` carry the variable themselves. `ADD2` and `SUB2` need Q to be an
    // absorbable push of the same variable.
    bool same = (p->kind == NK_ADD5 || p->kind == NK_SUB5) ? same_variable(p, n)
              : absorbable(q) && q->kind == NK_PUSHVAR && same_variable(q, n);
    if (!same) return false;
    double amount = p->number;
    uint32_t kind = amount == 1 ? (adds ? +NK_INC2 : NK_DEC2) : (adds ? +NK_INC3 : NK_DEC3);
    if (!available(kind)) return false;
    become(n, kind);
    n->number = amount == 1 ? 0 : amount;
    n->aux = kIncrementFromOperator;
    // Q is removed only in the forms where it is a separate push.
    if (p->kind == NK_ADD2 || p->kind == NK_SUB2) c.remove(q);
    c.remove(p);
    return true;
}

// A plain `=` whose value is a constant or a string takes the value into its own number or text.
bool generic_assign_rule(ChainRewriter& c, Node* n, const OptimizerRoutines& r) {
    Node* p = n->prev;
    if (!is_plain(n) || !is_builtin(n, r.assign) || !absorbable(p) || !available(NK_ASSIGN5)) return false;
    if (p->kind != NK_PUSHINT && p->kind != NK_PUSHSTR) return false;
    become(n, NK_ASSIGN5);
    if (p->kind == NK_PUSHINT) n->number = p->number;
    else ChainRewriter::move_text(p, n);
    c.remove(p);
    return true;
}

bool is_save_mark(const Node* n, const OptimizerRoutines& r) {
    return n && (n->kind == NK_SAVESP2 || is_builtin(n, r.savesp) || is_builtin(n, r.savesp2));
}

// The node P takes over N's action as its prefix; returns P.
Node* merge_as_prefix(ChainRewriter& c, Node* n, Handler prefix, bool takes_target) {
    Node* p = n->prev;
    p->inner = p->handler;
    p->handler = prefix;
    if (takes_target) c.set_target(p, n->target);
    c.remove(n);
    return p;
}

// P's target must be free because the prefix may take N's jump target. Cache holders, procedure
// starts and save marks are excluded.
bool can_take_prefix(const Node* p, const OptimizerRoutines& r) {
    return absorbable(p) && !p->target && !keeps_cache_in_target(p, r) && p->kind != NK_STARTPROC &&
           p->kind != NK_STARTPROCUNDEF && !is_save_mark(p, r);
}

// FOR (v, start, end) with a constant start and a constant or variable
// end: the push of the variable and the start, the push of the end, FOR.
bool heads_counted_loop(const Node* n) {
    // This runs on a node that has just taken a save-mark prefix, so its own handler is in
    // `inner`.
    if (n->kind != NK_PUSHVARINT || n->inner != node_pushvarint) return false;
    const Node* end = n->next;
    if (!end || !is_plain(end) || !is_unreachable_by_jump(end)) return false;
    if (!(end->kind == NK_PUSHINT && end->handler == node_pushint) && !(end->kind == NK_PUSHVAR && end->handler == node_pushvar))
        return false;
    const Node* loop = end->next;
    return loop && loop->kind == NK_FOR && is_plain(loop) && loop->handler == node_for;
}

}  // namespace

// A single forward pass. Each node meets the rules in order and the first match wins. Rules mostly
// change N in place and remove its predecessors, so `resume->next` stays a live node.
void apply_node_rules(ChainRewriter& c, const OptimizerRoutines& r,
                      const std::function<void(const char*, long, long)>& progress, std::vector<Node*>& save_marks) {
    long index = 0;
    for (Node* n = c.app()->first_node; n;) {
        if (progress) progress(nullptr, ++index, 0);
        Node* resume = n;
        Arith a = arith_of(n, r);
        if (a != Arith::None) {
            arithmetic_rule(c, n, a);
        } else if (comparison_rule(c, n, r)) {
        } else if (n->kind == NK_ASSIGN2) {
            assign2_rule(c, n);
        } else if (generic_assign_rule(c, n, r)) {
        } else if (is_builtin(n, r.savesp) && is_plain(n) && !n->jump_target && n->next &&
                   is_builtin(n->next, r.savesp) && is_plain(n->next) && available(NK_SAVESP2)) {
            // N must not be a jump target. The second mark is removed and N becomes the double
            // mark.
            become(n, NK_SAVESP2);
            c.remove(n->next);
        } else if (n->kind == NK_CALL && n->handler == node_call && n->next && n->next->kind == NK_DROPFCTSTACK &&
                   is_plain(n->next) && is_unreachable_by_jump(n->next) && n->next->handler == node_dropfctstack) {
            // Only the call's handler changes. The drop node stays in the chain.
            n->handler = node_call_then_drop;
        } else if ((n->kind == NK_IF || n->kind == NK_WHILE || n->kind == NK_UNTIL) && can_take_prefix(n->prev, r)) {
            // The test moves into the previous node as a prefix that jumps to the test's target,
            // and the walk continues from that node.
            resume = merge_as_prefix(c, n, prefix_jump_if_false, true);
        } else if (is_builtin(n, r.dropstack) && is_plain(n) && can_take_prefix(n->prev, r) &&
                   !is_builtin(n->prev, r.dropstack)) {
            resume = merge_as_prefix(c, n, prefix_drop, false);
        } else if (profile_point_rule(c, n, r)) {
        } else {
            push_rule(c, n);
        }
        // No later rule removes a save mark (none absorbs one), so the
        // prefix sweep can visit just these.
        if (resume == n && is_save_mark(n, r)) save_marks.push_back(n);
        n = resume->next;
    }
}

// Every save mark (single or double) becomes the prefix of the node after it.
void merge_save_marks(ChainRewriter& c, const OptimizerRoutines& r, const std::vector<Node*>& save_marks) {
    // The marks are visited in chain order. A mark is merged only if it is still plain and no jump
    // lands on it, and the node after it must be able to take a prefix.
    for (Node* s : save_marks) {
        Node* following = s->next;
        if (is_plain(s) && !s->jump_target && following && is_plain(following) && !is_save_mark(following, r) &&
            !keeps_cache_in_target(following, r) && following->kind != NK_STARTPROC &&
            following->kind != NK_STARTPROCUNDEF) {
            bool twice = s->kind == NK_SAVESP2 || is_builtin(s, r.savesp2);
            following->inner = following->handler;
            following->handler = twice ? prefix_double_save_mark : prefix_save_mark;
            c.remove(s);
            // Only a single mark in front of a counted FOR head gets `node_counted_for`, which the
            // number pass then looks for.
            if (!twice && heads_counted_loop(following)) following->inner = node_counted_for;
        }
    }
}

}  // namespace zal
