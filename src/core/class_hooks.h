// What the variable store needs from classes and objects.
#pragma once
#include <cstdint>

#include "core/variable.h"

namespace zal {

struct Node;

// STARTPROC node of a class method found by signature (e.g.
// "DESTROY(0,0)"), or null. Defined weak here (no classes yet); the class
// code supplies the real lookup.
Node* find_class_procedure(uint32_t class_hash, const char* signature);

// Runs "DESTROY(0,0)" of the object v owns, clears its member list with
// release and turns v into a plain empty variable.
void destroy_object(Var* v);

}  // namespace zal
