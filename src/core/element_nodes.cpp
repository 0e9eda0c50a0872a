/*
 * Pushes one addressed element onto the parameter stack: an array item, a list element, a matrix
 * item, a structure field, or a byte, text or typed number read raw from a block. The built-ins
 * and fused nodes pop their indexes first, then hand the target variable to push_element.
 * push_element dispatches by the variable's shape in a fixed order: arrays with an element count,
 * then lists, matrices, structures, and raw reads last. Out-of-range array and matrix indexes
 * report a runtime error and push 0, while most other misses push a zero cell.
 */
#include "core/element_nodes.h"

#include <cstring>

#include "core/builtin_args.h"
#include "core/list_element.h"
#include "core/list_ops.h"
#include "core/matrix_values.h"
#include "core/owned_blocks.h"
#include "core/scope.h"
#include "core/typed_slot.h"
#include "platform/arena.h"
#include "platform/numtext.h"
#include "vm/var_access.h"

namespace zal {

namespace {

// Element number by the index rule; -1 when it lies outside [0, count).
long element_number(const Var* v, const double* idx, int n, long count) {
    // One index is taken as the flat element number. Several indexes are combined only when their
    // count equals dims; any other count leaves e at 0.
    double e = 0;
    if (n == 1) {
        e = idx[0];
    } else if (n >= 2 && n == v->dims) {
        // Example with extents {3,4} and indexes {1,2}: column-major gives 2, then 2*3+1 = 7;
        // row-major gives 1, then 1*4+2 = 6.
        if (v->column_major) {
            for (int k = n - 1; k >= 0; --k) e = e * v->extents[k] + to_int64(idx[k]);
        } else {
            e = to_int64(idx[0]);
            for (int k = 1; k < n; ++k) e = e * v->extents[k] + to_int64(idx[k]);
        }
    }
    int64_t i = to_int64(e);
    // Example: with count 12, index 12 or -1 gives -1.
    return i >= 0 && i < count ? static_cast<long>(i) : -1;
}

void refuse_index(const Var* v, const double* idx, int n) {
    // The message shows only the first index, or empty text when there is none. The pushed 0 still
    // gives the caller a result cell.
    report_runtime_error(false, "Index %s out of range for %s", n ? number_to_text(idx[0]).c_str() : "",
                         v->name ? v->name : "array");
    push_number(0);
}

void push_value(Var* v, Value value, void* slot, uint32_t flags) {
    present_owned_pointer(v, value);
    push_cell(value.number, value.data, v, slot, flags | var_cell_flags(v));
}

void push_array_element(Var* v, const double* idx, int n) {
    long e = element_number(v, idx, n, v->elem_count);
    if (e < 0) return refuse_index(v, idx, n);
    // An array whose buffer is not allocated yields a zero cell that is still bound to the
    // variable.
    if (!v->data) return (void)push_cell(0, nullptr, v, nullptr, 0);
    uint64_t stride = element_size(v->elem_type);
    // In a row-major array of structures the records are interleaved, so one field's items lie a
    // whole record apart. The record size is kept in the parent's elem_type, as the FOREACH step
    // over such arrays also assumes.
    if (v->parent && (v->parent->flags & VF_STRUCTURE_ARRAY) && !v->parent->column_major)
        stride = static_cast<uint64_t>(v->parent->elem_type);
    char* slot = static_cast<char*>(v->data) + e * stride;
    Var* owner = v->parent ? v->parent : v;
    // The fast path applies only to F64 items with no matrix flag on the variable or its owner,
    // and an owner with no owned blocks.
    if (v->elem_type == ET_F64 && !((v->flags | owner->flags) & VF_MATRIX) && !owner->owned) {
        // A plain number array: no typed conversion, no block to present.
        double number;
        std::memcpy(&number, slot, sizeof number);
        push_cell(number, nullptr, v, slot, var_cell_flags(v));
        return;
    }
    push_value(v, typed_load(v, slot), slot, 0);
}

void push_list_element(Var* v, const double* idx, int n) {
    ListElement* e = list_at(v, n ? to_int64(idx[0]) : 0);
    if (!e) return (void)push_cell(0, nullptr, v, nullptr, 0);
    // Setting pending makes a later store-back write into this addressed element instead of the
    // list's current element.
    v->pending = e;
    uint32_t flags = CF_LIST_ELEMENT | ((e->flags & VF_WIDE) ? uint32_t{CF_WIDE} : 0u) | ((e->flags & VF_MATRIX) ? uint32_t{CF_MATRIX} : 0u);
    // A text element pushes number 0 with its data, and a number element pushes its number. The
    // element pointer on the cell ties the cell back to the element.
    push_cell(e->data ? 0 : e->number, e->data, v, nullptr, flags)->element = e;
}

void push_structure_field(Var* v, long position) {
    FieldDesc* d = v->fields;
    // Fields are counted from 0 along the descriptor chain; a position past the end leaves d null.
    for (long i = 0; d && i < position; ++i) d = d->next;
    if (position < 0 || !d || !d->field) return (void)push_cell(0, nullptr, v, nullptr, 0);
    Var* f = d->field;
    push_value(f, get_value(f, nullptr), nullptr, 0);
}

// Raw reads from a buffer that is not an array: bounds come from the block.
void push_raw_read(Var* v, const void* base_data, double base_number, const double* idx, int n) {
    // Without data, the number is taken as an arena address.
    auto* base = static_cast<const char*>(base_data ? base_data : arena::pointer_from(base_number));
    long size = base ? arena::block_size(base) : -1;
    // A buffer that is not an arena block is measured as a C string, including its terminator.
    if (size < 0 && base && base_data) size = static_cast<long>(std::strlen(base) + 1);
    int64_t p = to_int64(idx[0]);
    if (!base || size < 0 || p < 0) return (void)push_number(0);
    if (n == 1) {
        if (p >= size) return (void)push_number(0);
        push_cell(static_cast<uint8_t>(base[p]), nullptr, v, const_cast<char*>(base) + p, 0);
        return;
    }
    int32_t t = to_int32(idx[1]);
    auto fits = [&](int64_t offset, int64_t bytes) { return offset >= 0 && offset + bytes <= size; };
    double r = 0;
    // Type 0 returns the last p characters of the text before its first NUL. Example: "abcdef"
    // with p = 2 gives "ef"; a p beyond the length gives the whole text.
    if (t == 0) {
        long len = static_cast<long>(strnlen(base, size));
        long take = p < len ? static_cast<long>(p) : len;
        char* text = new_temp_text(take);
        std::memcpy(text, base + len - take, take);
        push_cell(0, text, nullptr, nullptr, 0);
        return;
    }
    if (t > 0) {
        // A positive type reads that many bytes from p, clipped at the block's end. Example: size
        // 10, p = 8, t = 5 gives 2 bytes; p at or past the end gives an empty text.
        int64_t take = fits(p, t) ? t : (p < size ? size - p : 0);
        char* text = new_temp_text(take);
        if (take > 0) std::memcpy(text, base + p, take);
        push_cell(0, text, nullptr, nullptr, 0);
        return;
    }
    // Negative types treat p as an item index of that width: I64 and F64 read at p*8, U32/I32/PTR
    // at p*4, I16 at p*2. Any other type reads one byte at p, and a read out of bounds yields 0.
    if ((t == ET_I64 || t == ET_F64) && fits(p * 8, 8)) {
        if (t == ET_F64) std::memcpy(&r, base + p * 8, 8);
        else { int64_t x; std::memcpy(&x, base + p * 8, 8); r = static_cast<double>(x); }
    } else if (t == ET_U32 && fits(p * 4, 4)) {
        uint32_t x; std::memcpy(&x, base + p * 4, 4); r = x;
    } else if ((t == ET_I32 || t == ET_PTR) && fits(p * 4, 4)) {
        int32_t x; std::memcpy(&x, base + p * 4, 4); r = x;
    } else if (t == ET_I16 && fits(p * 2, 2)) {
        int16_t x; std::memcpy(&x, base + p * 2, 2); r = x;
    } else if (t != ET_I64 && t != ET_F64 && t != ET_U32 && t != ET_I32 && t != ET_PTR && t != ET_I16 &&
               fits(p, 1)) {
        r = static_cast<uint8_t>(base[p]);
    }
    push_number(r);
}

// Indexes beyond this many are converted but never read: a multi-index
// element number needs exactly the array's dimensions (at most 8).
constexpr int kIndexesKept = 16;

// Pops the n index cells above the top and converts them, first index
// first; the cells stay readable because nothing is pushed meanwhile.
void pop_indexes(int n, double* idx) {
    // Popping only moves the top down n cells. The index cells are then read upward from the new
    // top through their up links, the first index first.
    for (int i = 0; i < n; ++i) pop_cell();
    Cell* c = vm.app->stack_top->up;
    for (int i = 0; i < n && c; ++i, c = c->up) {
        double x = cell_number(c);
        // Indexes past kIndexesKept are read but dropped, so idx never takes more than 16 values.
        if (i < kIndexesKept) idx[i] = x;
    }
}

void address_cell(const Cell& target, const double* idx, int n) {
    Var* v = target.var ? resolve_alias(target.var) : nullptr;
    // A cell with data but no variable is a bare buffer: it is read raw, using at most two
    // indexes.
    if (!v && target.data) {
        if (n == 0) return (void)push_number(0);
        return push_raw_read(nullptr, target.data, 0, idx, n >= 2 ? 2 : 1);
    }
    if (!v) v = arg_target(target);
    if (!v) return (void)push_number(0);
    push_element(v, idx, n);
}

}  // namespace

void push_element(Var* v, const double* idx, int n) {
    // Order matters: an element count wins over the list, matrix and structure flags.
    if (v->elem_count) return push_array_element(v, idx, n);
    if (v->flags & VF_LIST) return push_list_element(v, idx, n);
    if ((v->flags & VF_MATRIX) && v->data) {
        MatrixView m = matrix_view(v->data);
        long e = element_number(v, idx, n, static_cast<long>(m.count()));
        if (e < 0) return refuse_index(v, idx, n);
        return push_matrix_item(v, m, static_cast<size_t>(e));
    }
    if (v->flags & VF_STRUCTURE) return push_structure_field(v, n ? static_cast<long>(to_int64(idx[0])) : 0);
    if (n == 0) return (void)push_number(0);
    // Only two indexes reach a raw read, and the second one chooses the read type.
    push_raw_read(v, v->data, v->data ? 0 : v->number, idx, n >= 2 ? 2 : 1);
}

void bi_offset(Node*) {
    int n = count_above_mark();
    release_save_mark();
    double idx[kIndexesKept];
    pop_indexes(n, idx);
    // The target is copied because address_cell pushes, and a push may reuse the popped cell.
    Cell target = *pop_cell();
    address_cell(target, idx, n);
}

void bi_offset1(Node*) {
    // The single index lies above the target, so it is popped first.
    Cell* index = pop_cell();
    Cell target = *pop_cell();
    double i = cell_number(index);
    address_cell(target, &i, 1);
}

void node_offset2(Node* node) {
    int n = count_above_mark();
    release_save_mark();
    double idx[kIndexesKept];
    pop_indexes(n, idx);
    Var* v = resolve_alias(node_variable(node));
    if (!v) return (void)push_number(0);
    push_element(v, idx, n);
}

void node_offset2_1(Node* node) {
    double i = cell_number(pop_cell());
    Var* v = resolve_alias(node_variable(node));
    if (!v) return (void)push_number(0);
    push_element(v, &i, 1);
}

void node_offset2_2(Node* node) {
    // OFFSET2_2 takes nothing from the stack: its index is the node's number.
    double i = node->number;
    Var* v = resolve_alias(node_variable(node));
    if (!v) return (void)push_number(0);
    push_element(v, &i, 1);
}

}  // namespace zal
