// Control structures: IF chains, loops, REPEAT/UNTIL, BREAK, CONTINUE,
// CASE, TRY/EXCEPT/FINALLY, RETURN and the END of every block.
//
// One stack holds every open block, REPEAT and TRY included, so a keyword
// can only pair with the innermost block: a stray UNTIL or EXCEPT is
// reported rather than taking some other block. BREAK jumps are kept per
// loop, so a BREAK inside a CASE leaves the loop, not just the CASE.
#include <algorithm>
#include "compiler/node_builder_impl.h"
#include "registry/keyword_hashes.h"
#include "registry/registry.h"
#include "vm/node_chain.h"

namespace zal {

// Hands a block keyword to its handler and returns false for any other hash, so the caller can
// treat the token some other way; case labels are matched by their text before the switch because
// they carry no keyword hash.
bool NodeBuilder::structure(const Token* t, uint32_t hash) {
    // A colon followed by a digit, such as ":2", ends the value list of a CASE label.
    if (t->text[0] == ':' && t->length > 1 && t->text[1] >= '0' && t->text[1] <= '9') {
        case_label_end(t);
        return true;
    }
    switch (hash) {
    case H_IF: structure_if(t); return true;
    case HI_ELSEIF: structure_elseif(t); return true;
    case H_ELSE: structure_else(t); return true;
    case H_END: structure_end(t); return true;
    // The WHILE marker's restart is the tail node at the marker, which the END's back branch and
    // any CONTINUE target.
    case HI_STARTWHILE:
        open(OpenBlock::Loop, t);
        blocks_.back().restart = app_->code_buffer;
        return true;
    // FOR and FOREACH restart at their init node rather than at the tail before it.
    case HI_STARTFOR:
        open(OpenBlock::Loop, t);
        blocks_.back().restart = add(NK_INITFOR, t);
        return true;
    case HI_STARTFOREACH:
        open(OpenBlock::Loop, t);
        blocks_.back().restart = add(NK_INITFOREACH, t);
        return true;
    // The loop keyword follows its marker and condition; structure_loop attaches the loop node to
    // the block the marker opened.
    case H_WHILE: structure_loop(t, NK_WHILE); return true;
    case H_FOR: structure_loop(t, NK_FOR); return true;
    case H_FOREACH:
    case H_FOREACHREV: structure_loop(t, NK_FOREACH); return true;
    // REPEAT keeps the tail at its start in pending; UNTIL and CONTINUE both use it as their
    // target.
    case H_REPEAT:
        open(OpenBlock::Repeat, t);
        blocks_.back().pending = app_->code_buffer;
        return true;
    case H_UNTIL: structure_until(t); return true;
    case H_BREAK: structure_break(t); return true;
    case H_CONTINUE: structure_continue(t); return true;
    case H_CASE: structure_case(t); return true;
    case HI_STARTCASE: case_label_start(t); return true;
    case H_TRY: structure_try(t); return true;
    case H_EXCEPT: structure_except(t); return true;
    case H_FINALLY: structure_finally(t); return true;
    // Outside any procedure the RETURN names MAIN.
    case H_RETURN:
        add(NK_RETURN, t, proc_signature_.empty() ? "MAIN" : proc_signature_.c_str());
        return true;
    default:
        return false;
    }
}

void NodeBuilder::open(OpenBlock kind, const Token* at) {
    BlockEntry entry;
    entry.kind = kind;
    entry.opener = at;
    blocks_.push_back(std::move(entry));
}

// Only the top of the stack is examined, so a matching block lower down is never found; this is
// what turns a stray UNTIL or EXCEPT into an error.
BlockEntry* NodeBuilder::innermost(OpenBlock kind) {
    return !blocks_.empty() && blocks_.back().kind == kind ? &blocks_.back() : nullptr;
}

// The IF node stays pending until an ELSE or the closing END points its jump.
void NodeBuilder::structure_if(const Token* t) {
    Node* test = add(NK_IF, t);
    open(OpenBlock::IfChain, t);
    blocks_.back().pending = test;
}

void NodeBuilder::structure_elseif(const Token* t) {
    BlockEntry* chain = innermost(OpenBlock::IfChain);
    Node* test = add(NK_IF, t);
    // With no IF chain on top, a chain is opened here so that a later ELSE and END still find one.
    if (!chain) {   // ELSE already reported it
        open(OpenBlock::IfChain, t);
        chain = &blocks_.back();
    }
    chain->pending = test;
}

void NodeBuilder::structure_else(const Token* t) {
    BlockEntry* chain = innermost(OpenBlock::IfChain);
    if (!chain) {
        // The message quotes the opener of whatever block is innermost, or nothing when the stack
        // is empty.
        std::string open_block = blocks_.empty() ? std::string() : token_shown_text(blocks_.back().opener);
        error("ELSE statement found without an IF statement '" + open_block + "'", t);
        return;
    }
    // The failed test jumps to the ELSE node, and the ELSE node's own jump past the else part is
    // kept as an exit until END.
    Node* branch = add(NK_ELSE, t);
    if (chain->pending) {
        chain->pending->target = branch;
        branch->jump_target = 1;
    }
    chain->pending = nullptr;
    chain->exits.push_back(branch);
}

void NodeBuilder::structure_loop(const Token* t, uint32_t kind) {
    BlockEntry* loop = innermost(OpenBlock::Loop);
    // A marker's block that already has its loop node cannot take a second one, so a new loop is
    // opened whose restart is the current tail.
    if (!loop || loop->loop_node) {   // a loop keyword without its start marker
        open(OpenBlock::Loop, t);
        loop = &blocks_.back();
        loop->restart = app_->code_buffer;
    }
    loop->opener = t;
    // For FOREACHREV the direction 1 goes in the node's number; FOREACH gets 0.
    double direction = t->hash == H_FOREACHREV ? 1 : 0;
    loop->loop_node = add(kind, t, nullptr, kind == NK_FOREACH ? direction : 0);
}

void NodeBuilder::structure_until(const Token* t) {
    BlockEntry* repeat = innermost(OpenBlock::Repeat);
    if (!repeat) {
        error("UNTIL found without a REPEAT statement", t);
        return;
    }
    // The UNTIL node jumps back to the REPEAT start. Every BREAK of the REPEAT is pointed at the
    // UNTIL node.
    Node* until = add(NK_UNTIL, t, nullptr, 0, repeat->pending);
    for (Node* exit : repeat->exits) {
        exit->target = until;
        until->jump_target = 1;
    }
    blocks_.pop_back();
}

// Protected blocks that a jump out of the block at depth leaves: each gets
// its EXCEPT node first, so the machine's TRY stack stays balanced.
void NodeBuilder::leave_protected_blocks(size_t depth) {
    // Walks from the top of the stack down to just above the loop; for example, with four entries
    // and the loop at index 1, it visits indexes 3 and 2. A handler that has seen FINALLY already
    // has its EXCEPT, so it is skipped.
    for (size_t i = blocks_.size(); i-- > depth + 1;) {
        const BlockEntry& b = blocks_[i];
        if (b.kind == OpenBlock::Try || (b.kind == OpenBlock::Handler && !b.finally_seen)) add(NK_EXCEPT, b.opener);
    }
}

static bool is_loop(OpenBlock kind) { return kind == OpenBlock::Loop || kind == OpenBlock::Repeat; }

void NodeBuilder::structure_break(const Token* t) {
    // The search stops at a procedure block, so a BREAK can never leave the procedure it is in;
    // depth ends one past the loop's index.
    size_t depth = blocks_.size();
    while (depth > 0 && !is_loop(blocks_[depth - 1].kind) && blocks_[depth - 1].kind != OpenBlock::Proc) --depth;
    if (depth == 0 || blocks_[depth - 1].kind == OpenBlock::Proc) {
        error("BREAK statement found outside a loop", t);
        return;
    }
    leave_protected_blocks(depth - 1);
    BlockEntry& loop = blocks_[depth - 1];
    // Before the exit branch, a FOREACH BREAK first adds a BREAK node that refers to the loop
    // node.
    if (loop.loop_node && loop.loop_node->kind == NK_FOREACH) add(NK_BREAK, t, nullptr, 0, loop.loop_node);
    loop.exits.push_back(add(NK_BRANCH, t));
}

void NodeBuilder::structure_continue(const Token* t) {
    size_t depth = blocks_.size();
    while (depth > 0 && !is_loop(blocks_[depth - 1].kind) && blocks_[depth - 1].kind != OpenBlock::Proc) --depth;
    if (depth == 0 || blocks_[depth - 1].kind == OpenBlock::Proc) {
        error("CONTINUE statement found outside a loop", t);
        return;
    }
    leave_protected_blocks(depth - 1);
    BlockEntry& loop = blocks_[depth - 1];
    // CONTINUE in a REPEAT goes to the REPEAT start; in other loops it goes to the restart node.
    add(NK_BRANCH, t, nullptr, 0, loop.kind == OpenBlock::Repeat ? loop.pending : loop.restart);
}

void NodeBuilder::structure_case(const Token* t) {
    // The register is the current stack depth, capped at kMaxCaseRegisters - 1, so a CASE nested
    // two blocks deep uses register 2.
    int register_index = std::min<int>(static_cast<int>(blocks_.size()), kMaxCaseRegisters - 1);
    add(NK_PULLCASE, t, nullptr, register_index);
    open(OpenBlock::Case, t);
    blocks_.back().case_register = register_index;
}

void NodeBuilder::case_label_start(const Token* t) {
    BlockEntry* block = innermost(OpenBlock::Case);
    if (!block) {
        error("Syntax error", t);
        return;
    }
    // From the second label on, a branch ends the previous label's body as an exit, and the
    // previous label's failed test is pointed at that branch.
    if (block->case_label_open) {
        Node* exit = add(NK_BRANCH, t);
        block->exits.push_back(exit);
        if (block->pending) {
            block->pending->target = exit;
            exit->jump_target = 1;
        }
        block->pending = nullptr;
    }
    block->case_label_open = true;
}

void NodeBuilder::case_label_end(const Token* t) {
    BlockEntry* block = innermost(OpenBlock::Case);
    if (!block) {
        error("Syntax error", t);
        return;
    }
    const Token* value = t->prev;
    // A DEFAULT label adds no test, so pending stays null and its body has no test in front of it.
    bool is_default = value && value->hash == H_DEFAULT && value->prev && value->prev->hash == HI_STARTCASE;
    if (is_default) return;
    // The digits after the colon become the PUSHCASE node's aux; ":3" gives 3.
    long count = std::strtol(t->text + 1, nullptr, 10);
    Node* test = add(NK_PUSHCASE, t, nullptr, block->case_register);
    if (test) test->aux = count;
    block->pending = test;
}

void NodeBuilder::structure_try(const Token* t) {
    Node* node = add(NK_TRY, t);
    open(OpenBlock::Try, t);
    blocks_.back().pending = node;
}

void NodeBuilder::structure_except(const Token* t) {
    BlockEntry* block = innermost(OpenBlock::Try);
    if (!block) {
        error("EXCEPT found without a TRY statement", t);
        return;
    }
    // The TRY node's target becomes this branch, which skips the handler on the normal path;
    // FINALLY or END later points it at the tail.
    Node* skip = add(NK_BRANCH, t);
    if (block->pending) {
        block->pending->target = skip;
        skip->jump_target = 1;
    }
    block->kind = OpenBlock::Handler;
    block->handler_branch = skip;
}

void NodeBuilder::structure_finally(const Token* t) {
    BlockEntry* block = innermost(OpenBlock::Handler);
    if (!block || block->finally_seen) return;   // FINALLY outside a handler is ignored
    // The skip branch is pointed at the tail before the EXCEPT node is added, and a second FINALLY
    // is ignored because finally_seen is set.
    point_at_tail(block->handler_branch);
    add(NK_EXCEPT, t);
    block->finally_seen = true;
}

void NodeBuilder::structure_end(const Token* t) {
    if (blocks_.empty()) {
        error("END statement not linked with any statement", t);
        return;
    }
    close_block(t);
}

void NodeBuilder::close_block(const Token* t) {
    // The block is popped before its nodes are added, so those nodes belong to the enclosing
    // level.
    BlockEntry block = std::move(blocks_.back());
    blocks_.pop_back();
    switch (block.kind) {
    case OpenBlock::IfChain:
    case OpenBlock::Case:
        // The pending test and every exit point at the tail, the last node of the IF chain or
        // CASE.
        point_at_tail(block.pending);
        for (Node* exit : block.exits) point_at_tail(exit);
        return;
    case OpenBlock::Loop: {
        // The loop node's exit and every BREAK target the back branch, which returns to the
        // restart node.
        Node* back = add(NK_BRANCH, t, nullptr, 0, block.restart);
        if (block.loop_node) {
            block.loop_node->target = back;
            back->jump_target = 1;
        }
        for (Node* exit : block.exits) {
            exit->target = back;
            back->jump_target = 1;
        }
        return;
    }
    case OpenBlock::Handler:
        if (!block.finally_seen) {
            point_at_tail(block.handler_branch);
            add(NK_EXCEPT, t);
        }
        return;
    case OpenBlock::Repeat:
    // A REPEAT or unhandled TRY closed by END is an error at its opener; the entry has already
    // been popped.
    case OpenBlock::Try:
        error("A REPEAT, FOREACH or a FOR statement has not been closed with an UNTIL statement!", block.opener);
        return;
    case OpenBlock::Proc:
        add(NK_ENDPROC, t, proc_signature_.c_str());
        // Clearing the signature makes a later RETURN outside procedures name MAIN.
        proc_signature_.clear();
        return;
    }
}

void NodeBuilder::report_open_blocks() {
    if (blocks_.empty()) return;
    // Finds the outermost open block of the given kinds, so each category is reported at most
    // once. The missing-END message is always added, at the innermost opener.
    auto first_of = [&](std::initializer_list<OpenBlock> kinds) -> const BlockEntry* {
        for (const BlockEntry& b : blocks_)
            for (OpenBlock k : kinds)
                if (b.kind == k) return &b;
        return nullptr;
    };
    if (const BlockEntry* b = first_of({OpenBlock::IfChain}))
        error("An IF statement has not been closed with an END statement", b->opener);
    if (const BlockEntry* b = first_of({OpenBlock::Repeat, OpenBlock::Try}))
        error("A REPEAT, FOREACH or a FOR statement has not been closed with an UNTIL statement!", b->opener);
    if (const BlockEntry* b = first_of({OpenBlock::Loop, OpenBlock::Handler}))
        error("A WHILE statement has not been closed with an END statement!", b->opener);
    error("An END statement is missing", blocks_.back().opener);
}

}  // namespace zal
