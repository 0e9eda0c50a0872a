// Operations on list variables used by the list built-ins and by other
// built-ins that produce lists.
#pragma once
#include <cstdint>

#include "core/list_element.h"

namespace zal {

// Empties the variable and makes it a LIST without elements (its parent
// is kept).
void list_reset(Var* list);
// Marks a variable LIST, freeing a value it held before.
void list_ensure(Var* list);
// New element after the tail / before the current element, made current,
// holding a copy of the value (source: the variable it came from, or null).
ListElement* list_append_value(Var* list, void* data, double number, uint32_t flags, Var* source);
ListElement* list_insert_value(Var* list, void* data, double number, uint32_t flags, Var* source);
// Appends a copy of a text (null: an element without text).
ListElement* list_append_text(Var* list, const char* text);
int list_count(const Var* list);
int list_position(const Var* list, const ListElement* e);
ListElement* list_at(const Var* list, long position);   // clamped to the tail; null when empty
// Deletes the current element; the next (or at the tail the previous)
// element becomes current.
void list_delete_current(Var* list);

}  // namespace zal
