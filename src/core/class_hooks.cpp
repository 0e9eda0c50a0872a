/*
 * Provides a fallback class lookup that finds nothing, overridden when a strong definition is
 * linked, and tears down objects. DESTROY runs with the members as the pending object, the members
 * are then cleared, and the variable emptied.
 */
#include "core/class_hooks.h"

#include "core/list_element.h"
#include "core/scope.h"
#include "platform/arena.h"
#include "vm/machine.h"

namespace zal {

__attribute__((weak)) Node* find_class_procedure(uint32_t, const char*) { return nullptr; }

void destroy_object(Var* v) {
    Var* members = static_cast<Var*>(arena::pointer_from(v->number));
    if (members && arena::contains(members)) {
        if (Node* destroy = find_class_procedure(v->class_hash, "DESTROY(0,0)")) {
            vm.pending_object = members;
            run_procedure(vm.app, destroy, nullptr);
        }
        clear_scope(members, true);
    }
    v->flags &= ~(VF_OBJECT | VF_OWNS_DATA);
    arena::free(v->data);
    v->data = nullptr;
    v->number = 0;
    v->class_hash = 0;
    if ((v->flags & VF_LIST) && v->current) list_store_back(v);
}

}  // namespace zal
