// The per-load state of the compiler front end: the compile heap and token
// list, the reporter, the conditional state, the include-once table, the
// namespace stack and the switches that directives set for the load driver.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>
#include "compiler/compile_heap.h"
#include "compiler/diagnostics.h"
#include "compiler/token.h"

namespace zal {

// Set by directives, read by the load driver; reset at each load.
struct DirectiveSwitches {
    bool global_defines = false;   // #GLOBALS (true) / #LOCALS (false)
    bool library = false;          // #LIBRARY: no compiled file written or deleted
    bool no_zac = false;           // #NOZAC: no compiled file unless making an executable
    int link_level = 1;            // #LINK: 1, 0 (off), 999 (multi)
    int debug_log = -1;            // #DEBUGON 1 / #DEBUGOFF 0; -1 when not used
    std::string debug_file;        // #DEBUGFILE
    bool warnings_off = false;     // #NOWARNING
    std::string icon_file;         // #ICON
};

constexpr int kConditionalLevels = 64;

struct ConditionalState {
    struct Level {
        bool inactive = false;
        bool branch_taken = false;
    };
    int depth = -1;
    Level levels[kConditionalLevels];
    int skipped_nesting = 0;   // conditionals met inside an inactive block

    bool active() const { return depth < 0 || !levels[depth].inactive; }
};

struct IncludedFile {
    std::string name;   // lower-cased path
    uint32_t ns;
};

struct CompileLoad {
    std::unique_ptr<CompileHeap> heap = std::make_unique<CompileHeap>();
    TokenList tokens;
    Diagnostics* diag = nullptr;
    ConditionalState conditionals;
    std::vector<IncludedFile> included;
    uint32_t ns = 0;
    std::vector<uint32_t> ns_stack;
    DirectiveSwitches switches;
    int mode = 0;                  // run mode of the load driver
    // Folders of LIBPATH%, searched after the root and its Lib folder.
    std::vector<std::string> library_paths;
    // Progress display: text (or null), position, total.
    std::function<void(const char*, long, long)> progress;
    std::unordered_set<std::string> file_names;   // interned token file names
    std::vector<uint32_t> expanding;               // hashes of the defines being expanded
    // Assembler mode: labels and function headers are single tokens, the
    // load-driver directives stay in the token list, #DEASM sets asm_listing,
    // and an include of source text without a file is looked up in
    // asm_include_folder.
    bool assembler_mode = false;
    bool asm_listing = false;
    std::string asm_include_folder;

    // Stable copy of a file name for tokens.
    const char* intern_file(const std::string& name) { return file_names.insert(name).first->c_str(); }
    void report(std::string_view message, const Token* token, const char* file = nullptr) {
        zal::report(*diag, file, message, token, -1, false);
    }
};

// Resets the per-load preprocessor state (the defines are process-wide).
void reset_compile_load(CompileLoad& load, int link_level_default);

}  // namespace zal
