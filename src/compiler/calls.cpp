// Calls: built-ins and keywords of the registry, procedures of the program
// (found by signature), methods of the current class and of objects.
#include "compiler/postfix_marks.h"
#include "compiler/processor_impl.h"
#include "registry/keyword_hashes.h"
#include "registry/registry.h"
#include "platform/numtext.h"

namespace zal {

namespace {
bool is_typed(const Token* t) {
    return t && t->length > 1 && (t->text[t->length - 1] == '$' || t->text[t->length - 1] == '%') && t->text[0] != '&';
}
std::string class_method_name(const std::string& cls, const std::string& method) {
    return "__CLASSCODE_" + cls + "." + method;
}
}  // namespace

bool Processor::is_callable(const Token* t) const {
    if (!t || t->length == 0 || is_typed(t)) return false;
    char c = t->text[0];
    if ((c >= '0' && c <= '9') || c == '"' || c == '&' || c == '#' || c == '.' || c == '(' || c == ')') return false;
    std::string name(t->view());
    if (registry_lookup(t->hash) != kRegistryNotFound) {
        // Operators are registry entries too, but never callables.
        static const char* const operators[] = {"AND", "OR", "XOR", "NOT", "MOD", "DIV", "ASL", "ASR", "SHL", "SHR"};
        for (const char* op : operators)
            if (name == op) return false;
        return (c >= 'A' && c <= 'Z') || c == '_';
    }
    if (name.find('.') != std::string::npos) return true;
    if (tables_.procs.find_name(name, 0) >= 0 || tables_.procs.find_name(name, ns_override_ ? ns_next_ : ns_) >= 0) return true;
    if (class_ && tables_.procs.find_name(class_method_name(class_->name, name), 0) >= 0) return true;
    // An unknown word followed by "(" is a call of a missing procedure.
    return token_is(t->next, "(") && ((c >= 'A' && c <= 'Z') || c == '_');
}

// ":n" after a call: the number of results to keep.
int Processor::kept_results(bool* given) {
    *given = false;
    if (!at(":") || !cur_->next) return 0;
    const Token* n = cur_->next;
    if (!(n->text[0] >= '0' && n->text[0] <= '9')) {
        // Inside a CASE label list the colon ends the label.
        if (in_case_label_) return 0;
        error("Numeric value expected", n);
        advance();
        return 0;
    }
    advance();
    int count = to_int32(text_to_number(n->text));
    advance();
    *given = true;
    return count;
}

int Processor::argument_list(bool* passed_offset_address) {
    const Token* open = cur_;
    advance();
    int count = 0;
    if (at(")")) {
        advance();
        return 0;
    }
    ++expression_depth_;
    // Each argument is one value, also inside a several-output assignment.
    int saved_outputs = outputs_;
    outputs_ = 1;
    while (true) {
        if (!cur_ || at(";")) {
            error("Closing ) missing", cur_ ? cur_ : open);
            break;
        }
        if (at(",") || at(")")) {
            error("Expression expected", cur_);
            if (at(")")) {
                advance();
                break;
            }
            advance();
            continue;
        }
        bool stack_method = cur_->text[0] == '.';
        if (passed_offset_address && cur_->text[0] == '&' && token_is(cur_->next, "[")) *passed_offset_address = true;
        if (!starts_expression(cur_)) {
            error("Syntax error", cur_);
            advance();
            continue;
        }
        expression();
        if (!stack_method) ++count;
        if (at(",")) {
            advance();
            continue;
        }
        if (at(")")) {
            advance();
            break;
        }
        if (!cur_ || at(";")) {
            error("Closing ) missing", cur_ ? cur_ : open);
            break;
        }
        error("Syntax error", cur_);
        advance();
        if (at(")")) {
            advance();
            break;
        }
        if (at(",")) advance();
    }
    --expression_depth_;
    outputs_ = saved_outputs;
    return count;
}

// A registry entry is compiled as a built-in call before the procedure
// table is consulted: a program procedure named like a built-in (SIN, ADD)
// is reached only through its address or call by name.
int Processor::call(bool as_statement) {
    int index = registry_lookup(cur_->hash);
    if (index != kRegistryNotFound) return builtin_call(index, as_statement);
    return program_call(as_statement);
}

int Processor::builtin_call(int registry_index, bool as_statement) {
    const Token* name = cur_;
    const RegistryEntry& e = registry_entry(registry_index);
    bool variadic = e.variable_args != 0;
    if (variadic && e.stack_mark) emit("__SAVESP", name);
    advance();
    int args = 0;
    if (at("(")) {
        args = argument_list();
    } else if (!variadic && e.arg_count > 0) {
        error("Invalid number of input parameters", name);
    }
    if (!variadic && args != e.arg_count) {
        if (at_end() || args != 0 || token_is(name->next, "(")) error("Invalid number of input parameters", name);
    }
    emit(name->view(), name);
    bool given = false;
    int kept = kept_results(&given);
    if (given) return kept;
    (void)as_statement;
    return e.results;
}

int Processor::program_call(bool as_statement) {
    const Token* name_token = cur_;
    std::string name(name_token->view());
    uint32_t ns = ns_override_ ? ns_next_ : ns_;
    bool namespace_prefix = ns_override_;
    ns_override_ = false;
    bool inherited = inherited_next_;
    inherited_next_ = false;
    size_t dot = name.find('.');
    if (dot != std::string::npos && tables_.procs.find_name(name, ns) < 0)
        return method_call(name.substr(0, dot), name_token, as_statement, dot);
    advance();
    // The save mark goes before the arguments; the call token is followed by
    // the number of results kept and "__DROPFCTSTACK".
    if (namespace_prefix && out_.last && token_is(out_.last->prev, "::")) {
        // ":: NS" names the namespace of the call token itself: the mark goes before it.
        out_.current = out_.last->prev->prev;
        emit("__SAVESP", name_token);
        out_.current = out_.last;
    } else {
        emit("__SAVESP", name_token);
    }
    bool offset_address = false;
    int args = at("(") ? argument_list(&offset_address) : 0;
    bool given = false;
    int kept = kept_results(&given);
    if (!given) kept = outputs_;
    int first_kind = as_statement ? 0 : kept;
    int second_kind = as_statement ? kept : 0;
    // A call statement keeps nothing unless a count is written after it.
    int keep = as_statement && !given ? 0 : kept;
    auto finish = [&](uint8_t mark, const std::string& signature) {
        emit_marked(mark, signature, name_token);
        emit(std::to_string(keep), name_token);
        emit("__DROPFCTSTACK", name_token);
        return keep;
    };

    // Methods of the current class (and, after #INHERITED, of its parent).
    if (class_) {
        const ClassInfo* owner = class_;
        if (inherited && !class_->parent.empty()) owner = tables_.find_class(class_->parent);
        for (const ClassInfo* c = owner; c; c = c->parent.empty() ? nullptr : tables_.find_class(c->parent)) {
            int found = tables_.procs.find_call(class_method_name(c->name, name), args, first_kind, second_kind, ns);
            if (found >= 0) return finish(kMarkSelfCall, tables_.procs[found].signature);
            if (!inherited) break;
        }
    }
    int found = tables_.procs.find_call(name, args, first_kind, second_kind, ns);
    if (found < 0) {
        error("Proc or Func \"" + name + "\" not found", name_token);
        return 0;
    }
    if (offset_address) error("Cannot pass offset pointers to proc or func!", name_token);
    return finish(kMarkCall, tables_.procs[found].signature);
}

// obj$.method(args) or .method(args) on the value on the stack:
// "__SAVESP2", the arguments, 0xE5 "OBJ$.METHOD(n,k);r".
int Processor::method_call(const std::string& object, const Token* at_token, bool as_statement, size_t dot) {
    const Token* method = cur_;
    std::string method_name(method->view().substr(dot));   // ".NAME"
    check_private_method(object, method_name.substr(1), method);
    advance();
    emit("__SAVESP2", method);
    bool offset_address = false;
    int args = at("(") ? argument_list(&offset_address) : 0;
    if (offset_address) error("Cannot pass offset pointers to proc or func!", method);
    bool given = false;
    int kept = kept_results(&given);
    int results = given ? kept : (as_statement ? 0 : 1);
    std::string text = object + method_name + "(" + std::to_string(args) + "," + std::to_string(as_statement ? 0 : 1) +
                       ");" + std::to_string(results);
    emit_marked(kMarkObjectCall, text, at_token);
    return results;
}

void Processor::note_object_class(const std::string& object, const std::string& cls) {
    (in_proc_ ? local_object_classes_ : object_classes_)[object] = cls;
}

std::string Processor::class_of_object(const std::string& object) const {
    if (object == "SELF$") return body_class_;
    auto local = local_object_classes_.find(object);
    if (local != local_object_classes_.end()) return local->second;
    auto global = object_classes_.find(object);
    return global == object_classes_.end() ? std::string() : global->second;
}

// A method written PRIVATE may be called on an object only from the code of
// the class that defines it. Objects whose class is not known here (values
// on the stack, untyped variables) are left to the run time.
void Processor::check_private_method(const std::string& object, const std::string& method, const Token* at_token) {
    std::string cls = class_of_object(object);
    uint32_t ns = ns_override_ ? ns_next_ : ns_;
    for (const ClassInfo* c = cls.empty() ? nullptr : tables_.find_class(cls); c;
         c = c->parent.empty() ? nullptr : tables_.find_class(c->parent)) {
        int found = tables_.procs.find_name(class_method_name(c->name, method), ns);
        if (found < 0) continue;
        if (tables_.procs[found].declared_private && body_class_ != c->name)
            error("Cannot call a private proc or func outside it's class definition", at_token);
        return;
    }
}

}  // namespace zal
