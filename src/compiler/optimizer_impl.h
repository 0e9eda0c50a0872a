// Internal to the optimizer: the chain being rewritten and the routines of
// the built-ins its rules recognise.
//
// A removed node that is a jump target forwards its jumps to its
// predecessor. Rather than finding the jumps at once (a walk of the chain,
// or an index of every jump), the rewriter records the forwarding and one
// sweep at the end moves every jump to a live node. No node is made while
// the optimizer runs, so a removed node's address is not reused meanwhile.
#pragma once
#include <functional>
#include <unordered_map>
#include <vector>
#include "vm/machine.h"

namespace zal {

struct OptimizerRoutines {
    Handler add = nullptr, sub = nullptr, mul = nullptr, div = nullptr;
    Handler eq = nullptr, ne = nullptr, lt = nullptr, gt = nullptr, le = nullptr, ge = nullptr;
    Handler assign = nullptr, savesp = nullptr, savesp2 = nullptr, dropstack = nullptr;
    // Built-ins whose node keeps a procedure cache in its target field.
    Handler call = nullptr, getproc = nullptr, getprocex = nullptr;
    Handler profile = nullptr;

    static OptimizerRoutines lookup();
};

class ChainRewriter {
public:
    explicit ChainRewriter(App* app) : app_(app) {}

    // Removes a node; jumps to it continue after its predecessor instead.
    void remove(Node* node);
    void set_target(Node* node, Node* target);
    // Points every jump at a live node; call once the rules are done.
    void settle_jumps();
    // Gives the text of one node to another (no copy, nothing freed).
    static void move_text(Node* from, Node* to);
    // Fused first operand: from's text becomes an address in to's number.
    static void move_text_to_number(Node* from, Node* to);
    // An 8-byte block holding the number, kept at to's text.
    void number_block_text(Node* to, double number);

    App* app() const { return app_; }

private:
    Node* live(Node* target) const;

    App* app_;
    std::unordered_map<Node*, Node*> forwarded_;   // removed jump target -> its predecessor
};

inline bool is_plain(const Node* n) { return n && !n->inner; }   // no prefix action
bool is_unreachable_by_jump(const Node* n);
bool keeps_cache_in_target(const Node* n, const OptimizerRoutines& r);
bool is_builtin(const Node* n, Handler h);

// One pass of the node rules; collects the save marks left in the chain,
// in chain order, for the prefix sweep that runs after it.
void apply_node_rules(ChainRewriter& chain, const OptimizerRoutines& r,
                      const std::function<void(const char*, long, long)>& progress, std::vector<Node*>& save_marks);
void merge_save_marks(ChainRewriter& chain, const OptimizerRoutines& r, const std::vector<Node*>& save_marks);
// Number statements and jumps back to counted loops; runs last, on settled jumps.
void fuse_number_statements(App* app);

}  // namespace zal
