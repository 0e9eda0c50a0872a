// Internal to the node builder: the builder's state while it walks the
// postfix token list.
#pragma once
#include <string>
#include <unordered_map>
#include <vector>
#include "compiler/node_builder.h"
#include "registry/keyword_hashes.h"
#include "registry/registry.h"
#include "platform/text.h"

namespace zal {

// An upper-cased word of the token list and its name hash.
struct Word {
    const char* text;
    uint32_t hash;
};

inline constexpr uint32_t kHashFirstOp = hash_of("FIRST_OP");
inline constexpr uint32_t kHashNamespacePrefix = hash_of("::");
inline constexpr uint32_t kHashClass3 = hash_of("__CLASS3");
inline constexpr uint32_t kHashMultipleAssign = hash_of("M=");
inline constexpr uint32_t kHashAssign = hash_of("=");

enum class OpenBlock { IfChain, Loop, Repeat, Case, Try, Handler, Proc };

struct BlockEntry {
    OpenBlock kind;
    const Token* opener;
    // IF chain: the test waiting for its false target; CASE: the pending
    // label test; TRY: the TRY node; REPEAT: the remembered node.
    Node* pending = nullptr;
    // IF chain: ELSE branches; CASE: branch exits; loops: BREAK jumps.
    std::vector<Node*> exits;
    Node* restart = nullptr;       // loops: node after which the loop restarts
    Node* loop_node = nullptr;     // loops: FOR / FOREACH / WHILE node
    Node* handler_branch = nullptr;  // exception handler: the branch that skips it
    bool finally_seen = false;
    int case_register = 0;
    bool case_label_open = false;  // CASE: a label seen (later labels close the previous branch)
};

// A variable push that a following assignment or increment may absorb.
struct PendingTarget {
    Node* node;
    const Token* token;
    bool reference;   // 0xFB (reference push) rather than 0xF9 (value push)
    bool tainted;     // something may have consumed or indexed it since
};

class NodeBuilder {
public:
    NodeBuilder(const char* file, App* app, ProgramTables& tables, const BuildOptions& options);
    BuildResult run(const TokenList& postfix);

private:
    // Nodes (node_builder.cpp).
    Node* add(uint32_t kind, const Token* at, const char* text = nullptr, double number = 0, Node* target = nullptr,
              Handler handler = nullptr);
    Node* add_builtin(int registry_index, const Token* at);
    Node* insert_after(Node* where, Node* node);   // moves a new tail node
    void remove(Node* node);
    void error(const std::string& message, const Token* at);
    uint32_t source_ref(const Token* at);
    uint32_t file_reference(const char* file);
    void point_at_tail(Node* jump);   // jump continues after the current last node

    // Tokens.
    void walk(const Token* from, const Token* to, long total);
    void token(const Token* t, Node* number_push);
    bool operand(const Token* t, const Word& word);
    bool directive(const Token* t, std::string_view upper);
    void registry_word(const Token* t, uint32_t hash, int index, Node* number_push);

    // Assignment fusions (node_builder_assign.cpp).
    void remember_target(Node* push, const Token* t, bool reference);
    void taint_targets();
    bool assignment(const Token* t, uint32_t hash);
    bool offset(const Token* t, uint32_t hash);
    int simple_values_between(const Token* from, const Token* to) const;

    // Structures (node_builder_blocks.cpp).
    bool structure(const Token* t, uint32_t hash);
    void open(OpenBlock kind, const Token* at);
    BlockEntry* innermost(OpenBlock kind);
    void structure_if(const Token* t);
    void structure_elseif(const Token* t);
    void structure_else(const Token* t);
    void structure_end(const Token* t);
    void structure_loop(const Token* t, uint32_t kind);
    void structure_until(const Token* t);
    void structure_break(const Token* t);
    void structure_continue(const Token* t);
    void structure_case(const Token* t);
    void case_label_start(const Token* t);
    void case_label_end(const Token* t);
    void structure_try(const Token* t);
    void structure_except(const Token* t);
    void structure_finally(const Token* t);
    void leave_protected_blocks(size_t down_to);
    void close_block(const Token* t);
    void report_open_blocks();

    // Procedures and calls (node_builder_calls.cpp).
    void procedure_start(const Token* t, uint8_t mark);
    void forward_declaration(const Token* t, uint8_t mark);
    void parameter_end(const Token* t, bool variadic);
    void program_call(const Token* t, uint8_t mark);
    void object_call(const Token* t);
    void procedure_address(const Token* t);
    void native_declaration(const Token* t);
    void resolve_calls();

    // Bodies left for their first call (node_builder_defer.cpp).
    bool defer_body(const Token* t);
    const Token* deferrable_body_end(const Token* start);
public:
    void build_body(const DeferredBody& body);
    void use_files(const std::vector<const char*>& files) { files_ = files; }
    const std::vector<const char*>& files() const { return files_; }
private:

    const char* file_;
    std::string own_compiled_file_;   // file_'s compiled file: its tokens are file_'s own
    App* app_;
    ProgramTables& tables_;
    BuildOptions options_;
    Diagnostics& diag_;
    BuildResult result_;

    std::vector<BlockEntry> blocks_;
    std::vector<PendingTarget> targets_;

    // Procedure being built.
    std::string proc_signature_;
    bool in_parameters_ = false;
    std::vector<const Token*> parameters_;

    // Namespaces.
    std::vector<uint32_t> ns_stack_;
    uint32_t ns_ = 0;
    bool ns_override_ = false;
    bool inherited_next_ = false;   // "#INHERITED": the next method call is not virtual
    uint32_t saved_ns_ = 0;

    // The PUSHINT node made by the token just built, for "n __DROPFCTSTACK".
    Node* number_push_ = nullptr;
    const Token* next_ = nullptr;          // the token to build after the current one
    std::vector<std::pair<Node*, const Token*>> calls_;        // CALL / SELFCALL to resolve
    std::vector<std::pair<Node*, const Token*>> addresses_;    // PUSHPROCADDR to resolve
    long skipped_ = 0;                     // tokens the last deferred body passed over
    std::vector<const char*> files_;                           // source file references
    std::vector<int> unlinked_natives_;                        // registry indexes already reported
    const char* last_file_ = nullptr;                          // source_ref's last answer
    uint32_t last_file_ref_ = 0;
};

// Token classes of the builder's walk.
inline bool has_lower_case(std::string_view text) {
    for (char c : text)
        if (c >= 'a' && c <= 'z') return true;
    return false;
}

inline bool is_number_text(const Token* t) {
    char c = t->text[0];
    if (c >= '0' && c <= '9') return true;
    return (c == '-' || c == '.') && t->length > 1 && t->text[1] >= '0' && t->text[1] <= '9';
}

inline bool is_variable_text(const Token* t) {
    if (t->length < 2) return false;
    char last = t->text[t->length - 1];
    return (last == '$' || last == '%') && t->text[0] != '&';
}

// The word's upper-cased text and hash. The processing pass and the
// compiled-file reader give words upper-cased, so the token's own text and
// hash serve unless a lower-case letter says otherwise; `upper` keeps the
// copy alive.
inline Word word_of(const Token* t, std::string& upper) {
    if (!has_lower_case(t->view())) return Word{t->text, t->hash};
    upper = upper_ascii(t->view());
    return Word{upper.c_str(), name_hash(upper)};
}

// Handlers the builder looks up by registry name; null when not registered.
Handler registry_handler(const char* name);

}  // namespace zal
