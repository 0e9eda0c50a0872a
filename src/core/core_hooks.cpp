/*
 * Fills the machine's hook table with the core's FOREACH step, loop-state drop, by-kind copy and
 * front-insertion routines, so the machine reaches these services through the table.
 */
#include "core/core_hooks.h"

#include "core/foreach.h"
#include "core/list_ops.h"
#include "core/var_copy.h"
#include "vm/vm_hooks.h"

namespace zal {

namespace {

// ARGS$ of a variadic procedure: one element in front per argument.
void list_add_front(Var* list, double number, const void* data, bool wide, Var* ref) {
    list_ensure(list);
    ListElement* e = list_new_element(list);
    if (!e) return;
    // Linking after null puts the new element at the head of the chain.
    list_link_after(list, nullptr, e);
    element_set_copy(list, e, const_cast<void*>(data), number, wide ? uint32_t{VF_WIDE} : 0u, nullptr);
    if (ref)
        if (ElementExtra* x = element_extra_for_write(e)) x->referenced = ref;
    // A new version makes any variable standing on this element reload.
    element_mark_changed(e);
    list_make_current(list, e);
}

}  // namespace

void install_core_hooks() {
    g_vm_hooks.foreach_step = node_foreach;
    g_vm_hooks.foreach_drop_state = foreach_drop_state;
    g_vm_hooks.copy_by_kind = copy_by_kind;
    g_vm_hooks.list_add_front = list_add_front;
}

}  // namespace zal
