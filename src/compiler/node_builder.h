// The node builder: turns the linked postfix token list into the program
// image's chain of instruction nodes, with every control structure's jump
// targets, the procedure records, the entry procedure and resolved calls.
#pragma once
#include <functional>
#include <vector>
#include "compiler/diagnostics.h"
#include "compiler/processor.h"
#include "compiler/token.h"
#include "vm/machine.h"

namespace zal {

struct BuildOptions {
    Diagnostics* diag = nullptr;
    bool optimize = true;          // run the optimizer at the end
    bool embedded = false;         // no progress text for embedded programs
    // Procedure bodies get their nodes on the first call (compiled files:
    // their tokens built once without errors). Bodies with directives that
    // act at load are built at once.
    bool defer_bodies = false;
    // Natives that cannot be linked here are not reported (the executable
    // runs elsewhere).
    bool making_executable = false;
    // Progress display: text (or null), position, total.
    std::function<void(const char*, long, long)> progress;
};

// A procedure whose body waits for its first call: its STARTPROC and
// ENDPROC nodes exist, the body's tokens lie between first and end.
struct DeferredBody {
    Node* start = nullptr;
    const Token* opener = nullptr;   // the definition token
    const Token* first = nullptr;    // first token after the definition
    const Token* end = nullptr;      // the END that closes the procedure
    uint32_t ns = 0;                 // namespace in force at the definition
};

struct BuildResult {
    Node* first = nullptr;         // head of the chain (the STARTPROC "MAIN" of code outside procedures)
    Node* entry = nullptr;         // STARTPROC node of the procedure the load driver runs, or null
    bool entry_is_winmain = false;
    bool has_procedures = false;   // some PROC/FUNC was defined
    std::vector<DeferredBody> deferred;
    std::vector<const char*> files;   // source files of the nodes' file references (1-based)
};

// Builds the nodes into app's chain. The entry is MAIN (a procedure) or
// WINMAIN (a function), the later definition winning; without procedures
// it is the first node. A program with procedures but no entry has no
// entry: the load driver reports it.
BuildResult build_program(const char* file_name, App* app, const TokenList& postfix, ProgramTables& tables,
                          const BuildOptions& options);

// Builds a deferred body into the chain between its STARTPROC and ENDPROC
// and optimizes it as the whole build would have. files: the build's file
// references, extended when the body names a new file.
void build_procedure_body(const char* file_name, App* app, ProgramTables& tables, const BuildOptions& options,
                          const DeferredBody& body, std::vector<const char*>& files);

}  // namespace zal
