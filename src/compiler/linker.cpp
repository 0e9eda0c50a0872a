// Link passes: a first walk records definitions, forward declarations and
// references; a second walk removes each unreferenced definition with its
// body. Passes repeat while something changed, up to the link level.
#include <set>
#include <string>
#include <unordered_map>
#include <vector>
#include "compiler/linker.h"
#include "compiler/postfix_marks.h"
#include "compiler/source_files.h"
#include "registry/registry.h"

namespace zal {

namespace {

// force_link, once set for a key, stays set for the whole pass; forward follows the last
// definition or declaration seen for that key.
struct LinkEntry {
    bool forward = false;
    bool force_link = false;
};

// Rebuilt for every pass, because a removal can take away the last reference to another procedure.
// The pairs in referenced are ordered by signature, so lower_bound reaches every namespace of one
// signature. native_seen keeps natives free of duplicates in first-use order.
struct PassTables {
    std::unordered_map<std::string, LinkEntry> procedures;       // by "ns:signature"
    std::set<std::pair<std::string, uint32_t>> referenced;       // signature, namespace of the reference
    std::vector<int> natives;                                     // registry indexes, first use first
    std::set<int> native_seen;
};

// Only the first byte is compared; an empty token matches no mark.
bool is_mark(const Token* t, std::initializer_list<uint8_t> marks) {
    if (t->length == 0) return false;
    uint8_t first = static_cast<uint8_t>(t->text[0]);
    for (uint8_t m : marks)
        if (first == m) return true;
    return false;
}

bool is_definition(const Token* t) {
    return is_mark(t, {kMarkStartProc, kMarkStartFunc, kMarkStartNProc, kMarkStartNFunc});
}

bool is_forward(const Token* t) {
    return is_mark(t, {kMarkForwardProc, kMarkForwardFunc, kMarkForwardNProc, kMarkForwardNFunc});
}

// The signature starts at the fifth byte, and byte 3 holds the force-link flag; a token of four
// bytes or fewer gives an empty signature.
std::string signature_of(const Token* t) {
    return t->length > 4 ? std::string(t->text + 4, t->length - 4) : std::string();
}

bool is_native_directive(const Token* t) {
    std::string_view v = t->view();
    return v == "#DECLARE" || v == "#DECLAREAPI" || v == "#C_DECLARE" || v == "#C_DECLAREAPI";
}

bool is_variable(const Token* t) {
    char last = t->length ? t->text[t->length - 1] : 0;
    return t->length > 1 && (last == '$' || last == '%');
}

// Namespace 0 and signature "FOO" give "0:FOO", so the same name in two namespaces has two
// entries.
std::string key(uint32_t ns, const std::string& signature) { return std::to_string(ns) + ":" + signature; }

class Linker {
public:
    Linker(TokenList& tokens, const LinkOptions& options) : tokens_(tokens), options_(options) {}

