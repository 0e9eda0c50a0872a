// Scopes made by alloceval for running code in a scope of its own (the
// scope-handle run modes of eval).
#pragma once
#include "vm/machine.h"

namespace zal {

void note_eval_scope(Var* head);
// True for a live scope made by alloceval and not yet released by freeeval.
bool is_eval_scope(const Var* head);
// Forgets the scope; false when it was not one.
bool forget_eval_scope(Var* head);
// Forgets the scopes made in a heap that is being destroyed.
void forget_eval_scopes_in(arena::Heap* heap);

}  // namespace zal
