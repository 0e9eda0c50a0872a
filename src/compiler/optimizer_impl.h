// Internal to the optimizer: the chain being rewritten, the routines of the
// built-ins its rules recognise, and an index of jumps by target so that a
// removed node's jumps move to its predecessor without a walk of the chain.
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

    static OptimizerRoutines lookup();
};

class ChainRewriter {
public:
    explicit ChainRewriter(App* app);

    // Removes a node; jumps to it continue after its predecessor instead.
    void remove(Node* node);
    void set_target(Node* node, Node* target);
    // Gives the text of one node to another (no copy, nothing freed).
    static void move_text(Node* from, Node* to);
    // Fused first operand: from's text becomes an address in to's number.
    static void move_text_to_number(Node* from, Node* to);
    // An 8-byte block holding the number, kept at to's text.
    void number_block_text(Node* to, double number);

    App* app() const { return app_; }

private:
    App* app_;
    std::unordered_map<Node*, std::vector<Node*>> jumps_to_;
};

bool is_plain(const Node* n);            // no prefix action
bool is_unreachable_by_jump(const Node* n);
bool keeps_cache_in_target(const Node* n, const OptimizerRoutines& r);
bool is_builtin(const Node* n, Handler h);

// One pass of the node rules; the prefix sweeps run after it.
void apply_node_rules(ChainRewriter& chain, const OptimizerRoutines& r,
                      const std::function<void(const char*, long, long)>& progress);
void merge_save_marks(ChainRewriter& chain, const OptimizerRoutines& r);

}  // namespace zal
