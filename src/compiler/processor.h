// The processing pass: turns the preprocessor's token list into the postfix
// token list (operands before operators, resolved call signatures, role
// marks on variables, marker tokens for the node builder).
#pragma once
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>
#include "compiler/compile_load.h"
#include "compiler/proc_table.h"

namespace zal {

struct ClassInfo {
    std::string name;     // upper-cased
    std::string parent;   // empty without one
};

// Per-load tables shared with the node builder and the linker.
struct ProgramTables {
    ProcTable procs;
    std::vector<ClassInfo> classes;
    std::unordered_map<std::string, size_t> class_index;

    const ClassInfo* find_class(const std::string& name) const {
        auto found = class_index.find(name);
        return found == class_index.end() ? nullptr : &classes[found->second];
    }
    void clear() {
        procs.clear();
        classes.clear();
        class_index.clear();
    }
};

struct ProcessOptions {
    bool debug = false;     // "__DEBUG" before every statement
    bool profile = false;   // file, line and "__PROFILE" after every statement
};

// Replaces load.tokens with the postfix list, made in a fresh compile heap
// (the preprocessor's heap is released).
void process_tokens(CompileLoad& load, ProgramTables& tables, const char* file, const ProcessOptions& options);

}  // namespace zal
