// Instruction nodes of an application's chain.
#include <cstring>
#include "platform/arena.h"
#include "vm/node_chain.h"
#include "vm/number_statement.h"
#include "vm/vm_hooks.h"

namespace zal {

uint32_t g_node_namespace = 0;

static uint32_t text_hash_of(const char* text) {
    return name_hash(text, std::strlen(text));
}

// The node comes from the app heap. code_size grows by sizeof(Node) plus the text length, which
// are the amounts delete_node subtracts again.
Node* create_node(App* app, Handler handler, const char* text, double number, Node* target,
                  uint32_t kind, uint32_t source_file, uint32_t line, uint32_t column) {
    auto* n = static_cast<Node*>(arena::alloc(app->heap, sizeof(Node)));
    if (!n) return nullptr;
    n->handler = handler;
    n->number = number;
    n->kind = kind;
    n->source_file = source_file;
    n->line = line;
    n->column = column;
    n->ns = g_node_namespace;
    n->target = target;
    // A predecessor that takes over jumps in delete_node gets the same flag.
    if (target) target->jump_target = 1;
    if (text) {
        n->text = arena::strdup(app->heap, text);
        n->text_hash = text_hash_of(text);
        app->code_size += static_cast<uint32_t>(std::strlen(text));
    }
    app->code_size += sizeof(Node);
    // code_buffer is the tail. On an empty chain the node also becomes first_node.
    n->prev = app->code_buffer;
    if (app->code_buffer) app->code_buffer->next = n; else app->first_node = n;
    app->code_buffer = n;
    return n;
}

// The number field of these fused kinds holds the address of a separate block, which delete_node
// frees with the node.
static bool number_addresses_block(uint32_t kind) {
    switch (kind) {
    case NK_PUSHSTRSTR: case NK_PUSHVARSTR: case NK_PUSHNGVARSTR:
    case NK_PUSHVARVAR: case NK_NGPUSHVARVAR: case NK_PARMSPUSHVARVAR:
        return true;
    default:
        return false;
    }
}

Node* delete_node(App* app, Node* node, bool retarget) {
    Node* prev = node->prev;
    // Keeps first_node and the tail code_buffer right when the node sits at either end of the
    // chain.
    if (prev) prev->next = node->next; else app->first_node = node->next;
    if (node->next) node->next->prev = prev; else app->code_buffer = prev;
    if (retarget) {
        // Scans the whole chain on each deletion. With no predecessor, the jumps get a null
        // target.
        for (Node* n = app->first_node; n; n = n->next)
            if (n->target == node) {
                n->target = prev;
                if (prev) prev->jump_target = 1;
            }
    }
    // Drops loop states one at a time through the hook. The loop stops if a call leaves the list
    // head unchanged, so a hook that removes nothing cannot spin forever.
    if (node->kind == NK_FOREACH)
        while (node->loop_states) {
            LoopState* before = node->loop_states;
            g_vm_hooks.foreach_drop_state(node);
            if (node->loop_states == before) break;
        }
    if (node->text) {
        // PUSHINTINT and PUSHINTCASE keep an 8-byte number block there, not a text.
        bool number_block = node->kind == NK_PUSHINTINT || node->kind == NK_PUSHINTCASE;
        // Only a real text's length comes off code_size; a number block is freed without being
        // measured.
        if (!number_block) app->code_size -= static_cast<uint32_t>(std::strlen(node->text));
        arena::free(node->text);
    }
    if (number_addresses_block(node->kind)) arena::free(arena::pointer_from(node->number));
    // These routines keep an allocated block in aux (for a number statement, its steps program),
    // freed together with the node.
    if (node->handler == node_number_statement || node->inner == node_number_statement ||
        node->handler == node_counted_number_loop_by_end || node->handler == node_number_while_loop ||
        node->handler == node_counted_number_loop)
        arena::free(reinterpret_cast<void*>(node->aux));
    app->code_size -= sizeof(Node);
    arena::free(node);
    return prev;
}

}  // namespace zal
