// Class records of a program image and method lookup by class.
#pragma once
#include <cstdint>
#include <string>

#include "vm/machine.h"

namespace zal {

// One per class of an application, chained in declaration order.
struct ClassRecord {
    char* name;            // upper case
    uint32_t hash;
    char* base;            // upper-case name of the base class, or null
    uint32_t compiler_word;
    ClassRecord* next;
};

// Adds the record of a class (a second declaration of the name updates
// its base); the texts come from the application heap.
ClassRecord* class_record_add(App* app, std::string_view name, std::string_view base);
ClassRecord* class_record_find(const App* app, uint32_t hash);

// STARTPROC node of method `signature` ("GET(0,1)") for the class named by
// its hash: the class's own procedure, else its base class's (and so on),
// else the same search in the parent application. Null when none.
Node* class_method(App* app, uint32_t class_hash, const char* signature);
// The same with the retries of a call whose kind or argument count may
// differ from the procedure's: kind digit 0, argument count 0, both.
Node* class_method_relaxed(App* app, uint32_t class_hash, const std::string& signature);

}  // namespace zal
