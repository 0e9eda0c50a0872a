// The optimizer driver and the chain rewriting helpers.
#include <cstring>
#include <functional>
#include "compiler/optimizer.h"
#include "compiler/optimizer_impl.h"
#include "vm/number_function.h"
#include "compiler/source_files.h"
#include "registry/registry.h"
#include "platform/arena.h"
#include "vm/node_chain.h"

namespace zal {

// Returns null when the name is not registered; `is_builtin` is false for a null handler, so any
// rule that needs a missing built-in never matches.
static Handler handler_of(const char* name) {
    int index = registry_lookup_name(name);
    return index == kRegistryNotFound ? nullptr : registry_entry(index).handler;
}

// Each routine is looked up by its registry name once per optimizer run, and the rules compare
// nodes against these handlers.
OptimizerRoutines OptimizerRoutines::lookup() {
    OptimizerRoutines r;
    r.add = handler_of("+");
    r.sub = handler_of("-");
    r.mul = handler_of("*");
    r.div = handler_of("/");
    r.eq = handler_of("==");
    r.ne = handler_of("<>");
    r.lt = handler_of("<");
    r.gt = handler_of(">");
    r.le = handler_of("<=");
    r.ge = handler_of(">=");
    r.assign = handler_of("=");
    r.savesp = handler_of("__SAVESP");
    r.savesp2 = handler_of("__SAVESP2");
    r.dropstack = handler_of("DROPSTACK");
    r.call = handler_of("CALL");
    r.getproc = handler_of("GETPROC");
    r.getprocex = handler_of("GETPROCEX");
    r.profile = handler_of("__PROFILE");
    return r;
}

void optimize_nodes(App* app, const char* file_name, bool embedded,
                    const std::function<void(const char*, long, long)>& progress) {
    // A null app or an empty chain leaves nothing to rewrite.
    if (!app || !app->first_node) return;
    // Only the name part of the file is shown. Embedded builds get no title, but
    // `apply_node_rules` still reports a running node count with null text.
    if (progress && !embedded) {
        std::string shown = "Optimizing (" + (file_name ? name_part(file_name) : std::string()) + ")...";
        progress(shown.c_str(), 0, 0);
    }
    // The order matters. The node rules collect the save marks that `merge_save_marks` consumes.
    // `settle_jumps` must follow every removal, because `fuse_number_statements` reads jump
    // targets as final.
    OptimizerRoutines routines = OptimizerRoutines::lookup();
    ChainRewriter chain(app);
    std::vector<Node*> save_marks;
    apply_node_rules(chain, routines, progress, save_marks);
    merge_save_marks(chain, routines, save_marks);
    chain.settle_jumps();
    fuse_number_statements(app);
    // Procedures whose chain is now final may be lowered once they are called.
    for (Node* n = app->first_node; n; n = n->next)
        if (n->kind == NK_STARTPROC && n->number_state == NS_NONE) n->number_state = NS_CANDIDATE;
}

// Follows the forwarding chain, because a predecessor that took over a removed target may itself
// be removed later. If A was forwarded to B and B to C, `live(A)` is C. A target that was never
// forwarded comes back unchanged.
Node* ChainRewriter::live(Node* target) const {
    if (forwarded_.empty()) return target;
    for (auto found = forwarded_.find(target); found != forwarded_.end(); found = forwarded_.find(target))
        target = found->second;
    return target;
}

// Marking the live target keeps later rules from absorbing it into a neighbour.
void ChainRewriter::set_target(Node* node, Node* target) {
    target = live(target);
    node->target = target;
    if (target) target->jump_target = 1;
}

// Only jump targets are recorded. Their predecessor becomes a jump target in turn, so it is no
// longer absorbable. A removed first node records null.
void ChainRewriter::remove(Node* node) {
    if (node->jump_target) {
        Node* before = live(node->prev);
        forwarded_[node] = before;
        if (before) before->jump_target = 1;
    }
    delete_node(app_, node, false);
}

// Each target is rewritten through `live` and the map is then cleared, so removals after this call
// would lose their forwarding.
void ChainRewriter::settle_jumps() {
    if (forwarded_.empty()) return;
    for (Node* n = app_->first_node; n; n = n->next)
        if (n->target) n->target = live(n->target);
    forwarded_.clear();
}

// A node that already has text keeps it, and `from` then keeps its own text too. Otherwise `from`
// stops referring to the text it handed over.
void ChainRewriter::move_text(Node* from, Node* to) {
    if (to->text) return;
    to->text = from->text;
    to->text_hash = from->text_hash;
    to->cached_var = from->cached_var;
    to->cached_scope = from->cached_scope;
    from->text = nullptr;
}

// The text's address goes into the number field, or 0 when there is no text. The hash and caches
// go to the second slots, because `to`'s own text stays.
void ChainRewriter::move_text_to_number(Node* from, Node* to) {
    to->number = from->text ? arena::address_of(from->text) : 0;
    to->text2_hash = from->text_hash;
    to->cached_var2 = from->cached_var;
    to->cached_scope2 = from->cached_scope;
    from->text = nullptr;
}

// Allocates 16 bytes: the 8-byte double followed by zeros. `code_size` grows by `strlen` up to the
// first zero byte, so a number whose first byte is zero adds nothing. If allocation fails, `to` is
// left unchanged.
void ChainRewriter::number_block_text(Node* to, double number) {
    // Zero bytes after the number end the block for those who measure the
    // node text as a string.
    auto* block = static_cast<char*>(arena::alloc(app_->heap, sizeof(double) + 8));
    if (!block) return;
    std::memset(block, 0, sizeof(double) + 8);
    std::memcpy(block, &number, sizeof number);
    to->text = block;
    to->text_hash = 0;
    app_->code_size += static_cast<uint32_t>(std::strlen(block));
}


// A null node counts as reachable, so rules given a missing neighbour never absorb it.
bool is_unreachable_by_jump(const Node* n) { return n && !n->jump_target; }

// A node merged as a prefix keeps its original handler in `inner`, so the built-in is looked for
// there first.
bool is_builtin(const Node* n, Handler h) {
    if (!n || !h || n->kind != NK_INTERNALCALL) return false;
    return (n->inner ? n->inner : n->handler) == h;
}

// These nodes hold a procedure cache in `target`, so they must never be given a jump target or
// take a prefix that carries one.
bool keeps_cache_in_target(const Node* n, const OptimizerRoutines& r) {
    if (n->kind == NK_OBJRUN || n->kind == NK_CALL || n->kind == NK_SELFCALL || n->kind == NK_PUSHPROCADDR) return true;
    return is_builtin(n, r.call) || is_builtin(n, r.getproc) || is_builtin(n, r.getprocex);
}

}  // namespace zal
