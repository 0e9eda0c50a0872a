// The value kind number that vartype and ltype report.
#include "core/owned_blocks.h"
#include "core/scope.h"
#include "core/typed_slot.h"

namespace zal {

// Kinds: 0 nothing (a bare number also gives 0), 1 text, 7 wide text, 2 array, 8 structure array,
// 3 structure, 5 matrix, 6 memory block, 4 list when with_list_test; a field gives 1 for fixed
// text, 9 when its slot holds a block the structure owns, else 0.
int variable_kind(const Var* cv, bool with_list_test) {
    if (!cv) return 0;
    Var* v = const_cast<Var*>(cv);
    if (with_list_test && (v->flags & VF_LIST)) return 4;
    if (!v->parent) {
        if (!v->elem_count) {
            if (v->flags & VF_STRUCTURE) return 3;
            if (v->flags & VF_MATRIX) return 5;
            if (v->flags & VF_MEMORY_BLOCK) return 6;
            if (!v->data) return 0;
            return (v->flags & VF_WIDE) ? 7 : 1;
        }
        return (v->flags & VF_STRUCTURE) ? 8 : 2;
    }
    if (v->elem_type >= 0) return 1;
    if (v->data) {
        void* p = read_slot_address(v->data, v->elem_type);
        if (owned_find(v->parent->owned, p)) return 9;
    }
    return 0;
}

}  // namespace zal
