// Copy rules for whole variables (assignment and parameter binding): by
// value the target gets its own buffer, owned blocks and field records;
// by reference it stands for the source's value.
#pragma once
#include <string>

#include "core/list_element.h"
#include "core/variable.h"

namespace zal {

// Field records named after target (target base, '.', field name,
// suffix) for the source's field descriptors, pointing into buffer;
// nested structures recurse. Returns the new descriptor chain.
FieldDesc* make_field_records(Var* target, const FieldDesc* source_fields, char* buffer);
// Same with an explicit base name and scope; offsets are moved by shift
// (a nested structure placed inside another).
FieldDesc* make_fields(Var* owner, const std::string& base, Var* scope, const FieldDesc* source_fields,
                       char* buffer, uint32_t shift);
// A variable's name without its suffix, and the suffix.
std::string name_base(const Var* v);
char name_suffix(const Var* v);
// Re-points existing field records into a (moved) buffer.
void repoint_field_records(FieldDesc* fields, char* buffer);

void copy_array(Var* target, Var* source, bool by_reference);
void copy_structure(Var* target, Var* source, bool by_reference);
void copy_list(Var* target, Var* source, bool by_reference);
void copy_matrix(Var* target, Var* source, bool by_reference);
// Dispatches on the source's kind (LIST, STRUCTURE, array, MATRIX);
// false when the kind has no copy routine here (plain values, objects).
bool copy_by_kind(Var* target, Var* source, bool by_reference);

// Deep copy of one list element's value into another element.
void element_copy_from(Var* list, ListElement* target, const ListElement* source);

}  // namespace zal
