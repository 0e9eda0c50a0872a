// Building a list element by element for the conversion built-ins, and
// reading an element's value back as text.
#pragma once
#include <string>
#include <string_view>

#include "core/list_element.h"

namespace zal {

struct Cell;

// Empties the variable and makes it a list without elements.
void build_start(Var* list);
// New element after the tail holding its own copy of the text (8-bit or
// wide); the list's cursor is not moved.
ListElement* build_append_text(Var* list, std::string_view text);
ListElement* build_append_wide(Var* list, std::u16string_view text);
ListElement* build_append_number(Var* list, double number);
// Makes the first element current (or leaves the list without value).
void build_finish(Var* list);

// The variable a cell names when it is a list, else null.
Var* cell_list(const Cell& c);

// An element's value as text: a number in its text form, an 8-bit or wide
// text read no further than its buffer.
bool element_is_wide(const ListElement* e);
std::string element_narrow_text(const ListElement* e);
std::u16string element_wide_text(const ListElement* e);

}  // namespace zal
