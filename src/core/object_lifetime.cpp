/*
 * Creates, refers to, destroys and copies objects. An object is a head record in a variable's heap
 * whose member list holds its fields. An OBJECT variable keeps the head's address in its number
 * and its own copy of the class name in its data, with VF_OWNS_DATA marking the owner. object_at
 * checks an arbitrary address against the arena and the head mark before it is trusted. Destroyed
 * heads are kept per heap in head_pool for reuse; forget_object_pool drops a heap's pool and
 * advances an epoch.
 */
#include "core/object_lifetime.h"

#include <cstring>
#include <unordered_map>
#include <vector>

#include "core/class_hooks.h"
#include "core/class_records.h"
#include "core/list_element.h"
#include "core/scope.h"
#include "core/var_copy.h"
#include "core/var_names.h"
#include "platform/arena.h"
#include "platform/text.h"
#include "registry/registry.h"
#include "vm/machine.h"

namespace zal {

namespace {

// Heads of destroyed objects, per heap, reused by the next objects made
// there: instruction nodes cache member records by address, so a head
// and the records chained to it stay valid records while the heap lives.
std::unordered_map<arena::Heap*, std::vector<Var*>>& head_pool() {
    // A function-local static, created on first use.
    static std::unordered_map<arena::Heap*, std::vector<Var*>> pool;
    return pool;
}

// A head is a nameless record linked to itself as its own list, as a
// scope sentinel is, and marked by the element-type field.
constexpr int32_t kObjectHeadMark = 0x4F424A48;

// Any number may arrive here, so arena membership is checked before any field is read, then the
// block size, the missing name, the self link and the mark.
bool is_object_head(const Var* p) {
    return p && arena::contains(p) && arena::block_size(p) == static_cast<long>(sizeof(Var)) && !p->name &&
           p->scope == p && p->field_offset == static_cast<uint32_t>(kObjectHeadMark);
}

Var* new_head(arena::Heap* heap, const std::string& class_name) {
    Var* head = nullptr;
    auto& pool = head_pool();
    auto it = pool.find(heap);
    // A pooled head already has its self link and mark; only a fresh allocation sets them.
    if (it != pool.end() && !it->second.empty()) {
        head = it->second.back();
        it->second.pop_back();
    } else {
        head = static_cast<Var*>(arena::alloc(heap, sizeof(Var)));
        if (!head) return nullptr;
        head->scope = head;
        head->field_offset = static_cast<uint32_t>(kObjectHeadMark);
    }
    // Each reuse gives the head a fresh copy of the class name and a new class hash.
    head->data = arena::strdup(heap, class_name.c_str());
    head->flags = VF_OWNS_DATA;
    head->class_hash = name_hash(class_name);
    return head;
}

void run_with_object(Var* head, Node* start) {
    // A null start does nothing; otherwise the object is pending only while the procedure runs.
    if (!start) return;
    vm.pending_object = head;
    run_procedure(vm.app, start, nullptr);
    vm.pending_object = nullptr;
}

}  // namespace

Var* object_head_at(double address) {
    Var* p = static_cast<Var*>(arena::pointer_from(address));
    return is_object_head(p) ? p : nullptr;
}

Var* object_at(double address) {
    Var* head = object_head_at(address);
    // A head's class name is its own copy, or null once it was destroyed.
    return head && head->data ? head : nullptr;
}

void object_create(Var* v, std::string_view class_name) {
    if (!v) return;
    // v's old value is freed first, so when no head can be made v is left cleared.
    std::string upper = upper_ascii(class_name);
    free_value(v, false);
    arena::Heap* heap = heap_for_var(v);
    Var* head = new_head(heap, upper);
    if (!head) return;
    v->data = arena::strdup(heap, upper.c_str());
    v->number = arena::address_of(head);
    v->class_hash = head->class_hash;
    v->flags |= VF_OBJECT | VF_OWNS_DATA;
    if ((v->flags & VF_LIST) && v->current) list_store_back(v);
    // __INIT runs only after v fully holds the object.
    run_with_object(head, class_method(vm.app, head->class_hash, "__INIT(0,0)"));
}

void object_refer(Var* v, std::string_view class_name, double address) {
    if (!v) return;
    std::string upper = upper_ascii(class_name);
    // A reference of the same class only gets the new address. Otherwise owning and data-kind
    // flags are cleared, so v never owns the object.
    if ((v->flags & VF_OBJECT) && !(v->flags & VF_OWNS_DATA) && v->data && upper == static_cast<char*>(v->data)) {
        if (v->number != address) v->number = address;
        return;
    }
    free_value(v, false);
    v->data = arena::strdup(heap_for_var(v), upper.c_str());
    v->number = address;
    v->class_hash = name_hash(upper);
    v->flags = (v->flags | VF_OBJECT) & ~(VF_OWNS_DATA | VF_WIDE | VF_MATRIX | VF_MEMORY_BLOCK);
    if ((v->flags & VF_LIST) && v->current) list_store_back(v);
}

void object_destroy_head(Var* head) {
    // Skips null heads, destroyed heads and a head whose destructor is running; read_only is that
    // running mark.
    if (!head || !head->data || head->read_only) return;
    head->read_only = 1;   // a destructor that frees its own object ends here
    run_with_object(head, class_method(vm.app, head->class_hash, "DESTROY(0,0)"));
    // The heap is taken before clear_scope releases the members.
    arena::Heap* heap = arena::heap_of(head);
    clear_scope(head, true);   // frees the class name too
    // Written again so is_object_head still recognises the head after clear_scope.
    head->field_offset = static_cast<uint32_t>(kObjectHeadMark);
    head->class_hash = 0;
    head->read_only = 0;
    // A head outside any heap is not pooled.
    if (heap) head_pool()[heap].push_back(head);
}

void destroy_object(Var* v) {
    object_destroy_head(object_head_at(v->number));
    v->flags &= ~(VF_OBJECT | VF_OWNS_DATA);
    // Frees v's own copy of the class name after the object is destroyed.
    arena::free(v->data);
    v->data = nullptr;
    v->number = 0;
    v->class_hash = 0;
    if ((v->flags & VF_LIST) && v->current) list_store_back(v);
}

void copy_variable_value(Var* to, Var* from) {
    // Lists, structures, matrices, objects and whole arrays go through copy_by_kind. Any other
    // value is copied with its size, which is the arena block size or strlen + 1 for a text
    // outside the arena.
    if ((from->flags & (VF_LIST | VF_STRUCTURE | VF_MATRIX | VF_OBJECT)) || (from->elem_count && !from->parent)) {
        copy_by_kind(to, from, false);
    } else {
        Value value = get_value(from, nullptr);
        bool wide = from->flags & VF_WIDE;
        long size = -1;
        if (value.data) {
            size = arena::block_size(value.data);
            if (size < 0) size = static_cast<long>(std::strlen(static_cast<char*>(value.data)) + 1);
        }
        set_value(to, value.data, value.number, nullptr, value.data ? size : 0);
        if (wide) to->flags |= VF_WIDE;
    }
    to->read_proc = from->read_proc;
    to->write_proc = from->write_proc;
    to->flags |= from->flags & VF_PUBLIC;
}

void object_copy(Var* target, Var* source, bool by_reference) {
    if (!target || !source || target == source) return;
    Var* from = object_at(source->number);
    const char* class_name = source->data ? static_cast<const char*>(source->data) : "";
    // A reference is given when asked, when the source is not the owner, or when its object is
    // gone.
    if (by_reference || !(source->flags & VF_OWNS_DATA) || !from) {
        object_refer(target, class_name, source->number);
        return;
    }
    object_create(target, class_name);
    Var* to = object_at(target->number);
    if (!to) return;
    // Walks the source members after the head, skipping nameless records, and reuses a member the
    // new object already has with the same hash.
    for (Var* m = from->next; m; m = m->next) {
        if (!m->name) continue;
        Var* copy = find_in_list_hash(to, m->hash);
        if (!copy) copy = create_variable(to, m->name, false);
        if (copy) copy_variable_value(copy, resolve_alias(m));
    }
}

// Starts at 1 and rises by one on each forget_object_pool.
static uint32_t g_heap_epoch = 1;

uint32_t object_heap_epoch() { return g_heap_epoch; }

void forget_object_pool(arena::Heap* heap) {
    head_pool().erase(heap);
    ++g_heap_epoch;
}

}  // namespace zal
