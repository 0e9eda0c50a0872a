// Handlers of the machine's own node kinds, by kind name.
#pragma once
#include "vm/machine.h"

namespace zal {

// Push nodes.
void node_pushint(Node*);
void node_pushstr(Node*);
void node_pushvar(Node*);
void node_ngpushvar(Node*);
void node_pushintint(Node*);
void node_pushintstr(Node*);
void node_pushstrint(Node*);
void node_pushintvar(Node*);
void node_pushvarint(Node*);
void node_pushngvarint(Node*);
void node_pushstrvar(Node*);
void node_pushstrstr(Node*);
void node_pushvarstr(Node*);
void node_pushngvarstr(Node*);
void node_pushvarvar(Node*);
void node_ngpushvarvar(Node*);

// Flow of control.
void node_startproc(Node*);     // also STARTPROCUNDEF, EXPECT, FIRST_OP
void node_endproc(Node*);
void node_branch(Node*);        // also ELSE
void node_if(Node*);            // also WHILE, UNTIL
void node_initfor(Node*);
void node_initforeach(Node*);
void node_for(Node*);
// Loop variable push heading a counted loop (see flow_nodes.cpp).
void node_counted_for(Node*);
// The in-place pass of a counted loop from its head node; false when the
// nodes must run.
bool step_counted_loop(Node* head);
// Steps a counted loop's bare-number variable towards end (down when end
// lies below start) and goes on at the FOR node, or after the loop once
// the variable passed end. True when the loop goes on.
inline bool advance_counted_loop(Var* v, double start, double end, Node* for_node) {
    const bool down = end < start;
    const double value = v->number + (down ? -1 : 1);
    v->number = value;
    const bool done = down ? value < end : value > end;
    vm.node = done ? for_node->target : for_node;
    return !done;
}
// Head of FOREACH over one list variable (set by the optimizer).
void node_list_foreach(Node*);
// BRANCH back to such a head (set by the optimizer).
void node_branch_to_list_loop(Node*);
// BRANCH back to a counted loop's head (set by the optimizer).
void node_branch_to_counted_loop(Node*);
void node_foreach_step(Node*);   // FOREACH: the step with state tracking
void node_break(Node*);
void node_pullcase(Node*);
void node_pushcase(Node*);
void node_pushintcase(Node*);
void node_dropfctstack(Node*);
void node_dropallfctstack(Node*);
void node_savesp(Node*);
void node_savesp2(Node*);
void node_rangemode(Node*);
void node_explicitmode(Node*);
void node_exit(Node*);
void node_halt(Node*);
void node_try(Node*);
void node_except(Node*);

// Prefix actions merged into a node (its own routine is in inner).
void prefix_save_mark(Node*);
void prefix_double_save_mark(Node*);
void prefix_drop(Node*);
void prefix_jump_if_false(Node*);
void prefix_jump(Node*);

// Calls.
void node_call(Node*);
void node_call_then_drop(Node*);   // CALL followed by its DROPFCTSTACK
void node_selfcall(Node*);
void node_parmspushvar(Node*);
void node_parmspushvarvar(Node*);
void node_return(Node*);
void node_nparms(Node*);
void node_pushprocaddr(Node*);
void node_addr(Node*);

// Assignment forms.
void node_assign2(Node*);
void node_assign3(Node*);
void node_assign4(Node*);
void node_assign5(Node*);
void node_inc2(Node*);
void node_dec2(Node*);
void node_inc3(Node*);
void node_dec3(Node*);
void node_inc4(Node*);
void node_dec4(Node*);
void node_addeq2(Node*);
void node_subeq2(Node*);
void node_muleq2(Node*);
void node_oreq2(Node*);
void node_xoreq2(Node*);
void node_andeq2(Node*);

// Fused operators.
void node_eq2(Node*);
void node_ne2(Node*);
void node_lt2(Node*);
void node_gt2(Node*);
void node_le2(Node*);
void node_ge2(Node*);
void node_add2(Node*);
void node_sub2(Node*);
void node_mul2(Node*);
void node_div2(Node*);
void node_add4(Node*);
void node_sub4(Node*);
void node_add5(Node*);
void node_sub5(Node*);
void node_mul5(Node*);
void node_div5(Node*);
void node_add6(Node*);
void node_sub6(Node*);
void node_mul6(Node*);
void node_div6(Node*);
void node_objaddr2(Node*);

}  // namespace zal
