/*
 * Builds a token in the compile heap, with its text copied and hashed, and links it into the
 * doubly linked list right after the list's current token, or at the front when there is none. The
 * new token then becomes current, so successive calls append in order.
 */
#include "compiler/token.h"
#include "registry/registry.h"

namespace zal {

Token* add_token(CompileHeap& heap, TokenList& list, std::string_view text, const char* file, int line,
                 int column) {
    Token* t = static_cast<Token*>(heap.alloc(sizeof(Token)));
    t->text = heap.copy_text(text.data(), text.size());
    t->length = static_cast<uint32_t>(text.size());
    t->hash = name_hash(text);
    t->file = file;
    t->line = line;
    t->column = column;
    Token* after = list.current;
    if (!after) {
        t->next = list.first;
        if (list.first) list.first->prev = t;
        list.first = t;
    } else {
        t->prev = after;
        t->next = after->next;
        if (after->next) after->next->prev = t;
        after->next = t;
    }
    // The tail pointer moves only when nothing follows the new token.
    if (!t->next) list.last = t;
    list.current = t;
    ++list.count;
    return t;
}

}  // namespace zal
