// The node builder: turns the linked postfix token list into the program
// image's chain of instruction nodes, with every control structure's jump
// targets, the procedure records, the entry procedure and resolved calls.
#pragma once
#include <functional>
#include "compiler/diagnostics.h"
#include "compiler/processor.h"
#include "compiler/token.h"
#include "vm/machine.h"

namespace zal {

struct BuildOptions {
    Diagnostics* diag = nullptr;
    bool optimize = true;          // run the optimizer at the end
    bool embedded = false;         // no progress text for embedded programs
    // Progress display: text (or null), position, total.
    std::function<void(const char*, long, long)> progress;
};

struct BuildResult {
    Node* first = nullptr;         // head of the chain (the STARTPROC "MAIN" of code outside procedures)
    Node* entry = nullptr;         // STARTPROC node of the procedure the load driver runs, or null
    bool entry_is_winmain = false;
    bool has_procedures = false;   // some PROC/FUNC was defined
};

// Builds the nodes into app's chain. The entry is MAIN (a procedure) or
// WINMAIN (a function), the later definition winning; without procedures
// it is the first node. A program with procedures but no entry has no
// entry: the load driver reports it.
BuildResult build_program(const char* file_name, App* app, const TokenList& postfix, ProgramTables& tables,
                          const BuildOptions& options);

}  // namespace zal
