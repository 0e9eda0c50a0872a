// The start-up registration table: one row per registration, grouped in
// families, in registration order. The order fixes the registry indexes
// that compiled files store, so rows are only ever appended at the end of
// the last family, never inserted or reordered.
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>

namespace zal {

enum BuiltinKind : uint8_t {
    BK_KEYWORD,       // handled by the compiler, no handler
    BK_DECLARATION,   // keyword with a handler (LOCAL, GLOBAL, ...)
    BK_OPERATOR,      // handler, no counts: the compiler decides the operands
    BK_FIXED,         // handler, argument count and results
    BK_VARIABLE,      // handler, any number of arguments after a stack mark
};

struct BuiltinRow {
    const char* name;
    BuiltinKind kind;
    uint8_t arg_count;
    uint8_t results;
    uint8_t variable_args;
    uint8_t stack_mark;
};

struct BuiltinFamily {
    const char* title;
    std::span<const BuiltinRow> rows;
};

// The families of each table file, in registration order.
std::span<const BuiltinFamily> core_builtin_families();      // language, values, text
std::span<const BuiltinFamily> system_builtin_families();    // system, files, windows
std::span<const BuiltinFamily> game_builtin_families();      // game engine and sound
std::span<const BuiltinFamily> service_builtin_families();   // COM, regex, device, packages

// Every family, in registration order.
std::span<const BuiltinFamily> builtin_families();

}  // namespace zal
