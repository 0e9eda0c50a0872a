// The linker: removes procedures that nothing calls (in one or more
// passes) and puts the declarations of every native function the program
// uses in front of the postfix token list, so that a compiled file carries
// them.
#pragma once
#include <functional>
#include "compiler/compile_heap.h"
#include "compiler/token.h"

namespace zal {

struct LinkOptions {
    int link_level = 1;        // passes: 0 removes nothing, 1, 999 ("multi")
    bool debug = false;        // position markers follow each END
    std::function<void(const char*, long, long)> progress;
};

// Rewrites the list in place; new tokens come from heap.
void link_program(CompileHeap& heap, TokenList& tokens, const char* file_name, const LinkOptions& options);

// Third flag character of a definition or FORWARD declaration written with
// FORCELINK: the linker keeps that procedure.
constexpr uint8_t kForceLinkFlag = 0xA2;

}  // namespace zal
