// Internal to the processing pass: the recursive-descent compiler state.
#pragma once
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>
#include "compiler/processor.h"

namespace zal {

struct RegistryEntry;

enum class BlockKind { If, Loop, Case, Repeat, Try };

// An open block of the current body and the token that opened it (named
// by the message about a stray ELSE).
struct OpenedBlock {
    BlockKind kind;
    const Token* opener;
    bool handler = false;   // TRY: its EXCEPT was seen
};

class Processor {
public:
    Processor(CompileLoad& load, ProgramTables& tables, const char* file, const ProcessOptions& options);
    void run();
    TokenList& output() { return out_; }
    std::unique_ptr<CompileHeap> take_heap() { return std::move(heap_); }

private:
    // Output (processor.cpp).
    Token* emit(std::string_view text, const Token* at);
    Token* emit_marked(uint8_t mark, std::string_view text, const Token* at);
    void mark_token(Token* t, uint8_t mark);
    void remove_output(Token* t);
    void error(std::string_view message, const Token* at);
    void warning(std::string_view message, const Token* at);

    // Input.
    void advance() { if (cur_) cur_ = cur_->next; }
    bool at(std::string_view text) const { return token_is(cur_, text); }
    bool at_end() const { return cur_ == nullptr; }

    // Statements (processor.cpp).
    void statement();
    bool statement_needs_end(const Token* first) const;
    void statement_prologue(const Token* first);
    void variable_statement();
    void several_outputs(const Token* first_target);
    void structure_statement();
    void case_label();
    void declaration();
    void end_of_block(const Token* at);
    // A keyword that needs an open block of a kind: false (and reported) when there is none.
    bool stray_keyword(const Token* k);
    void report_open_blocks();
    void copy_directive();

    // Expressions (expression.cpp); each returns the number of values left.
    int expression();
    int level_logic();
    int left_level(size_t level);   // the left-grouping operator levels
    int unary();
    int primary();
    int variable_operand(bool address_wanted);
    // The variable at cur_ with its index list; returns its first output token.
    Token* variable_target(bool address_wanted);
    void index_list(const Token* at);
    int matrix_literal();
    int address_operand();
    bool starts_expression(const Token* t) const;
    int required_expression(const Token* at);
    void note_variable_use(const Token* t);

    // Calls (calls.cpp).
    int call(bool as_statement);
    int builtin_call(int registry_index, bool as_statement);
    int program_call(bool as_statement);
    // dot: where the method name starts in the token at cur_ (".NAME" or "OBJ.NAME").
    int method_call(const std::string& object, const Token* at, bool as_statement, size_t dot = 0);
    bool at_stack_method() const;
    int argument_list(bool* passed_offset_address = nullptr);
    int kept_results(bool* given);
    bool is_callable(const Token* t) const;
    // The class of an object variable, as far as the declarations seen so far tell; empty when unknown.
    std::string class_of_object(const std::string& object) const;
    void note_object_class(const std::string& object, const std::string& cls);
    void check_private_method(const std::string& object, const std::string& method, const Token* at);

    // Definitions and classes (definitions.cpp).
    void definition();
    void class_directive();
    void end_class(const Token* at);
    void object_directive();
    int class_use(bool as_statement);
    // A class name of this load whose #CLASS comes later: used now, it is a class that is not defined yet.
    bool names_later_class(const Token* t) const;
    void note_announced_classes();
    // opener: the definition token emitted for the body.
    void open_body(const Token* opener);

    CompileLoad& load_;
    ProgramTables& tables_;
    const char* file_;
    ProcessOptions options_;
    std::unique_ptr<CompileHeap> heap_;
    TokenList out_;
    Token* cur_ = nullptr;

    // Where the pass is.
    bool in_proc_ = false;            // inside a PROC/FUNC body (or a class initialiser)
    bool first_op_done_ = false;
    std::vector<OpenedBlock> blocks_;   // open blocks of the current body
    const Token* body_opener_ = nullptr;   // the definition token of the current body
    std::unordered_set<uint32_t> declared_;
    int expression_depth_ = 0;        // > 0 while a value is being compiled
    int outputs_ = 1;                 // outputs of the statement being compiled
    bool in_case_label_ = false;      // a colon there ends the label
    const ClassInfo* class_ = nullptr;
    bool class_init_open_ = false;
    bool inherited_next_ = false;
    std::string body_class_;          // the class whose code the current body is (initialiser or method)
    // Class-typed variables (#OBJECT, CLASSNAME(var$);): upper-cased name -> class.
    std::unordered_map<std::string, std::string> object_classes_;
    std::unordered_set<std::string> announced_classes_;   // every "#CLASS name" of the load
    std::unordered_map<std::string, std::string> local_object_classes_;   // of the current body
    uint32_t ns_ = 0;
    std::vector<uint32_t> ns_stack_;
    bool ns_override_ = false;
    uint32_t ns_next_ = 0;
};

}  // namespace zal
