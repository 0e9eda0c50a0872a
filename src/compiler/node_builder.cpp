// The node builder's driver: the token walk, operand tokens, directives
// and registry words. Structures, calls and assignment fusions live in the
// other node_builder_*.cpp files.
#include <cstring>
#include "compiler/node_builder_impl.h"
#include "core/class_records.h"
#include "compiler/optimizer.h"
#include "compiler/postfix_marks.h"
#include "compiler/source_files.h"
#include "compiler/zac_format.h"
#include "registry/keyword_hashes.h"
#include "registry/registry.h"
#include "vm/builtin_standin.h"
#include "vm/native_call.h"
#include "platform/numtext.h"
#include "platform/text.h"
#include "vm/app_record.h"
#include "vm/node_chain.h"
#include "vm/node_kinds.h"
#include "vm/vm_hooks.h"

namespace zal {

Handler registry_handler(const char* name) {
    int index = registry_lookup_name(name);
    return index == kRegistryNotFound ? nullptr : registry_entry(index).handler;
}

BuildResult build_program(const char* file_name, App* app, const TokenList& postfix, ProgramTables& tables,
                          const BuildOptions& options) {
    NodeBuilder builder(file_name, app, tables, options);
    return builder.run(postfix);
}

static Diagnostics& fallback_diagnostics() {
    static Diagnostics quiet;
    return quiet;
}

NodeBuilder::NodeBuilder(const char* file, App* app, ProgramTables& tables, const BuildOptions& options)
    : file_(file), app_(app), tables_(tables), options_(options),
      diag_(options.diag ? *options.diag : fallback_diagnostics()) {
    if (file_ && std::strlen(file_) >= 4) own_compiled_file_ = compiled_file_name(file_);
}

BuildResult NodeBuilder::run(const TokenList& postfix) {
    g_node_namespace = 0;
    if (options_.progress && !options_.embedded) {
        std::string shown = "Compiling (" + (file_ ? name_part(file_) : std::string()) + ")...";
        options_.progress(shown.c_str(), 0, 0);
    }
    // The entry is chosen from what the source defined, before the linker
    // removed procedures that nothing calls: a program with procedures but
    // without MAIN or WINMAIN has no entry at every link level.
    bool source_defines_procedures = false;
    for (size_t i = 0; i < tables_.procs.size() && !source_defines_procedures; ++i)
        source_defines_procedures = !tables_.procs[i].forward;
    result_.first = add(NK_STARTPROC, nullptr, "MAIN");
    if (!result_.first) return result_;
    result_.first->jump_target = 1;

    walk(postfix.first, nullptr, static_cast<long>(postfix.count));
    add(NK_ENDPROC, nullptr, file_ ? file_ : "");
    report_open_blocks();
    resolve_calls();
    if (!result_.entry && !result_.has_procedures && !source_defines_procedures) result_.entry = result_.first;
    g_node_namespace = 0;
    if (options_.optimize) optimize_nodes(app_, file_, options_.embedded, options_.progress);
    result_.files = files_;
    return result_;
}

// Builds the tokens from `from` up to (not including) `to`; total is the
// token count the progress display measures against.
void NodeBuilder::walk(const Token* from, const Token* to, long total) {
    long index = 0;
    for (const Token* t = from; t && t != to; t = next_) {
        next_ = t->next;
        ++index;
        if (options_.defer_bodies && defer_body(t)) {
            index += skipped_;
        } else {
            Node* number_push = number_push_;
            number_push_ = nullptr;
            bool namespace_override = ns_override_;   // "::" applies to one token only
            token(t, number_push);
            if (namespace_override) {
                ns_override_ = false;
                g_node_namespace = ns_;
            }
        }
        if (options_.progress) options_.progress(nullptr, index, total);
    }
}

uint32_t NodeBuilder::source_ref(const Token* at) {
    if (!at || !at->file || at->file == file_) return 0;
    // File names are interned: one comparison per new name, not per node.
    if (at->file == last_file_) return last_file_ref_;
    last_file_ = at->file;
    last_file_ref_ = file_reference(at->file);
    return last_file_ref_;
}

// 0 for the program's own file, also when its tokens come from its
// compiled file (they carry that file's path), so that runtime errors name
// the program as after a source load.
uint32_t NodeBuilder::file_reference(const char* file) {
    if (file_ && (std::strcmp(file, file_) == 0 || file == own_compiled_file_)) return 0;
    for (size_t i = 0; i < files_.size(); ++i)
        if (files_[i] == file) return static_cast<uint32_t>(i + 1);
    files_.push_back(file);
    return static_cast<uint32_t>(files_.size());
}

Node* NodeBuilder::add(uint32_t kind, const Token* at, const char* text, double number, Node* target,
                       Handler handler) {
    if (!handler) handler = node_kind_handler(kind);
    if (!handler) handler = node_not_available;
    int line = at ? at->line : 0;
    int column = at ? at->column : 0;
    return create_node(app_, handler, text, number, target, kind, source_ref(at), static_cast<uint32_t>(line < 0 ? 0 : line),
                       static_cast<uint32_t>(column < 0 ? 0 : column));
}

// A built-in whose routine is not there yet shares one stand-in routine:
// its node carries the built-in's name, so the report can say which.
Node* NodeBuilder::add_builtin(int registry_index, const Token* at) {
    const RegistryEntry& e = registry_entry(registry_index);
    if (e.handler && e.handler != builtin_not_available) return add(NK_INTERNALCALL, at, nullptr, 0, nullptr, e.handler);
    return add(NK_INTERNALCALL, at, e.name, 0, nullptr, builtin_not_available);
}

Node* NodeBuilder::insert_after(Node* where, Node* node) {
    if (!where || !node || where == node || where->next == node) return node;
    // Unlink from the tail.
    app_->code_buffer = node->prev;
    if (node->prev) node->prev->next = nullptr;
    // Link after where.
    node->prev = where;
    node->next = where->next;
    if (where->next) where->next->prev = node;
    where->next = node;
    if (app_->code_buffer == where) app_->code_buffer = node;
    return node;
}

void NodeBuilder::remove(Node* node) { delete_node(app_, node, node->jump_target != 0); }

void NodeBuilder::error(const std::string& message, const Token* at) {
    report(diag_, file_, message, at, -1, false);
}

void NodeBuilder::point_at_tail(Node* jump) {
    if (!jump) return;
    jump->target = app_->code_buffer;
    if (jump->target) jump->target->jump_target = 1;
}

void NodeBuilder::token(const Token* t, Node* number_push) {
    if (t->length == 0) return;
    uint8_t first = static_cast<uint8_t>(t->text[0]);
    switch (first) {
    case kMarkReference:
    case kMarkValuePush: {
        std::string name = upper_ascii(std::string_view(t->text + 1, t->length - 1));
        Node* push = add(first == kMarkReference ? NK_NGPUSHVAR : NK_PUSHVAR, t, name.c_str());
        remember_target(push, t, first == kMarkReference);
        return;
    }
    case kMarkCall:
    case kMarkSelfCall:
    case kMarkParentInit:
        return program_call(t, first);
    case kMarkObjectCall:
        return object_call(t);
    case kMarkStartProc:
    case kMarkStartFunc:
    case kMarkStartNProc:
    case kMarkStartNFunc:
        return procedure_start(t, first);
    case kMarkForwardProc:
    case kMarkForwardFunc:
    case kMarkForwardNProc:
    case kMarkForwardNFunc:
        return forward_declaration(t, first);
    default:
        break;
    }
    if (first == '"') {
        std::string text(t->text + 1, t->length >= 2 && t->text[t->length - 1] == '"' ? t->length - 2 : t->length - 1);
        add(NK_PUSHSTR, t, text.c_str());
        return;
    }
    if (is_number_text(t)) {
        number_push_ = add(NK_PUSHINT, t, nullptr, text_to_number(t->text));
        return;
    }
    // Words. The processing pass and the compiled-file reader give them
    // upper-cased, so the token's own text and hash serve unless a
    // lower-case letter says otherwise.
    std::string upper;
    Word word = word_of(t, upper);
    if (operand(t, word)) return;
    if (word.text[0] == '#' && directive(t, word.text)) return;
    if (structure(t, word.hash)) return;
    if (assignment(t, word.hash)) return;
    if (offset(t, word.hash)) return;
    int index = registry_lookup(word.hash);
    if (index != kRegistryNotFound) return registry_word(t, word.hash, index, number_push);
    if (word.hash == kHashFirstOp || word.hash == H_DEFAULT) return;
    error("Syntax error", t);
}

// Variables, procedure addresses, RUNFILE words and the namespace prefix.
bool NodeBuilder::operand(const Token* t, const Word& word) {
    if (is_variable_text(t)) {
        if (in_parameters_) {
            parameters_.push_back(t);
            return true;
        }
        add(NK_PUSHVAR, t, word.text);
        return true;
    }
    if (is_address_text(word.text)) {
        procedure_address(t);
        return true;
    }
    if (word.text[0] == '.' && word.text[1] != '\0') {
        add(NK_RUNFILE, t, word.text + 1, 0, nullptr, registry_handler("RUNFILE"));
        return true;
    }
    if (word.hash == kHashNamespacePrefix) {
        if (next_) {
            g_node_namespace = next_->hash;
            ns_override_ = true;
            next_ = next_->next;
        }
        return true;
    }
    if (word.hash == HI_ENDDECL || word.hash == HI_ENDDECL2) {
        parameter_end(t, word.hash == HI_ENDDECL2);
        return true;
    }
    if (word.hash == HI_VARADDR) {
        taint_targets();
        add(NK_ADDR, t);
        return true;
    }
    return false;
}

bool NodeBuilder::directive(const Token* t, std::string_view upper) {
    auto skip = [&](int count) {
        for (int i = 0; i < count && next_; ++i) next_ = next_->next;
    };
    if (upper == "#DECLARE" || upper == "#DECLAREAPI" || upper == "#C_DECLARE" || upper == "#C_DECLAREAPI") {
        native_declaration(t);
        return true;
    }
    if (upper == "#NAMESPACE") {
        ns_stack_.push_back(ns_);
        if (next_) ns_ = next_->hash;
        g_node_namespace = ns_;
        skip(1);
        return true;
    }
    if (upper == "#ENDNAMESPACE") {
        ns_ = ns_stack_.empty() ? 0 : ns_stack_.back();
        if (!ns_stack_.empty()) ns_stack_.pop_back();
        g_node_namespace = ns_;
        return true;
    }
    if (upper == "#RANGECHECK") {
        app_->range_mode = 1;
        add(NK_RANGEMODE, t);
        return true;
    }
    if (upper == "#EXPLICIT") {
        app_->explicit_mode = 1;
        add(NK_EXPLICITMODE, t);
        return true;
    }
    if (upper == "#CLASS") {
        const Token* base = next_;
        if (base && base->next) class_record_add(app_, base->next->view(), base->view());
        skip(2);   // parent (possibly empty) and class name
        return true;
    }
    if (upper == "#INHERITED") {
        inherited_next_ = true;
        return true;
    }
    if (upper == "#CODE") {
        skip(1);
        return true;
    }
    // #ENDCLASS, #INHERITED and the directives of earlier passes.
    return true;
}

void NodeBuilder::registry_word(const Token* t, uint32_t hash, int index, Node* number_push) {
    const RegistryEntry& e = registry_entry(index);
    if (e.library) {
        Handler call = native_call_routine(e.arg_count, e.results, e.standard_decl);
        if (!call) {
            error(std::string(e.name) + " is declared with more than 16 arguments", t);
            return;
        }
        add(NK_API, t, nullptr, index, nullptr, call);
        return;
    }
    if (hash == HI_OFFSETVAR || hash == kHashClass3 || hash == kHashMultipleAssign) taint_targets();
    if (hash == kHashMultipleAssign)
        while (!targets_.empty() && targets_.back().reference) targets_.pop_back();
    if (hash == HI_DROPFCTSTACK || hash == HI_DROPALLFCTSTACK) {
        // The count is the number written right before, when there is one.
        double count = 0;
        if (number_push && number_push == app_->code_buffer) {
            count = number_push->number;
            remove(number_push);
        }
        add(hash == HI_DROPFCTSTACK ? NK_DROPFCTSTACK : NK_DROPALLFCTSTACK, t, nullptr, count, nullptr,
            e.handler);
        return;
    }
    add_builtin(index, t);
}

}  // namespace zal
