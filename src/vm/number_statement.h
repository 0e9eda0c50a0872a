// Statements of bare-number arithmetic run as one node.
//
// A number statement is a run of nodes that starts with a push (or a
// variable and a number, n$ * 2) and ends with what consumes its value: a named assignment (=2, +=2, -=2, *=2), a
// compound assignment built-in on a pushed variable or element (+= -= *=
// /=), the = built-in (or =5 of a constant) into a target pushed by
// reference at the head, a variable or an element of it, or an operator
// carrying the jump-if-false prefix of IF, WHILE and UNTIL. Between them:
// pushes of constants and variables, + - * / MOD DIV AND OR and the
// comparisons (built-in and fused kinds), and the element of a number array
// by one index, itself any such expression. An element is written only
// where the element assignment would store a plain number into the array's
// buffer (an array of numbers, not read-only, in range). The optimizer gives the first node the routine
// `node_number_statement` (as its own routine, under its save-mark prefix
// when it has one); the nodes stay in the chain as they are.
//
// The routine computes on plain doubles, from steps made once from the
// nodes. When every variable holds a bare number (or is an array of
// numbers, for an element read), every index is in range and no one-shot
// switch is up, it makes the statement's effect and continues after its last
// node. Otherwise it changes nothing and runs the first node's own routine,
// so the chain runs unfused: texts, aliases, read and write procedures and
// errors (with their positions) are those of the nodes.
#pragma once
#include "vm/machine.h"

namespace zal {

void node_number_statement(Node* head);
// Gives head the routine when the nodes from head on form a number
// statement (its steps are kept in a block of the application heap at the
// head's aux, freed with the node); returns the statement's last node, or
// null.
Node* make_number_statement(App* app, Node* head);

// The jump back of a counted loop whose body is number statements,
// increments, = of a constant, plain jumps and nested WHILE loops of them
// (set by the optimizer on the BRANCH node, the body's region kept at its
// aux, see number_region.h): runs the passes of the loop here, as long as
// the loop's own routine would step it in place and every statement
// computes in one run. A statement is run checked once per run of the
// routine, then with the records that run found, since nothing but these
// statements (writing bare numbers into bare-number variables and number
// arrays) runs in between; the variable and the end likewise after the
// first step. Anything else hands the run back to the nodes at the
// statement concerned.
void node_counted_number_loop(Node* branch);
bool make_counted_number_loop(App* app, Node* branch);

// The same for a counted loop whose end is an expression of bare numbers
// (FOR (j$, 0, n$ - 2 - i$), no step): the end is computed on every pass
// from steps kept at the BRANCH node's aux, as the head's nodes would
// compute it. Its body may also hold increments, plain jumps and nested
// WHILE loops of number statements, and each statement of it is trusted
// once it computed in a checked run (see number_region.h). Gives branch
// the routine when the loop is such a loop.
void node_counted_number_loop_by_end(Node* branch);
bool make_counted_loop_by_end(App* app, Node* branch);

// The plain jump back of a loop whose condition and body are number
// statements, increments and nested such loops (WHILE): runs the loop's
// passes here as long as every statement computes in one run, trusting a
// statement's records once it computed in a checked run; anything else
// hands the run back to the nodes at the statement concerned. Gives branch
// the routine (its region kept at aux) when the loop is such a loop.
void node_number_while_loop(Node* branch);
bool make_number_while_loop(App* app, Node* branch);

}  // namespace zal
