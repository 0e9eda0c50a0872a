// Typed scalars and arrays: type, dim, sdim, tdim, redim, columnmajor,
// rowmajor, clear.
#include <cstring>
#include <vector>

#include "core/builtin_args.h"
#include "core/core_handlers.h"
#include "core/owned_blocks.h"
#include "core/scope.h"
#include "core/typed_slot.h"
#include "core/var_copy.h"
#include "core/var_names.h"
#include "platform/arena.h"
#include "platform/numtext.h"

namespace zal {

namespace {

// Buffers larger than this are refused like a failed allocation.
constexpr uint64_t kMaxArrayBytes = 1ull << 30;

// Up to eight extents and their product. The product is capped just above kMaxArrayBytes so that
// later size checks refuse it.
struct Shape {
    uint32_t extents[8] = {};
    uint8_t dims = 0;
    uint64_t count = 1;
};

// Arguments from index `first` on become extents, and any beyond the eighth are ignored.
// Non-positive numbers give 0, and a product below 1 is raised to 1. For example, 3,4 gives dims 2
// and count 12, while a single 0 still yields one element.
Shape read_shape(const std::vector<Cell>& args, size_t first) {
    Shape s;
    for (size_t i = first; i < args.size() && s.dims < 8; ++i) {
        double n = cell_number(&args[i]);
        uint32_t e = n > 0 ? to_uint32(n) : 0;
        s.extents[s.dims++] = e;
        s.count *= e;
        // The cap keeps the running product from overflowing 64 bits across eight large extents.
        if (s.count > kMaxArrayBytes) s.count = kMaxArrayBytes + 1;
    }
    if (s.count < 1) s.count = 1;
    return s;
}

void apply_shape(Var* v, const Shape& s) {
    std::memcpy(v->extents, s.extents, sizeof v->extents);
    v->dims = s.dims;
    v->elem_count = static_cast<uint32_t>(s.count);
}

// The variable is reset first. When the size is too large or the allocation fails, it stays reset
// and no error is reported. For example, count 12 with element size 8 needs 96 bytes.
void declare_array(Var* v, int32_t type, const Shape& s) {
    reset_variable(v, true, true);
    uint64_t bytes = s.count * element_size(type);
    if (bytes > kMaxArrayBytes) return;
    void* buffer = arena::alloc(heap_for_var(v), bytes);
    if (!buffer) return;
    v->data = buffer;
    v->flags |= VF_OWNS_DATA;
    v->elem_type = type;
    apply_shape(v, s);
}

// Field records of an array of structures: shape, and the column starts
// of a column-major layout.
void lay_out_fields(Var* v) {
    // Row-major fields keep their descriptor offset inside each record. Column-major fields get
    // consecutive columns, each as long as the element size times the count: fields of sizes 4 and
    // 8 over 10 elements start at 0 and 40.
    uint32_t column = 0;
    for (FieldDesc* d = v->fields; d; d = d->next) {
        Var* f = d->field;
        // A descriptor without a field variable is skipped before the column advances, so it takes
        // no column space.
        if (!f) continue;
        std::memcpy(f->extents, v->extents, sizeof f->extents);
        f->dims = v->dims;
        f->elem_count = v->elem_count;
        d->count = v->elem_count;
        uint32_t offset = v->column_major ? column : d->offset;
        f->field_offset = offset;
        f->data = v->data ? static_cast<char*>(v->data) + offset : nullptr;
        column += element_size(d->type) * v->elem_count;
    }
}

}  // namespace

// Every argument except the last is a variable given one element of the type named by the last
// argument. A failed allocation leaves that variable freed.
void bi_type(Node*) {
    std::vector<Cell> args = pop_marked_args();
    vm.no_explicit_check = 0;
    if (args.size() < 2) return;
    int32_t type = to_int32(cell_number(&args.back()));
    for (size_t i = 0; i + 1 < args.size(); ++i) {
        Var* v = arg_target(args[i]);
        if (!v) continue;
        free_value(v, false);
        void* buffer = arena::alloc(heap_for_var(v), element_size(type));
        if (!buffer) continue;
        v->data = buffer;
        v->elem_type = type;
        v->flags |= VF_OWNS_DATA;
    }
}

void bi_dim(Node*) {
    std::vector<Cell> args = pop_marked_args();
    vm.no_explicit_check = 0;
    if (args.empty()) return;
    // dim always makes ET_F64 elements; the extents start at the second argument.
    if (Var* v = arg_target(args[0])) declare_array(v, ET_F64, read_shape(args, 1));
}

void bi_sdim(Node*) {
    std::vector<Cell> args = pop_marked_args();
    vm.no_explicit_check = 0;
    if (args.size() < 2) return;
    Var* v = arg_target(args[0]);
    int32_t type = to_int32(cell_number(&args[1]));
    // Type codes are narrowed here, so only the remaining codes reach declare_array; unlisted
    // negatives below ET_I64 fall back to ET_F64.
    if (type == ET_PTR || type == ET_U32) type = ET_I32;
    if (type == ET_I64) type = ET_F64;
    if (type == 0 || type < ET_I64 || type == -6 || type == -7) type = ET_F64;
    if (v) declare_array(v, type, read_shape(args, 2));
}

void bi_tdim(Node*) {
    std::vector<Cell> args = pop_marked_args();
    vm.no_explicit_check = 0;
    if (args.empty()) return;
    Var* v = arg_target(args[0]);
    if (!v) return;
    // Only a plain structure qualifies: not already an array, and with a positive elem_type, which
    // tdim treats as the record size in bytes.
    if (!(v->flags & VF_STRUCTURE) || v->elem_count || v->elem_type <= 0) {
        report_runtime_error(false, "Variable [%s] type must be simple struct!", v->name ? v->name : "");
        return;
    }
    Shape s = read_shape(args, 1);
    // elem_type is the record size here, so 10 records of 24 bytes need 240.
    uint64_t bytes = s.count * static_cast<uint64_t>(v->elem_type);
    if (bytes > kMaxArrayBytes) return;
    void* buffer = arena::alloc(heap_for_var(v), bytes);
    if (!buffer) return;
    // The first element keeps the structure's current contents.
    if (v->data) std::memcpy(buffer, v->data, v->elem_type);
    void* old = v->data;
    // Rebasing happens before the free, while the old address still identifies slots inside the
    // first record.
    owned_rebase(v->owned, old, v->elem_type, buffer, v->elem_type);
    if (v->flags & VF_OWNS_DATA) arena::free(old);
    v->data = buffer;
    v->flags |= VF_OWNS_DATA | VF_STRUCTURE_ARRAY;
    apply_shape(v, s);
    lay_out_fields(v);
}

void bi_redim(Node*) {
    std::vector<Cell> args = pop_marked_args();
    vm.no_explicit_check = 0;
    if (args.empty()) return;
    Var* v = arg_target(args[0]);
    // Only arrays are resized; a scalar, with elem_count 0, is left alone.
    if (!v || !v->elem_count) return;
    Shape s = read_shape(args, 1);
    uint32_t esize = element_size(v->elem_type);
    uint64_t old_count = v->elem_count;
    // An equal count changes only the shape: 2x6 to 3x4 leaves the data where it is.
    if (s.count != old_count) {
        uint64_t bytes = s.count * esize;
        if (bytes > kMaxArrayBytes) return;
        bool columns = (v->flags & VF_STRUCTURE_ARRAY) && v->column_major;
        char* old = static_cast<char*>(v->data);
        if (columns) {
            // Each column moves to its new start; slots move with it.
            char* grown = static_cast<char*>(arena::alloc(heap_for_var(v), bytes));
            if (!grown) return;
            // keep is the number of elements that survive per column: growing from 10 to 15 copies
            // 10, and shrinking to 4 copies 4.
            uint64_t keep = s.count < old_count ? s.count : old_count;
            uint64_t old_col = 0, new_col = 0;
            for (FieldDesc* d = v->fields; d; d = d->next) {
                uint32_t fsize = element_size(d->type);
                if (old) std::memcpy(grown + new_col, old + old_col, keep * fsize);
                for (OwnedBlock* ob = v->owned; ob;) {
                    OwnedBlock* next = ob->next;
                    char* slot = static_cast<char*>(ob->slot);
                    // A slot belongs to this column when it lies inside the column's old span.
                    // Slots at or past keep are released; the others shift with the column.
                    if (old && slot >= old + old_col && slot < old + old_col + old_count * fsize) {
                        uint64_t index = (slot - old - old_col) / fsize;
                        if (index < keep) ob->slot = grown + new_col + (slot - old - old_col);
                        else owned_release(v->owned, ob);
                    }
                    ob = next;
                }
                // Old columns were old_count elements long and new ones are s.count long. For a
                // 4-byte field going from 10 to 15 elements, the next column moves from 40 to 60.
                old_col += old_count * fsize;
                new_col += s.count * fsize;
            }
            if (v->flags & VF_OWNS_DATA) arena::free(old);
            v->data = grown;
            v->flags |= VF_OWNS_DATA;
        } else {
            // An owned buffer is resized with realloc, which keeps its contents. A borrowed one is
            // copied into fresh memory and left alone.
            void* grown = old && (v->flags & VF_OWNS_DATA) ? arena::realloc(old, bytes)
                                                             : arena::alloc(heap_for_var(v), bytes);
            if (!grown) return;
            if (!(v->flags & VF_OWNS_DATA) && old)
                std::memcpy(grown, old, (s.count < old_count ? s.count : old_count) * esize);
            // Both spans are passed because realloc may have moved the data.
            owned_rebase(v->owned, old, old_count * esize, grown, bytes);
            v->data = grown;
            v->flags |= VF_OWNS_DATA;
        }
    }
    apply_shape(v, s);
    // Field variables receive the new extents and column starts.
    if (v->flags & VF_STRUCTURE_ARRAY) lay_out_fields(v);
}

// Only the flag changes; existing data is not rearranged, and field offsets change at the next
// tdim or redim.
void bi_columnmajor(Node*) {
    for (const Cell& c : pop_marked_args())
        if (Var* v = arg_target(c)) v->column_major = 1;
    vm.no_explicit_check = 0;
}

// Like columnmajor, this sets the flag without moving any data.
void bi_rowmajor(Node*) {
    for (const Cell& c : pop_marked_args())
        if (Var* v = arg_target(c)) v->column_major = 0;
    vm.no_explicit_check = 0;
}

void bi_clear(Node*) {
    for (const Cell& c : pop_marked_args())
        if (Var* v = arg_target(c)) reset_variable(v, false, true);
    vm.no_explicit_check = 0;
}

}  // namespace zal
