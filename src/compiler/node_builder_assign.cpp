// Fusions of assignment targets with their operators: "=" into =2, the
// compound operators into +=2 ... &=2, increments into ++2/--2/++4/--4,
// and indexing of a compound target into OFFSET2/OFFSET2_1.
//
// A target push (0xFB or 0xF9 token) is remembered until the operator that
// consumes it. The operator follows the target's value expression, so the
// push is absorbed only while nothing else can have taken it: an indexing,
// field or address operator met in between taints every remembered target,
// and a tainted target keeps its generic form.
#include "compiler/node_builder_impl.h"
#include "registry/registry.h"
#include "vm/node_chain.h"

namespace zal {

void NodeBuilder::remember_target(Node* push, const Token* t, bool reference) {
    if (push) targets_.push_back({push, t, reference, false});
}

void NodeBuilder::taint_targets() {
    for (PendingTarget& p : targets_) p.tainted = true;
}

namespace {

struct FusedOperator {
    uint32_t hash;
    uint32_t kind;
};

constexpr FusedOperator kCompound[] = {
    {hash_of("+="), NK_ADDEQ2}, {hash_of("-="), NK_SUBEQ2}, {hash_of("*="), NK_MULEQ2}, {hash_of("|="), NK_OREQ2},
    {hash_of("&="), NK_ANDEQ2}, {hash_of("^="), NK_XOREQ2},
    {hash_of("/="), 0},   // no fused form
    {hash_of("++"), NK_INC2}, {hash_of("--"), NK_DEC2}, {hash_of("++2"), NK_INC4}, {hash_of("--2"), NK_DEC4},
};

bool is_simple_operand(const Token* t) {
    if (t->length == 0) return false;
    char c = t->text[0];
    if (c == '"' || (c >= '0' && c <= '9')) return true;
    if ((c == '-' || c == '.') && t->length > 1 && t->text[1] >= '0' && t->text[1] <= '9') return true;
    char last = t->text[t->length - 1];
    return t->length > 1 && (last == '$' || last == '%') && static_cast<uint8_t>(c) < 0x80 && c != '&';
}

bool is_binary_operator(const Token* t) {
    static const char* const operators[] = {"+", "-", "*", "/", "%", "|", "^", "&", "<", "<=", "==", "<>", ">=", ">",
                                            "<<", ">>", "AND", "OR", "XOR", "MOD", "DIV", "ASL", "ASR", "SHL", "SHR"};
    for (const char* op : operators)
        if (t->view() == op) return true;
    return false;
}

}  // namespace

// Values left by the tokens strictly between from and to when they are
// only literals, plain variables and binary operators; -1 otherwise.
int NodeBuilder::simple_values_between(const Token* from, const Token* to) const {
    int values = 0;
    for (const Token* t = from->next; t && t != to; t = t->next) {
        if (is_simple_operand(t)) ++values;
        else if (is_binary_operator(t) && values >= 2) --values;
        else return -1;
    }
    return values;
}

bool NodeBuilder::assignment(const Token* t, uint32_t hash) {
    if (hash == kHashAssign) {
        if (targets_.empty() || !targets_.back().reference) return false;
        PendingTarget target = targets_.back();
        targets_.pop_back();
        if (target.tainted || !target.node || target.node->kind != NK_NGPUSHVAR) return false;
        std::string name = target.node->text ? target.node->text : "";
        remove(target.node);
        add(NK_ASSIGN2, t, name.c_str());
        return true;
    }
    for (const FusedOperator& op : kCompound) {
        if (hash != op.hash) continue;
        if (targets_.empty() || targets_.back().reference) return false;
        PendingTarget target = targets_.back();
        targets_.pop_back();
        if (!op.kind || target.tainted || !target.node || target.node->kind != NK_PUSHVAR) return false;
        std::string name = target.node->text ? target.node->text : "";
        remove(target.node);
        add(op.kind, t, name.c_str());
        return true;
    }
    return false;
}

// "__OFFSET1" / "__OFFSET" applied to the remembered value push of a
// compound target: the push and the operator become one OFFSET2_1 / OFFSET2
// node naming the variable.
bool NodeBuilder::offset(const Token* t, uint32_t hash) {
    bool single = hash == HI_OFFSET1;
    if (!single && hash != HI_OFFSET) return false;
    bool fused = false;
    if (!targets_.empty() && !targets_.back().reference && !targets_.back().tainted && targets_.back().node &&
        targets_.back().node->kind == NK_PUSHVAR) {
        PendingTarget& target = targets_.back();
        const Token* after = target.token->next;
        bool belongs = single ? simple_values_between(target.token, t) == 1
                              : (after && after->hash == HI_SAVESP && simple_values_between(after, t) >= 1);
        if (belongs) {
            std::string name = target.node->text ? target.node->text : "";
            remove(target.node);
            target.node = nullptr;
            add(single ? NK_OFFSET2_1 : NK_OFFSET2, t, name.c_str());
            fused = true;
        }
    }
    taint_targets();
    if (fused) return true;
    int index = registry_lookup(hash);
    if (index == kRegistryNotFound) {
        error("Syntax error", t);
        return true;
    }
    add_builtin(index, t);
    return true;
}

}  // namespace zal
