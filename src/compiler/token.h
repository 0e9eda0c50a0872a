// The token record of the compiler's intermediate form and the doubly
// linked token list. The preprocessor makes the source token list; the
// processing pass makes the postfix token list; compiled files store it.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string_view>
#include "compiler/compile_heap.h"

namespace zal {

struct Token {
    char* text;          // zero-terminated copy in the compile heap
    uint32_t length;     // bytes of text (a string literal may hold a zero byte)
    uint32_t hash;       // name hash of text as stored
    const char* file;    // interned source file name, or null
    int line;            // 1-based
    int column;          // 1-based
    Token* next;
    Token* prev;

    std::string_view view() const { return {text, length}; }
};

struct TokenList {
    Token* first = nullptr;
    Token* last = nullptr;
    Token* current = nullptr;   // new tokens go right after it
    size_t count = 0;
};

// Inserts a token right after list.current (at the front when the list is
// empty or current is null) and makes it current.
Token* add_token(CompileHeap& heap, TokenList& list, std::string_view text, const char* file, int line,
                 int column);

inline bool token_is(const Token* t, std::string_view text) { return t && t->view() == text; }

// "&name": the address of a procedure or (ending in $ or %) a variable.
// "&=" is the compound assignment operator, not the address of "=".
inline bool is_address_text(const char* text) { return text[0] == '&' && text[1] != '\0' && !(text[1] == '=' && text[2] == '\0'); }

}  // namespace zal
