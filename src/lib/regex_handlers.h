// The routines of the regular-expression built-ins.
#pragma once

namespace zal {

struct Node;

void bi_match(Node*);
void bi_search(Node*);
void bi_subexpcount(Node*);
void bi_subexp(Node*);

}  // namespace zal
