// The preprocessor: scans ZAL source text into the token list, executing
// directives (defines, conditionals, includes, native declarations and the
// switches of the load driver) on the way.
#pragma once
#include <string>
#include <string_view>
#include "compiler/compile_load.h"

namespace zal {

// Parses text (from file, or source text when file is null) into
// load.tokens. The load driver passes indent 0 and line/column -1.
void parse_source(CompileLoad& load, const char* file, std::string_view text, int indent, int line, int column,
                  int mode);

// Scans inline machine-code text into a fresh load's tokens (the scanner in
// assembler mode); load.diag must be set. #INCLUDE reads from
// include_folder.
void scan_assembler_text(CompileLoad& load, std::string_view text, const std::string& include_folder = {});

// Reads a source file and parses it; false (and nothing parsed) when the
// file cannot be read.
bool parse_source_file(CompileLoad& load, const char* path, int indent, int mode);

// Reported by the load driver for a level still open after the parse.
inline bool conditional_left_open(const CompileLoad& load) { return load.conditionals.depth >= 0; }
constexpr const char* kEndifMissing = "#ENDIF missing to close an #IFDEF statement";

}  // namespace zal
