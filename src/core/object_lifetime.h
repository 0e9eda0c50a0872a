// Objects: member lists headed by a record that carries the class name,
// held by OBJECT variables that own them or only refer to them.
#pragma once
#include <cstdint>
#include <string>

#include "core/variable.h"

namespace zal {

namespace arena { struct Heap; }
struct App;

// The head of a live object at this address (a record made by object
// creation that still carries its class name), else null. Any number is
// safe to ask about.
Var* object_at(double address);
// Like object_at, but also answers for a destroyed object's head (its
// class name is gone), so range mode can tell "invalid" from "unknown".
Var* object_head_at(double address);
inline const char* object_class_name(const Var* head) { return head ? static_cast<const char*>(head->data) : nullptr; }

// Frees v's value and makes it the owner of a new object of the class
// (upper-cased), whose "__INIT(0,0)" runs at once.
void object_create(Var* v, std::string_view class_name);
// v becomes a non-owning reference of that class to the address.
void object_refer(Var* v, std::string_view class_name, double address);
// "DESTROY(0,0)" with the object pending, then its members released; the
// head goes back to its heap's pool of heads.
void object_destroy_head(Var* head);
// Object copy (owning source): target owns a new object of the source's
// class whose members are copies of the source's. A non-owning source, or
// by_reference, gives a non-owning reference to the same object.
void object_copy(Var* target, Var* source, bool by_reference);
// A copy of from's value (by its kind), read and write procedures and
// PUBLIC mark in to.
void copy_variable_value(Var* to, Var* from);
// Changes whenever a heap's object heads go away: a head checked under
// the same value is still a record.
uint32_t object_heap_epoch();
// The heap is being destroyed: its pooled heads go with it.
void forget_object_pool(arena::Heap* heap);

}  // namespace zal
