// Built-ins that load and run program text: the ones the loader serves
// outside run_builtins.cpp's own list.
#pragma once

namespace zal {

struct Node;

// evalstring(template): the template with each {expression} replaced by
// its value, evaluated in the caller's local scope.
void bi_evalstring(Node*);

}  // namespace zal