    // Progress is reported per token against the list's token count.
    void first_walk(PassTables& tables, long* progress_index) {
        uint32_t ns = 0;
        std::vector<uint32_t> ns_stack;
        bool one_token_ns = false;
        uint32_t saved_ns = 0;
        for (Token* t = tokens_.first; t; t = t->next) {
            if (options_.progress) options_.progress(nullptr, ++*progress_index, static_cast<long>(tokens_.count));
            // Set from the previous token: "::" sets one_token_ns and skips ahead, so the token
            // after the namespace name is processed in that namespace and then the saved one
            // returns.
            bool restore_ns = one_token_ns;
            std::string_view v = t->view();
            if (v == "#NAMESPACE" && t->next) {
                ns_stack.push_back(ns);
                ns = t->next->hash;
                // The namespace name token is skipped so that it is not looked up as a word.
                t = t->next;
            } else if (v == "#ENDNAMESPACE") {
                ns = ns_stack.empty() ? 0 : ns_stack.back();
                if (!ns_stack.empty()) ns_stack.pop_back();
            } else if (v == "::" && t->next) {
                saved_ns = ns;
                ns = t->next->hash;
                t = t->next;
                one_token_ns = true;
                continue;
            } else if (is_native_directive(t)) {
                // The five tokens after a declaration directive are skipped, so the names in a
                // declaration never count as uses.
                for (int i = 0; i < 5 && t->next; ++i) t = t->next;   // its own name is no use
            } else if (is_definition(t)) {
                // A definition always clears forward, even when a FORWARD declaration for the same
                // key came earlier.
                LinkEntry& e = tables.procedures[key(ns, signature_of(t))];
                e.forward = false;
                if (t->length > 3 && static_cast<uint8_t>(t->text[3]) == kForceLinkFlag) e.force_link = true;
            } else if (is_forward(t)) {
                LinkEntry& e = tables.procedures[key(ns, signature_of(t))];
                e.forward = true;
                if (t->length > 3 && static_cast<uint8_t>(t->text[3]) == kForceLinkFlag) e.force_link = true;
            } else if (is_mark(t, {kMarkCall, kMarkSelfCall, kMarkParentInit})) {
                tables.referenced.insert({std::string(t->text + 1, t->length - 1), ns});
            } else if (is_address_text(t->text) && !is_variable(t)) {
                tables.referenced.insert({std::string(t->text + 1, t->length - 1), ns});
            } else if (t->length > 0 && static_cast<uint8_t>(t->text[0]) < 0x80 && t->text[0] != '"' && !is_variable(t)) {
                int index = registry_lookup(t->hash);
                if (index != kRegistryNotFound && registry_entry(index).library && tables.native_seen.insert(index).second)
                    tables.natives.push_back(index);
            }
            if (restore_ns) {
                ns = saved_ns;
                one_token_ns = false;
            }
        }
    }

    // A reference counts when it comes from the definition's own namespace, or from any namespace
    // when the definition is in namespace 0. A definition in namespace 0 called from namespace 5
    // is kept.
    bool is_referenced(const PassTables& tables, const std::string& signature, uint32_t ns) const {
        for (auto it = tables.referenced.lower_bound({signature, 0}); it != tables.referenced.end() && it->first == signature; ++it)
            if (it->second == ns || ns == 0) return true;
        return false;
    }

    // Removes unreferenced definitions; true when something was removed.
    bool second_walk(const PassTables& tables) {
        bool changed = false;
        uint32_t ns = 0;
        std::vector<uint32_t> ns_stack;
        // The loop does not advance in its header, because remove_definition already returns the
        // token to go on with.
        for (Token* t = tokens_.first; t;) {
            std::string_view v = t->view();
            // #NAMESPACE nesting is followed here as in first_walk, so keeps() builds the same
            // keys for definitions that first_walk did.
            if (v == "#NAMESPACE" && t->next) {
                ns_stack.push_back(ns);
                ns = t->next->hash;
            } else if (v == "#ENDNAMESPACE") {
                ns = ns_stack.empty() ? 0 : ns_stack.back();
                if (!ns_stack.empty()) ns_stack.pop_back();
            }
            if (!is_definition(t) || keeps(t, tables, ns)) {
                t = t->next;
                continue;
            }
            t = remove_definition(t);
            changed = true;
        }
        return changed;
    }

private:
    bool keeps(const Token* t, const PassTables& tables, uint32_t ns) const {
        std::string_view v = t->view();
        // The MAIN and WINMAIN definitions, matched on the whole token text, are always kept, as
        // are signatures containing '.'.
        if (v == "\xe9   MAIN" || v == "\xec ! WINMAIN") return true;
        std::string signature = signature_of(t);
        if (signature.find('.') != std::string::npos) return true;
        auto found = tables.procedures.find(key(ns, signature));
        if (found != tables.procedures.end() && found->second.force_link) return true;
        return is_referenced(tables, signature, ns);
    }

