// Procedure starts, parameters, calls of the program's procedures and of
// object methods, procedure addresses, native declarations, and the call
// resolution and entry selection at the end of the build.
//
// Calling sequence, as the processing pass writes it: "__SAVESP" before the
// first argument, the arguments, the call token, then the number of results
// the call site keeps and "__DROPFCTSTACK" (fused into one DROPFCTSTACK
// node). Parameter binding stops at the save mark, so a call with fewer
// arguments than parameters never takes the caller's cells.
#include <cstring>
#include "compiler/node_builder_impl.h"
#include "compiler/postfix_marks.h"
#include "registry/registry.h"
#include "platform/arena.h"
#include "platform/numtext.h"
#include "platform/text.h"
#include "vm/app_record.h"
#include "vm/native_library.h"
#include "vm/method_calls.h"
#include "vm/node_chain.h"

namespace zal {

namespace {

std::string name_of_signature(const std::string& signature) {
    return signature.substr(0, signature.find('('));
}

bool is_start_mark(uint8_t mark) {
    return mark == kMarkStartFunc || mark == kMarkStartNFunc || mark == kMarkForwardFunc || mark == kMarkForwardNFunc;
}

bool is_variadic_mark(uint8_t mark) {
    return mark == kMarkStartNProc || mark == kMarkStartNFunc || mark == kMarkForwardNProc || mark == kMarkForwardNFunc;
}

}  // namespace

static ProcEntry entry_of_definition(const Token* t, uint8_t mark, uint32_t ns, std::string* signature) {
    std::string text(t->text + 1, t->length - 1);
    bool is_private = text.size() > 0 && text[0] == '_';
    *signature = upper_ascii(text.size() > 3 ? text.substr(3) : std::string());
    ProcEntry entry;
    entry.signature = *signature;
    entry.name = name_of_signature(*signature);
    entry.function = is_start_mark(mark) || (text.size() > 1 && text[1] == '!');
    entry.variadic = is_variadic_mark(mark);
    entry.private_member = is_private || (!entry.name.empty() && entry.name[0] == '_');
    entry.ns = ns;
    size_t open = signature->find('(');
    if (open != std::string::npos) entry.param_count = std::atoi(signature->c_str() + open + 1);
    return entry;
}

void NodeBuilder::procedure_start(const Token* t, uint8_t mark) {
    std::string signature;
    ProcEntry entry = entry_of_definition(t, mark, ns_, &signature);
    bool variadic = entry.variadic;
    Node* start = add(variadic ? NK_STARTPROCUNDEF : NK_STARTPROC, t, signature.c_str(), entry.function ? 1 : 0);
    if (!start) return;
    start->jump_target = 1;
    start->aux = variadic ? 1 : 0;
    // A method's private mark is what its definition wrote; every method
    // counts as a member in the table, so that flag cannot tell.
    bool method = signature.rfind("__CLASSCODE_", 0) == 0;
    start->private_flag = (method ? t->length > 1 && t->text[1] == '_' : entry.private_member) ? 1 : 0;

    // The same signature may be defined once per namespace.
    int index = tables_.procs.find_in_namespace(signature, ns_);
    if (index < 0) index = tables_.procs.add(entry);
    tables_.procs[static_cast<size_t>(index)].first_node = start;
    tables_.procs[static_cast<size_t>(index)].forward = false;
    if (ProcRecord* record = app_add_procedure(app_, signature.c_str(), start)) {
        record->param_count = static_cast<uint8_t>(entry.param_count);
        record->is_function = entry.function;
        record->variadic = entry.variadic;
        record->member_or_private = entry.private_member;
        record->ns = static_cast<uint8_t>(entry.ns);
    }
    result_.has_procedures = true;
    if (entry.name == "MAIN" && !entry.function) {
        result_.entry = start;
        result_.entry_is_winmain = false;
    } else if (entry.name == "WINMAIN" && entry.function) {
        result_.entry = start;
        result_.entry_is_winmain = true;
    }

    open(OpenBlock::Proc, t);
    targets_.clear();   // a body starts with nothing to assign to
    proc_signature_ = signature;
    in_parameters_ = true;
    parameters_.clear();
}

void NodeBuilder::forward_declaration(const Token* t, uint8_t mark) {
    std::string signature;
    ProcEntry entry = entry_of_definition(t, mark, ns_, &signature);
    entry.forward = true;
    if (tables_.procs.find_signature(signature) < 0) tables_.procs.add(entry);
}

// Bindings run last parameter first: the last argument is on top. Each
// binding knows its parameter's position (aux), so that a call with fewer
// arguments gives them to the first parameters.
void NodeBuilder::parameter_end(const Token* t, bool variadic) {
    intptr_t position = static_cast<intptr_t>(parameters_.size());
    for (auto it = parameters_.rbegin(); it != parameters_.rend(); ++it) {
        std::string name = upper_ascii((*it)->view());
        Node* bind = add(NK_PARMSPUSHVAR, *it, name.c_str());
        if (bind) bind->aux = --position;
    }
    parameters_.clear();
    in_parameters_ = false;
    if (variadic) add(NK_NPARMS, t);
}

void NodeBuilder::program_call(const Token* t, uint8_t mark) {
    std::string signature = upper_ascii(std::string_view(t->text + 1, t->length - 1));
    Node* call = add(mark == kMarkCall ? NK_CALL : NK_SELFCALL, t, signature.c_str());
    // A method of the class hierarchy may be overridden by the class of the
    // object it runs on; the parent's initialiser and #INHERITED calls not.
    if (call && mark == kMarkSelfCall && !inherited_next_) call->handler = node_selfcall_virtual;
    inherited_next_ = false;
    calls_.emplace_back(call, t);
}

// 0xE5 "OBJ$.METHOD(n,k);r": a reference to the object, then OBJRUN with
// the method and the number of results kept.
void NodeBuilder::object_call(const Token* t) {
    std::string text(t->text + 1, t->length - 1);
    size_t dot = text.find('.');
    // A member object (A.B$.METHOD): the object's name ends at the last
    // typed name before the method.
    size_t typed = text.rfind("$.", text.find('('));
    if (typed != std::string::npos && dot != std::string::npos && typed + 1 > dot) dot = typed + 1;
    size_t semicolon = text.rfind(';');
    if (dot == std::string::npos) {
        error("Invalid object call", t);
        return;
    }
    std::string object = upper_ascii(text.substr(0, dot));
    std::string method = upper_ascii(text.substr(dot + 1, semicolon == std::string::npos ? std::string::npos : semicolon - dot - 1));
    double kept = semicolon == std::string::npos ? 0 : text_to_number(text.c_str() + semicolon + 1);
    bool on_stack_value = object == "STACK";
    if (on_stack_value) {
        object = "__STACKTEMPOBJECT$";
        taint_targets();
    }
    add(NK_NGPUSHVAR, t, object.c_str());
    Node* run = add(NK_OBJRUN, t, method.c_str(), kept);
    if (run) run->private_flag = kept == 0 ? 1 : 0;
    // The object is the value under the call's save marks (see OBJRUN).
    if (run && on_stack_value) run->aux = 1;
}

void NodeBuilder::procedure_address(const Token* t) {
    std::string signature = upper_ascii(std::string_view(t->text + 1, t->length - 1));
    int index = tables_.procs.find_signature(signature);
    if (index < 0) index = tables_.procs.find_name(name_of_signature(signature), g_node_namespace);
    if (index < 0) {
        error("Proc or Func \"" + signature + "\" not found", t);
        return;
    }
    Node* push = add(NK_PUSHPROCADDR, t, tables_.procs[static_cast<size_t>(index)].signature.c_str(), index + 1);
    addresses_.emplace_back(push, t);
}

// The directive and its five arguments: name, then library and function
// (the library is the quoted one, in whichever order), count, results.
void NodeBuilder::native_declaration(const Token* t) {
    const Token* args[5] = {};
    const Token* p = t->next;
    for (int i = 0; i < 5 && p; ++i, p = p->next) args[i] = p;
    next_ = p;
    if (!args[4]) return;
    std::string directive = upper_ascii(t->view());
    auto unquoted = [](const Token* a) {
        std::string s(a->view());
        if (s.size() >= 2 && s.front() == '"' && s.back() == '"') s = s.substr(1, s.size() - 2);
        return s;
    };
    bool library_first = args[1]->length && args[1]->text[0] == '"';
    if (!library_first && !(args[2]->length && args[2]->text[0] == '"')) library_first = true;
    std::string library = unquoted(library_first ? args[1] : args[2]);
    std::string function = unquoted(library_first ? args[2] : args[1]);
    int wide = directive == "#DECLAREAPI" || directive == "#C_DECLAREAPI";
    int standard = directive == "#DECLARE" || directive == "#DECLAREAPI";
    int index = registry_register_native(upper_ascii(args[0]->view()), library, function,
                                         to_int32(text_to_number(args[3]->text)),
                                         to_int32(text_to_number(args[4]->text)), wide, standard);
    if (index == kRegistryNotFound) return;
    // Declarations are resolved while the program is built; what cannot be
    // linked fails the build, unless an executable is being made for
    // another machine.
    NativeLinkResult linked = native_resolve(index);
    if (linked.link == NativeLink::Linked || options_.making_executable) return;
    // The linker repeats the declarations of used natives at the head of the list.
    for (int reported : unlinked_natives_)
        if (reported == index) return;
    unlinked_natives_.push_back(index);
    if (linked.first_failure) error("Cannot load library " + library + " (" + linked.why + ")", t);
    error("Error linking function " + function + " from library " + library, t);
}

void NodeBuilder::resolve_calls() {
    for (auto& [call, at] : calls_) {
        if (call->target) continue;
        // As the processing pass found it: the call site's namespace or the default one.
        int index = call->text ? tables_.procs.find_reachable(call->text, call->ns) : -1;
        if (index < 0 && call->text) index = tables_.procs.find_signature(call->text);
        Node* start = index >= 0 ? tables_.procs[static_cast<size_t>(index)].first_node : nullptr;
        if (!start) {
            error(std::string("Cannot resolve [") + (call->text ? call->text : "") + "] address", at);
            continue;
        }
        call->target = start;
        start->jump_target = 1;
        const ProcEntry& callee = tables_.procs[static_cast<size_t>(index)];
        call->aux = callee.variadic ? 0 : callee.param_count + 1;
    }
    for (auto& [push, at] : addresses_) {
        if (push->number == 0) continue;
        size_t index = static_cast<size_t>(push->number - 1);
        Node* start = index < tables_.procs.size() ? tables_.procs[index].first_node : nullptr;
        if (!start) {
            error(std::string("Cannot resolve [") + (push->text ? push->text : "") + "] address", at);
            continue;
        }
        push->number = arena::address_of(start);
        push->target = start;
        start->jump_target = 1;
    }
    calls_.clear();
    addresses_.clear();
}

}  // namespace zal
