// Definitions (PROC, FUNC, NPROC, NFUNC, FORWARD), classes, #OBJECT and
// class-typed variables.
#include "compiler/linker.h"
#include "compiler/postfix_marks.h"
#include "compiler/processor_impl.h"
#include "registry/keyword_hashes.h"
#include "registry/registry.h"

namespace zal {

namespace {
// True for a token of at least two characters ending in '$' or '%' that does not start with '&':
// "X$" and "N%" pass, "$" and "&P$" do not. Parameters, objects and class-typed variables must
// pass it, and a dotted name that passes it is never split into class and method.
bool is_typed(const Token* t) {
    return t && t->length > 1 && (t->text[t->length - 1] == '$' || t->text[t->length - 1] == '%') && t->text[0] != '&';
}
}  // namespace

// Resets the per-body state, so a procedure or class initialiser starts with no open blocks, no
// declared names, no class bindings and no owning class; opener is kept as the body's definition
// token.
void Processor::open_body(const Token* opener) {
    in_proc_ = true;
    body_opener_ = opener;
    blocks_.clear();
    declared_.clear();
    first_op_done_ = false;
    body_class_.clear();
    local_object_classes_.clear();
}

void Processor::definition() {
    const Token* start = cur_;
    bool forward = false, is_private = false, is_override = false, force_link = false;
    // Modifiers may come in any order and may repeat; each one only sets its flag. Inside a class,
    // OVERRIDE, FORWARD and FORCELINK are reported, but their flags are still set.
    while (cur_ && (cur_->hash == H_FORWARD || cur_->hash == H_FORCELINK || cur_->hash == H_OVERRIDE ||
                    cur_->hash == H_PUBLIC || cur_->hash == H_PRIVATE)) {
        if (cur_->hash == H_FORWARD) forward = true;
        if (cur_->hash == H_PRIVATE) is_private = true;
        if (cur_->hash == H_OVERRIDE) is_override = true;
        if (cur_->hash == H_FORCELINK) force_link = true;
        if (class_ && cur_->hash == H_OVERRIDE) error("OVERRIDE is not supported in a class definition", cur_);
        else if (class_ && (cur_->hash == H_FORWARD || cur_->hash == H_FORCELINK))
            error("\"" + std::string(cur_->view()) + "\" is not supported in a class definition", cur_);
        advance();
    }
    (void)is_override;
    const Token* kind = cur_;
    if (!kind || !(kind->hash == H_PROC || kind->hash == H_FUNC || kind->hash == H_NPROC || kind->hash == H_NFUNC)) {
        error("PROC or FUNC statement expected", kind ? kind : start);
        return;
    }
    bool function = kind->hash == H_FUNC || kind->hash == H_NFUNC;
    bool variadic = kind->hash == H_NPROC || kind->hash == H_NFUNC;
    advance();
    // A method closes the class initialiser with END before the nesting check below, so the
    // class's first method is not taken as embedded in __INIT.
    if (class_init_open_) {   // the class initialiser ends where the first method starts
        emit("END", start);
        class_init_open_ = false;
        in_proc_ = false;
    }
    // Forward declarations are allowed inside a body or block; full definitions are not.
    if (!forward && (in_proc_ || !blocks_.empty())) error("Func or Proc definition cannot be embedded", start);
    if (!cur_) {
        error("PROC or FUNC statement expected", kind);
        return;
    }
    const Token* name_token = cur_;
    std::string name(name_token->view());
    advance();

    const ClassInfo* owner = class_;
    std::string method = name;
    size_t dot = name.find('.');
    // "SHAPE.DRAW" with SHAPE known gives owner SHAPE and method "DRAW". With an unknown class,
    // the error is reported, owner becomes null and the method part is still split off.
    if (dot != std::string::npos && !is_typed(name_token)) {
        owner = tables_.find_class(name.substr(0, dot));
        if (!owner) error("Class \"" + name.substr(0, dot) + "\" not found", name_token);
        method = name.substr(dot + 1);
    }
    // Every call of such a name would compile to the built-in.
    if (!owner && dot == std::string::npos && registry_lookup(name_token->hash) != kRegistryNotFound)
        error(name + " is the name of a built-in", name_token);
    // The CREATE and DESTROY rules apply only to methods of the class now being defined, not to
    // methods defined later with a dotted name.
    if (class_ && owner == class_) {
        if (method == "CREATE") {
            if (kind->hash != H_NPROC) error("Create proc definition must be NPROC", name_token);
            else if (!is_private) error("Create proc definition must be private", name_token);
        } else if (method == "DESTROY") {
            if (kind->hash != H_PROC) error("Destroy proc definition must be PROC", name_token);
            else if (!is_private) error("Destroy proc definition must be private", name_token);
        }
    }
    // Methods are registered and emitted under the mangled name, e.g. "__CLASSCODE_SHAPE.DRAW",
    // and their signature is built from it.
    if (owner) name = "__CLASSCODE_" + owner->name + "." + method;

    std::vector<const Token*> params;
    if (at("(")) {
        advance();
        // Commas between parameters are optional. A bad parameter is reported and skipped, but at
        // ";" the loop stops, so the error does not run into the next statement.
        while (cur_ && !at(")")) {
            if (is_typed(cur_)) {
                params.push_back(cur_);
            } else {
                error("Variable expected", cur_);
                if (at(";")) break;
            }
            advance();
            if (at(",")) advance();
        }
        if (at(")")) advance(); else error("Closing ) missing", cur_ ? cur_ : name_token);
    }
    // NPROC and NFUNC take their arguments through ARGS, so any listed parameters are dropped and
    // param_count stays 0.
    if (variadic && !params.empty()) {
        error("Cannot specify parameters for NPROC or NFUNC", name_token);
        params.clear();
    }

    ProcEntry entry;
    entry.name = name;
    entry.param_count = static_cast<int>(params.size());
    entry.function = function;
    entry.variadic = variadic;
    entry.forward = forward;
    // Every method, every PRIVATE definition and every name starting with '_' is a private member;
    // declared_private is set only for methods written with PRIVATE.
    entry.private_member = owner != nullptr || is_private || (!name.empty() && name[0] == '_');
    entry.declared_private = owner != nullptr && is_private;
    entry.ns = ns_;
    // Only a parameterless PROC MAIN or FUNC WINMAIN keeps its bare name as signature; "FUNC MAIN"
    // or "PROC MAIN(A$)" gets a built signature like any other procedure.
    bool entry_point = params.empty() && !variadic && ((name == "MAIN" && !function) || (name == "WINMAIN" && function));
    entry.signature = entry_point ? name : make_signature(name, entry.param_count, function ? 1 : 0);
    tables_.procs.add(entry);

    // The mark byte records all three choices, forward or start, variadic or not, function or not:
    // one of eight marks.
    uint8_t mark = forward ? (variadic ? (function ? kMarkForwardNFunc : kMarkForwardNProc)
                                       : (function ? kMarkForwardFunc : kMarkForwardProc))
                           : (variadic ? (function ? kMarkStartNFunc : kMarkStartNProc)
                                       : (function ? kMarkStartFunc : kMarkStartProc));
    // Flag characters: private, function, and the linker's keep mark.
    std::string flags;
    // Exactly three flag characters always follow the mark, which token_shown_text relies on when
    // it drops four bytes. The keep mark is never set inside a class.
    flags += is_private ? '_' : ' ';
    flags += function ? '!' : ' ';
    flags += force_link && !class_ ? static_cast<char>(kForceLinkFlag) : ' ';
    const Token* definition_token = emit_marked(mark, flags + entry.signature, name_token);
    if (forward) return;

    // The body starts right after the definition token, with each parameter emitted, declared and
    // bound to no class.
    open_body(definition_token);
    if (owner) body_class_ = owner->name;
    for (const Token* p : params) {
        emit(p->view(), p);
        declared_.insert(p->hash);
        local_object_classes_[std::string(p->view())].clear();
    }
    // Variadic bodies may use ARGS without declaring it, and method bodies may use SELF and
    // OBJECTNAME.
    if (variadic) declared_.insert(H_ARGS);
    if (owner) {
        declared_.insert(H_SELF);
        declared_.insert(H_OBJECTNAME);
    }
    emit(variadic ? "__ENDDECL2" : "__ENDDECL", name_token);
}

// #CLASS name [parent]
void Processor::class_directive() {
    // The second word is taken as parent only if it already names a class; anything else is left
    // for the next statement. Redefining a known class keeps its first entry and parent, but still
    // reopens it and emits a new initialiser.
    const Token* directive = cur_;
    advance();
    if (!cur_) return;
    const Token* name_token = cur_;
    std::string name(name_token->view());
    advance();
    std::string parent;
    if (cur_ && tables_.find_class(std::string(cur_->view()))) {
        parent = std::string(cur_->view());
        advance();
    }
    // A #CLASS while an initialiser is still open first closes that body with END.
    if (class_init_open_) emit("END", directive);
    emit("#CLASS", directive);
    emit(parent, directive);   // an empty token when there is no parent
    emit(name, name_token);
    if (!tables_.find_class(name)) {
        tables_.class_index[name] = tables_.classes.size();
        tables_.classes.push_back({name, parent});
    }
    class_ = tables_.find_class(name);

    // Each class gets an initialiser with no parameters or results, emitted with three blank flag
    // characters and registered as a private member.
    std::string init = "__CLASSCODE_" + name + ".__INIT(0,0)";
    const Token* init_token = emit_marked(kMarkStartProc, "   " + init, name_token);
    emit("__ENDDECL", name_token);
    ProcEntry entry;
    entry.signature = init;
    entry.name = "__CLASSCODE_" + name + ".__INIT";
    entry.private_member = true;
    entry.ns = ns_;
    tables_.procs.add(entry);
    open_body(init_token);
    body_class_ = name;
    class_init_open_ = true;
    declared_.insert(H_SELF);
    declared_.insert(H_OBJECTNAME);
    // With a parent, the initialiser's first statements call the parent's __INIT between __SAVESP
    // and __DROPFCTSTACK.
    if (!parent.empty()) {
        emit("__SAVESP", name_token);
        emit_marked(kMarkParentInit, "__CLASSCODE_" + parent + ".__INIT(0,0)", name_token);
        emit("0", name_token);
        emit("__DROPFCTSTACK", name_token);
    }
}

// Closes the initialiser if no method has closed it yet, then consumes the directive token and
// leaves class context.
void Processor::end_class(const Token* at_token) {
    if (class_init_open_) {
        emit("END", at_token);
        class_init_open_ = false;
        in_proc_ = false;
        body_class_.clear();
        local_object_classes_.clear();
    }
    emit("#ENDCLASS", at_token);
    advance();
    class_ = nullptr;
}

// Prescans the whole token list for each "#CLASS name", so a class name can be recognised before
// its #CLASS has been reached.
void Processor::note_announced_classes() {
    for (const Token* t = load_.tokens.first; t; t = t->next)
        if (token_is(t, "#CLASS") && t->next) announced_classes_.insert(std::string(t->next->view()));
}

// Procedures and built-ins of the same name keep their calls.
bool Processor::names_later_class(const Token* t) const {
    // True only for a name announced by #CLASS that is not yet defined, not a built-in, and not a
    // procedure in namespace 0 or in the current namespace (the override namespace when one is
    // pending).
    if (!t || !announced_classes_.count(std::string(t->view()))) return false;
    if (tables_.find_class(std::string(t->view()))) return false;
    if (registry_lookup(t->hash) != kRegistryNotFound) return false;
    std::string name(t->view());
    return tables_.procs.find_name(name, 0) < 0 && tables_.procs.find_name(name, ns_override_ ? ns_next_ : ns_) < 0;
}

// #OBJECT class obj$(args): "CLASS", obj$, "__class", "__SAVESP2", the
// arguments, obj$, "__classcreate".
void Processor::object_directive() {
    // An unknown class is reported but the directive is still emitted; a missing or untyped object
    // variable stops it. The argument list is optional.
    const Token* directive = cur_;
    advance();
    if (!cur_) return;
    const Token* class_token = cur_;
    std::string cls(class_token->view());
    if (!tables_.find_class(cls)) error("Class \"" + cls + "\" not found", class_token);
    advance();
    if (!is_typed(cur_)) {
        error("Variable expected", cur_ ? cur_ : directive);
        return;
    }
    const Token* object = cur_;
    advance();
    note_object_class(std::string(object->view()), cls);
    emit("\"" + cls + "\"", class_token);
    emit(object->view(), object);
    emit("__class", directive);
    emit("__SAVESP2", directive);
    if (at("(")) argument_list();
    emit(object->view(), object);
    emit("__classcreate", directive);
}

// CLASSNAME(var$); as a statement declares a reference of that class
// ("__class2"); otherwise, and always inside an expression, the value is
// taken as such an object ("__class3").
int Processor::class_use(bool as_statement) {
    // Returns the number of values left for an expression; a statement always returns 0.
    const Token* class_token = cur_;
    std::string cls(class_token->view());
    if (!tables_.find_class(cls)) error("Class \"" + cls + "\" not defined", class_token);
    advance();
    if (!at("(")) {
        error("Expression expected", cur_ ? cur_ : class_token);
        return 0;
    }
    advance();
    if (!is_typed(cur_)) {
        error("Variable expected", cur_ ? cur_ : class_token);
        return 0;
    }
    emit("\"" + cls + "\"", class_token);
    const Token* variable = cur_;
    emit(variable->view(), variable);
    advance();
    bool indexed = false;
    while (at("[")) {
        index_list(variable);
        indexed = true;
    }
    if (!at(")")) {
        error("Closing ) missing", cur_ ? cur_ : variable);
        return 0;
    }
    advance();
    // Only "CLASSNAME(var$)" with nothing after it, or only ";", declares. An indexed variable is
    // reported and gets no class binding, though "__class2" is still emitted.
    if (as_statement && (!cur_ || at(";"))) {
        if (indexed) error("Cannot classtype array here", variable);
        else note_object_class(std::string(variable->view()), cls);
        emit("__class2", class_token);
        return 0;
    }
    emit("__class3", class_token);
    // CLASSNAME(var$).method(...): the method runs on that object.
    int values = 1;
    while (values == 1 && at_stack_method()) values = method_call("STACK", cur_, as_statement && expression_depth_ == 0);
    // CLASSNAME(var$).member$: the member's value.
    if (values == 1 && !as_statement && cur_ && cur_->text[0] == '.' && is_typed(cur_) && !token_is(cur_->next, "(")) {
        emit("\"" + std::string(cur_->view().substr(1)) + "\"", cur_);
        emit("__OFFSETVAR", cur_);
        advance();
    }
    // A statement has no use for the chain's last value, so it is dropped.
    if (as_statement && values == 1) emit("DROPSTACK", class_token);
    return as_statement ? 0 : values;
}

}  // namespace zal
