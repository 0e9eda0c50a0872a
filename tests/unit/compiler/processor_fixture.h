// Runs the preprocessor and the processing pass over a source text and
// shows the postfix tokens as one line, role bytes written as "FB:".
#pragma once
#include <cstdio>
#include "compiler/processor.h"
#include "compiler_fixture.h"
#include "registry/registry.h"

namespace zal::test {

// A handler that does nothing, for names that must exist in the registry but are never run by
// these compile-only tests.
inline void no_op_builtin(Node*) {}

// The registry entries the compiler tests rely on (start-up fills the real
// table; these have the same flags).
inline void register_test_builtins() {
    for (const char* k : {"IF", "__ELSEIF", "UNTIL", "WHILE", "FOREACH", "FOREACHREV", "FOR", "CASE"})
        registry_register_variable(k, nullptr, 1, 0);
    for (const char* k : {"RETURN", "LOCAL", "GLOBAL", "NGLOBAL"}) registry_register_variable(k, no_op_builtin, 1, 1);
    for (const char* k : {"ELSE", "REPEAT", "END", "BREAK", "CONTINUE", "TRY", "EXCEPT", "FINALLY"})
        registry_register_fixed(k, nullptr, 0, 0);
    for (const char* k : {"AND", "OR", "XOR", "NOT", "MOD", "DIV", "SHL", "SHR", "ASL", "ASR"}) registry_register(k, no_op_builtin);
    // The input and output counts here are what the messages test depends on: sin takes one input
    // and gives one output, so a bare sin and "a$, b$ = sin(1)" are refused, and atan2 takes
    // exactly two inputs.
    registry_register_fixed("sin", no_op_builtin, 1, 1);
    registry_register_fixed("tick", no_op_builtin, 0, 1);
    registry_register_fixed("evalstring", no_op_builtin, 1, 1);
    registry_register_fixed("atan2", no_op_builtin, 2, 1);
    registry_register_fixed("showmessage", no_op_builtin, 1, 1);
    registry_register_variable_result("printf", no_op_builtin, 1, 1, 1);
    registry_register_variable("public", no_op_builtin, 1, 1);
}

// Runs both passes on the inherited load, so after compile the token list holds the processed
// postfix form rather than the scanned tokens.
struct Compiled : TestLoad {
    ProgramTables tables;
    ProcessOptions options;

    std::string compile(const std::string& source) {
        register_test_builtins();
        // The file name is fixed at "t.zal", which is the "(t.zal)" that every expected message in
        // the messages test contains.
        parse_source(load, "t.zal", source, 0, -1, -1, 1);
        process_tokens(load, tables, "t.zal", options);
        return joined();
    }
    std::string joined() const {
        std::string out;
        for (const Token* t = load.tokens.first; t; t = t->next) {
            if (!out.empty()) out += ' ';
            // An empty token reads as 0 and falls through to "<>". A first byte of 0x80 or above
            // is written as two hex digits and a colon before the rest of the text, so bytes
            // FB,'X','$' appear as "FB:X$".
            unsigned char first = static_cast<unsigned char>(t->length ? t->text[0] : 0);
            if (first >= 0x80) {
                char tag[8];
                std::snprintf(tag, sizeof tag, "%02X:", first);
                out += tag;
                out.append(t->text + 1, t->length - 1);
            } else if (t->length == 0) {
                out += "<>";
            } else {
                out.append(t->text, t->length);
            }
        }
        return out;
    }
    // Keeps the text up to and including the first newline. With no message, find gives npos, npos
    // + 1 wraps to 0, and the result is an empty string.
    std::string first_error() const { return diag.error_text.substr(0, diag.error_text.find('\n') + 1); }
};

}  // namespace zal::test