    // Deletes the definition and its body up to the END that closes it;
    // returns the token to go on with.
    Token* remove_definition(Token* start) {
        // The depth starts at 1 for the definition itself; each block opener adds one, and END or
        // UNTIL takes one away. For PROC IF … END END the depth runs 1, 2, 1, 0. The closing END
        // is unlinked before the loop stops.
        int depth = 1;
        Token* t = start->next;
        unlink(start);
        while (t && depth > 0) {
            std::string_view v = t->view();
            if (v == "IF" || v == "WHILE" || v == "REPEAT" || v == "FOREACH" || v == "FOREACHREV" || v == "FOR" ||
                v == "CASE" || v == "EXCEPT")
                ++depth;
            else if (v == "END" || v == "UNTIL")
                --depth;
            Token* next = t->next;
            unlink(t);
            t = next;
        }
        if (options_.debug && t) {   // the position marker after END goes too; the next token is passed over
            Token* next = t->next;
            unlink(t);
            t = next ? next->next : nullptr;
        }
        return t;
    }

    // Keeps first, last and count consistent. When the removed token is the current one, current
    // moves back to the token before it.
    void unlink(Token* t) {
        if (t->prev) t->prev->next = t->next; else tokens_.first = t->next;
        if (t->next) t->next->prev = t->prev; else tokens_.last = t->prev;
        if (tokens_.current == t) tokens_.current = t->prev;
        --tokens_.count;
    }

    TokenList& tokens_;
    const LinkOptions& options_;
};

// The standard and wide flags choose one of the four directive spellings that first_walk skips and
// the node builder reads.
const char* declaration_directive(const RegistryEntry& e) {
    if (e.standard_decl) return e.wide_api ? "#DECLAREAPI" : "#DECLARE";
    return e.wide_api ? "#C_DECLAREAPI" : "#C_DECLARE";
}

}  // namespace

void link_program(CompileHeap& heap, TokenList& tokens, const char* file_name, const LinkOptions& options) {
    Linker linker(tokens, options);
    std::vector<int> natives;
    std::string file = file_name ? name_part(file_name) : std::string();
    // Each pass rebuilds the tables from scratch. With link level 1 the loop stops after the first
    // pass; with 999 it runs until a pass removes nothing. Level 0 does only the first walk, which
    // still gathers the natives.
    for (int pass = 1;; ++pass) {
        if (options.progress) options.progress(("Link pass " + std::to_string(pass) + " (" + file + ")...").c_str(), 0, 0);
        PassTables tables;
        long progress_index = 0;
        linker.first_walk(tables, &progress_index);
        // Only the natives from the last pass's first walk are declared.
        natives = tables.natives;
        bool changed = options.link_level > 0 && linker.second_walk(tables);
        if (options.link_level == 0 || pass + 1 > options.link_level || !changed) break;
    }
    // Declaration groups in front: directive, name, function, library
    // (quoted), argument count, results.
    Token* saved_current = tokens.current;
    // current is cleared while the declarations are added and restored afterwards, falling back to
    // the last token when none was set.
    tokens.current = nullptr;
    for (int index : natives) {
        const RegistryEntry& e = registry_entry(index);
        // Declaration tokens take the file of the first token, or the given file name when the
        // list is empty.
        const char* at = tokens.first ? tokens.first->file : file_name;
        add_token(heap, tokens, declaration_directive(e), at, 0, 0);
        add_token(heap, tokens, e.name ? e.name : "", at, 0, 0);
        add_token(heap, tokens, e.function ? e.function : "", at, 0, 0);
        // Each native adds six tokens; the library name is quoted, and a missing name becomes an
        // empty string.
        add_token(heap, tokens, std::string("\"") + (e.library ? e.library : "") + "\"", at, 0, 0);
        add_token(heap, tokens, std::to_string(e.arg_count), at, 0, 0);
        add_token(heap, tokens, std::to_string(e.results), at, 0, 0);
    }
    tokens.current = saved_current ? saved_current : tokens.last;
}

}  // namespace zal
