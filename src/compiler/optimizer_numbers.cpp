// The last optimizer pass: statements of number arithmetic, the jumps
// back to counted loops and the heads of FOREACH over a list get routines
// that run them in one step when their operands allow it (see
// vm/number_statement.h and node_list_foreach). Kinds, texts and
// places in the chain stay, so listings and jumps see the same nodes.
#include "compiler/optimizer_impl.h"
#include "vm/node_handlers.h"
#include "vm/number_statement.h"

namespace zal {

namespace {

bool heads_counted_loop(const Node* n) {
    return n && n->handler == prefix_save_mark && n->inner == node_counted_for;
}

// FOREACH (l): the push of the list variable, under its save mark, and the loop node.
bool heads_list_loop(const Node* n) {
    const Node* loop = n->next;
    return n->kind == NK_PUSHVAR && n->handler == prefix_save_mark && n->inner == node_pushvar && loop &&
           loop->kind == NK_FOREACH && is_plain(loop) && is_unreachable_by_jump(loop) && loop->handler == node_foreach_step;
}

}  // namespace

void fuse_number_statements(App* app) {
    for (Node* n = app->first_node; n; n = n->next) {
        if (heads_list_loop(n)) {
            n->inner = node_list_foreach;
            continue;
        }
        if (n->kind == NK_BRANCH && is_plain(n) && n->handler == node_branch && n->target &&
            heads_counted_loop(n->target->next)) {
            n->handler = node_branch_to_counted_loop;
            continue;
        }
        if (n->kind == NK_BRANCH && is_plain(n) && n->handler == node_branch && n->target && n->target->next &&
            n->target->next->handler == prefix_save_mark && n->target->next->inner == node_list_foreach) {
            n->handler = node_branch_to_list_loop;
            continue;
        }
        if (Node* end = make_number_statement(app, n)) n = end;
    }
    // Loops whose bodies became number statements only.
    for (Node* n = app->first_node; n; n = n->next)
        if (n->handler == node_branch_to_counted_loop) make_counted_number_loop(app, n);
        else if (n->kind == NK_BRANCH && is_plain(n) && n->handler == node_branch && !make_counted_loop_by_end(app, n))
            make_number_while_loop(app, n);
}

}  // namespace zal
