// The list element record and the mirroring between a list variable and
// its current element.
#pragma once
#include <cstdint>

#include "core/variable.h"

namespace zal {

struct Node;

struct ListElement {
    void* data;
    double number;
    uint32_t field_offset;
    Var* parent;
    uint32_t extents[8];
    uint32_t dims;
    int32_t elem_type;
    uint32_t elem_count;
    Var* referenced;        // element made from a by-reference argument
    uint32_t flags;         // value flags without PUBLIC and LIST
    OwnedBlock* owned;
    FieldDesc* fields;      // structure layout; descriptors owned by the element
    uint32_t checksum;
    uint32_t class_hash;
    Node* read_proc;
    Node* write_proc;
    Node* iterator;         // FOREACH node whose iteration stands here
    uint8_t column_major;
    ListElement* prev;
    ListElement* next;
};

uint32_t element_checksum(ListElement* e);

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
