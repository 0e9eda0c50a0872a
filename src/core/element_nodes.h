// Element and field addressing: a[i], a[i, j], s[k], list[i], m[i].
// The built-ins __offset (variable, save mark, indexes) and __offset1
// (variable, one index) and the fused node kinds whose variable is named by
// the node text: OFFSET2 (indexes above the last save mark), OFFSET2_1
// (one index on the stack) and OFFSET2_2 (the index is the node number).
#pragma once

namespace zal {

struct Node;
struct Var;

void bi_offset(Node* node);
void bi_offset1(Node* node);
void node_offset2(Node* node);
void node_offset2_1(Node* node);
void node_offset2_2(Node* node);

// Pushes the element of v (aliases already followed) at the indexes.
void push_element(Var* v, const double* indexes, int count);

}  // namespace zal
