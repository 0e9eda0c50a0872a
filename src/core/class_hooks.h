// What the variable store needs from classes and objects.
#pragma once
#include <cstdint>

#include "core/variable.h"

namespace zal {

struct Node;

// STARTPROC node of a method of the class named by its hash, found by
// signature (e.g. "DESTROY(0,0)") through the base classes, or null.
Node* find_class_procedure(uint32_t class_hash, const char* signature);

// Runs "DESTROY(0,0)" of the object v owns, releases its members and
// turns v into a plain empty variable.
void destroy_object(Var* v);

}  // namespace zal
