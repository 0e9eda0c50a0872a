// Method calls on objects: OBJRUN (a method of an object value), the
// virtual form of SELFCALL, and calls of methods by name.
#pragma once
#include <string>

#include "vm/machine.h"

namespace zal {

void node_objrun(Node* n);
void node_selfcall_virtual(Node* n);

// Looks up `signature` for the object's class (with the relaxed retries),
// checks that a private method is called from its own object, and runs it
// with the object current. Reports and returns false when it cannot.
bool run_method(Var* head, const char* signature, Node** cache, uint32_t* cached_class);
inline bool run_method(Var* head, const std::string& signature, Node** cache, uint32_t* cached_class) {
    return run_method(head, signature.c_str(), cache, cached_class);
}

}  // namespace zal
