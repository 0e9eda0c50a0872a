// The set of live scopes made by alloceval.
#include <unordered_set>
#include "platform/arena.h"
#include "vm/eval_scopes.h"

namespace zal {

// Holds addresses only and owns no scope; an entry left behind after its memory is reused would
// make a new scope at that address count as live.
static std::unordered_set<const Var*> g_eval_scopes;

void note_eval_scope(Var* head) {
    if (head) g_eval_scopes.insert(head);
}

bool is_eval_scope(const Var* head) { return head && g_eval_scopes.count(head) != 0; }

bool forget_eval_scope(Var* head) { return g_eval_scopes.erase(head) != 0; }

// Erases by taking erase's returned iterator, which keeps the loop valid while entries are
// removed.
void forget_eval_scopes_in(arena::Heap* heap) {
    for (auto it = g_eval_scopes.begin(); it != g_eval_scopes.end();) {
        if (arena::heap_of(*it) == heap) it = g_eval_scopes.erase(it);
        else ++it;
    }
}

}  // namespace zal
