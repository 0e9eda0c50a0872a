// Creation of variable records: plain, undeclared (explicit-mode checks)
// and define (find or create, then set).
#include <cstring>
#include <string>

#include "core/scope.h"
#include "core/var_names.h"
#include "registry/registry.h"
#include "platform/arena.h"
#include "vm/machine.h"

namespace zal {

// Raised by create_variable for records made in the shared list or the application globals, and by
// move_to_list on every move.
uint32_t g_global_names_made = 0;

// True only for the current application's global list; a null scope or no application gives false.
static bool is_global_list(const Var* scope) { return vm.app && scope && scope == vm.app->globals; }

// A local record of the same name stands for a record made in another list.
static void alias_local_twin(Var* scope, Var* r) {
    // Works only when a local scope exists and the record was made in some other list: a local
    // record with the same hash, not already reached through r's alias chain, is aliased to r so
    // lookups through it land on the new record.
    if (!vm.local_scope || scope == vm.local_scope) return;
    Var* twin = find_in_list_hash(vm.local_scope, r->hash);
    if (twin && twin != r && resolve_alias(r) != twin) twin->alias = r;
}

// The heap follows the name: '%' names use the process heap, others the application heap; failure
// is reported and gives null.
static Var* allocate_record(const std::string& up) {
    Var* r = static_cast<Var*>(arena::alloc(heap_for_name(up), sizeof(Var)));
    if (!r) report_runtime_error(false, "Cannot allocate variable %s, not enough memory!", up.c_str());
    return r;
}

// Names must end in '$' or '%' and are stored upper-cased; a '%' name always goes to the shared
// list whatever scope was passed. With reuse, a record of the same hash already in that list is
// reset and returned instead of a second one being made.
Var* create_variable(Var* scope, const char* name, bool reuse) {
    if (!is_valid_var_name(name)) return nullptr;
    std::string up = upper_name(name);
    uint32_t h = name_hash(up);
    bool shared = is_shared_name(up);
    if (shared) scope = g_shared_list;

    if (reuse && scope) {
        if (Var* found = find_in_list_hash(scope, h)) {
            reset_variable(found, true, false);
            alias_local_twin(scope, found);
            // Records outside the global list take the namespace of the current instruction node.
            if (!is_global_list(scope)) found->ns = lookup_namespace();
            return found;
        }
    }

    // A record with a null name was freed by clear_scope and is taken before allocating; the
    // search starts after the head, so the head is never reused.
    Var* r = nullptr;
    if (scope)
        for (Var* p = scope->next; p; p = p->next)
            if (!p->name) { r = p; break; }
    if (!r) {
        r = allocate_record(up);
        if (!r) return nullptr;
        // New records go to the tail so the head stays the same record; with no scope the record
        // stays unlinked.
        if (scope) {
            Var* tail = scope;
            while (tail->next) tail = tail->next;
            tail->next = r;
            r->prev = tail;
        }
    }
    r->name = arena::strdup(heap_for_name(up), up.c_str());
    if (!r->name) {
        report_runtime_error(false, "Cannot allocate variable %s, not enough memory!", up.c_str());
        return nullptr;
    }
    r->hash = h;
    r->dot_pos = dot_position(up);
    if (shared || is_global_list(scope)) ++g_global_names_made;
    // With no list to join, the first shared or first local record becomes the head of its own
    // list, its scope pointing at itself.
    if (scope) {
        r->scope = scope;
    } else if (shared && !g_shared_list) {
        g_shared_list = r;
        r->scope = r;
    } else if (!shared && !vm.local_scope) {
        vm.local_scope = r;
        r->scope = r;
    }
    alias_local_twin(scope, r);
    if (!is_global_list(scope)) r->ns = lookup_namespace();
    return r;
}

// The explicit-mode error is skipped while __NOEXPLICITCHECK has set no_explicit_check; creation
// still goes on after the report.
Var* create_undeclared_variable(Var* scope, const char* name) {
    if (!name) return nullptr;
    if (vm.app && vm.app->explicit_mode && !vm.no_explicit_check)
        report_runtime_error(false, "Variable %s has not been defined!", name);
    std::string up = upper_name(name);
    size_t dot = up.find('.');
    // For "PT.X$" the base checked is "PT$"; a missing base or a structure base without that field
    // is reported, an object base is not.
    if (dot != std::string::npos && dot > 0) {
        std::string base = up.substr(0, dot) + "$";
        Var* b = find_variable(base.c_str());
        if (!b)
            report_runtime_error(true, "Variable %s has not been defined!", base.c_str());
        else if (resolve_alias(b)->flags & VF_STRUCTURE)
            report_runtime_error(true, "Variable %s has not been defined in struct %s!", up.c_str() + dot + 1,
                                 base.c_str());
    }
    // The record joins the list already holding the name (proposed list or globals), otherwise the
    // proposed one; reuse is off because no list holds it yet.
    return create_variable(choose_creation_scope(scope, up.c_str()), up.c_str(), false);
}

// Creates only when the name is found nowhere and is valid; the value is written to the record at
// the end of the alias chain.
Var* define_variable(const char* name, void* data, double number, void* slot, long size) {
    Var* r = find_variable(name);
    if (!r && is_valid_var_name(name)) r = create_variable(choose_creation_scope(vm.local_scope, name), name, true);
    r = resolve_alias(r);
    if (r) set_value(r, data, number, slot, size);
    return r;
}

}  // namespace zal
