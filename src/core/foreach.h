// The FOREACH / FOREACHREV step over lists, arrays, arrays of structures,
// structures and matrices. Each running loop keeps a LoopState on its
// node (newest first), so nested and recursive loops do not interfere.
#pragma once
#include <cstdint>

namespace zal {

struct Node;
struct Var;
struct ListElement;

struct LoopState {
    ListElement* element;   // list loops: the element the loop stands on
    uint8_t restart;        // the element was deleted: stay on its successor
    long index;             // array, structure and matrix loops: position
    Var* loop_var;          // separate loop variable, or null
    Node* node;
    LoopState* older;       // next state of the same node
    LoopState* all_prev;    // every live state, for element deletion
    LoopState* all_next;
};

void node_foreach(Node* node);
// Drops the innermost iteration state of a FOREACH node (BREAK, an
// activation that ended inside the loop, node deletion).
void foreach_drop_state(Node* node);
// An element is being freed: loops standing on it move past it.
void loop_states_element_deleted(ListElement* e);
// Number of live iteration states (for tests and checks).
int live_loop_state_count();

}  // namespace zal
