// The list element record and the mirroring between a list variable and
// its current element.
#pragma once
#include <cstdint>

#include "core/variable.h"

namespace zal {

struct Node;

// A link to a block of the low arena held in 32 bits: every arena address
// is below 4 GiB. It reads and assigns like the pointer it stands for.
template <class T>
class ArenaRef {
public:
    ArenaRef() = default;
    ArenaRef(T* p) : address_(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(p))) {}
    ArenaRef& operator=(T* p) {
        address_ = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(p));
        return *this;
    }
    operator T*() const { return reinterpret_cast<T*>(static_cast<uintptr_t>(address_)); }
    T* operator->() const { return *this; }

private:
    uint32_t address_ = 0;
};

// The parts of an element that only structures, arrays, matrices, objects,
// procedure references and by-reference elements use. An element holding a
// number or a text has none.
struct ElementExtra {
    uint32_t field_offset;
    uint32_t extents[8];
    uint32_t dims;
    int32_t elem_type;
    uint32_t elem_count;
    uint32_t class_hash;
    uint8_t column_major;
    Var* referenced;        // element made from a by-reference argument
    OwnedBlock* owned;
    FieldDesc* fields;      // structure layout; descriptors owned by the element
    Node* read_proc;
    Node* write_proc;
};

// One element of a list, allocated from the arena (48 bytes with the
// allocator's rounding, so that a list of numbers stays small).
struct ListElement {
    double number;
    void* data;
    Node* iterator;         // FOREACH node whose iteration stands here
    ArenaRef<ListElement> prev;
    ArenaRef<ListElement> next;
    ArenaRef<ElementExtra> extra;
    uint32_t flags;         // value flags without PUBLIC and LIST
    // Changes with every write of the element, so that another variable
    // standing on it knows to reload.
    uint32_t version;
};

// The element's extra parts; all zero when it has none.
const ElementExtra& element_extra(const ListElement* e);
// The extra parts to write, allocated (zeroed) in the element's heap when
// missing; null when there is no memory.
ElementExtra* element_extra_for_write(ListElement* e);
// Gives the element a new version: variables standing on it reload.
void element_mark_changed(ListElement* e);

ListElement* list_head(const Var* list);
ListElement* list_tail(const Var* list);
int list_chain_length(const Var* list);
// Allocates a zeroed element for this list's heap.
ListElement* list_new_element(Var* list);
void list_link_after(Var* list, ListElement* after, ListElement* e);    // after null: at head
void list_link_before(Var* list, ListElement* before, ListElement* e);  // before null: at tail
// Takes an element out of the chain (its links cleared); nothing is freed.
void list_unlink(Var* list, ListElement* e);
// Unlinks and frees an element and its owned data, moving iterations
// that stand on it. Does not touch the list variable's cursor.
void list_delete_element(Var* list, ListElement* e);
void list_free_chain(Var* list);

// Loads the variable from its current element (or clears its value when
// it has none).
void list_load(Var* list);
// Writes the variable's value into its current element (or into the
// pending element, which is then cleared and the current one reloaded).
void list_store_back(Var* list);
void list_make_current(Var* list, ListElement* e);
// The variable's field records stop pointing into the current element.
void list_detach_fields(Var* list);
// Frees the current element's value (the element stays) and reloads.
void list_clear_current_value(Var* list);
// Reloads when the element was changed through another variable.
void list_refresh(Var* list);

// Puts a copy of a value into an element (texts and buffers duplicated,
// structures with their layout, owned blocks duplicated).
void element_set_copy(Var* list, ListElement* e, void* data, double number, uint32_t flags, Var* source);

}  // namespace zal
