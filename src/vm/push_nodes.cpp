// Push nodes: constants, texts, variable values and references, and the
// fused two-push forms.
#include <cstring>
#include "vm/node_chain.h"
#include "vm/node_handlers.h"
#include "vm/var_access.h"

namespace zal {

// Pushes the text as a cell's data, with number 0, no variable or slot and no flags. The
// const_cast only fits push_cell's parameter type.
static inline void push_text(const char* text) {
    push_cell(0, const_cast<char*>(text), nullptr, nullptr, 0);
}

// Fused two-number nodes keep the first number's bytes in the text field. It is copied bytewise,
// so the pointer needs no alignment, and a null text yields 0.
static inline double first_number_of(const Node* n) {
    double first = 0;
    if (n->text) std::memcpy(&first, n->text, sizeof first);
    return first;
}

void node_pushint(Node* n) { push_number(n->number); }
void node_pushstr(Node* n) { push_text(n->text); }

// When node_variable yields null, nothing is pushed, so the stack ends one cell shorter than the
// node implies.
void node_pushvar(Node* n) {
    if (Var* v = node_variable(n)) push_variable_value(v);
}

// The "ng" forms push a reference to the variable where the plain forms push its value.
void node_ngpushvar(Node* n) {
    if (Var* v = node_variable(n)) push_variable_ref(v);
}

// The first number goes down first, so n->number ends on top of the stack.
void node_pushintint(Node* n) {
    push_number(first_number_of(n));
    push_number(n->number);
}

void node_pushintstr(Node* n) {
    push_number(n->number);
    push_text(n->text);
}

void node_pushstrint(Node* n) {
    push_text(n->text);
    push_number(n->number);
}

void node_pushintvar(Node* n) {
    push_number(n->number);
    node_pushvar(n);
}

void node_pushvarint(Node* n) {
    node_pushvar(n);
    push_number(n->number);
}

void node_pushngvarint(Node* n) {
    node_ngpushvar(n);
    push_number(n->number);
}

void node_pushstrvar(Node* n) {
    push_text(node_first_text(n));
    node_pushvar(n);
}

void node_pushstrstr(Node* n) {
    push_text(node_first_text(n));
    push_text(n->text);
}

// A null first variable pushes nothing, but the text is still pushed.
void node_pushvarstr(Node* n) {
    if (Var* v = node_first_variable(n)) push_variable_value(v);
    push_text(n->text);
}

void node_pushngvarstr(Node* n) {
    if (Var* v = node_first_variable(n)) push_variable_ref(v);
    push_text(n->text);
}

void node_pushvarvar(Node* n) {
    if (Var* v = node_first_variable(n)) push_variable_value(v);
    node_pushvar(n);
}

void node_ngpushvarvar(Node* n) {
    if (Var* v = node_first_variable(n)) push_variable_ref(v);
    node_ngpushvar(n);
}

}  // namespace zal
