// The inline assembler: turns the token list of an assembly source (the
// scanner in assembler mode) into ARM words in a code block, with the
// literal pool behind the code. Everything outside the assembler that
// an assembly needs (variable addresses, runtime service addresses, kept
// texts, the listing) comes through AsmEnvironment, so tests can drive it
// without a running program.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "compiler/diagnostics.h"
#include "compiler/token.h"

namespace zal::armasm {

// Runtime services generated code calls through its literal pool.
enum class Service : uint32_t {
    PushInteger, Pull, LogText, LogNumber, SetPixel, GetPixel, BeginScene, Update,
    Divide, ShiftLeft, ShiftRight, RunProcedure, PushFrame, PopFrame, LineHook, ProfilePoint,
    Count
};

// What `zal NAME` calls: a built-in's routine, or a procedure of the
// application run through the run-procedure service.
struct ZalCallTarget {
    bool is_builtin = false;
    uint32_t routine = 0;      // built-in: address the call goes to
    uint32_t app = 0;          // procedure: application and first node
    uint32_t node = 0;
};

struct AsmEnvironment {
    // Address of a ZAL variable's data buffer; false when no such variable.
    std::function<bool(const std::string& upper_name, uint32_t* address)> variable_address;
    std::function<uint32_t(Service)> service_address;
    // A built-in with a routine, else a procedure of the application.
    std::function<bool(const std::string& upper_name, ZalCallTarget* target)> zal_target;
    // Address of a zero-terminated copy owned by the code block; the same
    // text kept twice gives the same address.
    std::function<uint32_t(const std::string& text)> keep_text;
    // A 4-byte word owned by the code block (sized register moves).
    std::function<uint32_t()> scratch_word;
    // Brace groups of a `debug` text expanded once, at assembly.
    std::function<std::string(const std::string& text)> expand_template;
    // Listing lines (only called while the listing is on).
    std::function<void(const std::string& line)> listing;
    // The literal references ran out: a runtime error of the calling program.
    std::function<void()> too_many_references;
    // Instrumentation for the debugger link and profiling.
    bool debugger = false;
    bool profiling = false;
    uint32_t app_address = 0;
    uint32_t register_file = 0;  // address of the register file (see register_file.h)
    int line_base = 0;           // line of the calling statement
    std::string file_text;       // file text passed to the line hook
};

struct AsmResult {
    uint32_t code_bytes = 0;     // words before the pool, in bytes
    uint32_t used_bytes = 0;     // code and pool
    int errors = 0;
};

// Limits of one assembly.
constexpr int kMaxLabels = 4096;
constexpr int kMaxBranches = 2048;
constexpr int kMaxReferences = 16383;
constexpr int kMaxLocals = 128;
constexpr uint32_t kMaxPoolOffset = 4095;

// Assembles tokens into `block` (size bytes, first byte at address base).
// Errors go through diag with their token's position.
AsmResult assemble(const TokenList& tokens, Diagnostics& diag, uint8_t* block, uint32_t base, size_t size,
                   const AsmEnvironment& env, bool listing_on);

}  // namespace zal::armasm
