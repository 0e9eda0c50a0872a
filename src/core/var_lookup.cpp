// Name resolution: object members, local scope, application globals,
// shared list, then dotted names (structure fields and object members).
#include <string>

#include "core/scope.h"
#include "core/var_names.h"
#include "registry/registry.h"
#include "platform/arena.h"
#include "vm/machine.h"

namespace zal {

Var* g_shared_list = nullptr;

Var* find_in_list_hash(Var* head, uint32_t hash) {
    for (Var* r = head; r; r = r->next)
        if (r->name && r->hash == hash) return r;
    return nullptr;
}

Var* find_in_list_ns(Var* head, uint32_t hash, uint32_t ns) {
    for (Var* r = head; r; r = r->next)
        if (r->name && r->hash == hash && r->ns == ns) return r;
    return nullptr;
}

Var* find_in_list(Var* head, const char* name) {
    if (!name) return nullptr;
    return find_in_list_hash(head, name_hash_upper(name));
}

static Var* find_in_globals(uint32_t hash, uint32_t ns) {
    if (!vm.app || !vm.app->globals) return nullptr;
    if (Var* r = find_in_list_ns(vm.app->globals, hash, ns)) return r;
    return ns ? find_in_list_ns(vm.app->globals, hash, 0) : nullptr;
}

// Member `member` of the object variable b. A dotted member (B.C$) goes
// on through member objects (C$ of member B$) and ends at a member or at a
// field of a member structure; `type` is the name's type character.
static Var* find_object_member(Var* b, std::string member, char type, uint32_t ns) {
    for (;;) {
        Var* members = static_cast<Var*>(arena::pointer_from(b->number));
        if (!members) return nullptr;
        vm.last_member_list = members;
        size_t dot = member.find('.');
        std::string own = dot == std::string::npos ? member : member.substr(0, dot) + type;
        Var* m = find_in_list_ns(members, name_hash(own), ns);
        if (m && vm.object != members && !(m->flags & VF_PUBLIC)) {
            report_runtime_error(false, "Variable '%s' cannot be accessed, it is private!", own.c_str());
            return nullptr;
        }
        if (!m || dot == std::string::npos) return m;
        b = resolve_alias(m);
        member.erase(0, dot + 1);
        if (b->flags & VF_STRUCTURE) {
            std::string field = b->name ? b->name : own;
            if (!field.empty()) field.pop_back();
            field += "." + member;
            return find_in_list_hash(b->scope ? b->scope : b, name_hash(field));
        }
        if (!(b->flags & VF_OBJECT)) return nullptr;
    }
}

// A.B$ where no list holds the whole name: B$ as a field of structure A$
// or as a member of object A$ (A.B.C$: C$ of B$ of A$, and so on).
static Var* find_member(const std::string& name) {
    size_t dot = name.find('.');
    std::string base = name.substr(0, dot);
    std::string member = name.substr(dot + 1);
    uint32_t ns = lookup_namespace();
    if (base == "GLOBAL") {
        if (!vm.app || !vm.app->globals) return nullptr;
        return resolve_alias(find_in_list_ns(vm.app->globals, name_hash(member), ns));
    }
    std::string base_var = base.empty() || base[0] != '$' ? base + name.back() : "__STACKTEMPOBJECT$";
    Var* b = resolve_alias(find_variable(base_var.c_str()));
    if (!b) return nullptr;
    if (b->flags & VF_STRUCTURE) {
        std::string bn = b->name ? b->name : "";
        if (!bn.empty()) bn.pop_back();
        std::string field = bn + "." + member;
        return find_in_list_hash(b->scope ? b->scope : b, name_hash(field));
    }
    if (b->flags & VF_OBJECT) return find_object_member(b, member, name.back(), ns);
    return nullptr;
}

Var* find_variable(const char* name, uint32_t hash) {
    vm.last_member_list = nullptr;
    if (!name && !hash) return nullptr;
    uint32_t ns = lookup_namespace();
    uint32_t h = hash ? hash : name_hash_upper(name);
    Var* r = nullptr;
    if (vm.object && (r = find_in_list_ns(vm.object, h, ns))) return r;
    if (vm.local_scope && (r = find_in_list_ns(vm.local_scope, h, ns))) return r;
    if ((r = find_in_globals(h, ns))) return r;
    if ((r = find_in_list_hash(g_shared_list, h))) return r;
    if (!name) return nullptr;
    std::string up = upper_name(name);
    if (up.find('.') == std::string::npos || up.size() < 2) return nullptr;
    return find_member(up);
}

Var* choose_creation_scope(Var* proposed, const char* name) {
    if (!name) return proposed;
    if (is_shared_name(name)) return g_shared_list;
    uint32_t h = name_hash_upper(name);
    if (proposed && find_in_list_ns(proposed, h, lookup_namespace())) return proposed;
    if (find_in_globals(h, lookup_namespace())) return vm.app->globals;
    return proposed;
}

}  // namespace zal
