// fill: a run of values assigned to a structure, an array, a matrix, a
// list or a typed buffer in one call.
#include <algorithm>
#include <cstring>
#include <vector>

#include "core/builtin_args.h"
#include "core/list_ops.h"
#include "core/matrix_values.h"
#include "core/typed_slot.h"
#include "core/var_names.h"
#include "lib/array_slots.h"
#include "lib/convert_handlers.h"
#include "platform/arena.h"

namespace zal {

namespace {

uint32_t value_flags(const Cell& c) { return (c.data && (c.flags & CF_WIDE)) ? uint32_t{VF_WIDE} : 0u; }

long fill_structure(Var* s, const ArgCells& args) {
    std::vector<Var*> fields;
    for (const FieldDesc* d = s->fields; d; d = d->next)
        if (d->field) fields.push_back(d->field);
    size_t n = std::min(fields.size(), args.size() - 1);
    for (size_t i = 0; i < n; ++i) {
        const Cell& c = args[i + 1];
        set_value(fields[i], c.data, c.data ? 0 : c.number, nullptr, c.data ? value_size(c.data) : 0);
    }
    return static_cast<long>(n);
}

long fill_array(Var* a, const ArgCells& args) {
    size_t n = std::min<size_t>(a->elem_count, args.size() - 1);
    for (size_t i = 0; i < n; ++i) {
        const Cell& c = args[i + 1];
        void* slot = array_slot(a, static_cast<uint32_t>(i));
        typed_store(a, slot, c.data, c.data ? 0 : c.number, c.data ? value_size(c.data) : 0);
    }
    return static_cast<long>(n);
}

// The values become the items of a new matrix that replaces the old one
// (built first: a value may be the target itself). A list whose current
// element is a matrix has that element replaced.
long fill_matrix(Var* m, const ArgCells& args) {
    MatrixBuilder b;
    for (size_t i = 1; i < args.size(); ++i) matrix_add_value(b, args[i]);
    void* block = b.finish(heap_for_var(m));
    if (!block) return 0;
    if (m->flags & VF_LIST) {
        if (!m->current) {
            arena::free(block);
            return 0;
        }
        element_set_copy(m, m->current, block, 0, VF_MATRIX, nullptr);
        arena::free(block);
    } else {
        void* old = m->data;
        m->data = block;
        if (old && (m->flags & VF_OWNS_DATA)) arena::free(old);
        m->flags |= VF_MATRIX | VF_OWNS_DATA;
    }
    return static_cast<long>(args.size() - 1);
}

long fill_list(Var* list, const ArgCells& args) {
    for (size_t i = 1; i < args.size(); ++i) {
        const Cell& c = args[i];
        list_append_value(list, c.data, c.data ? 0 : c.number, value_flags(c), nullptr);
    }
    return static_cast<long>(args.size() - 1);
}

// A memory block takes the values as 8-byte slots (a text gives its first
// bytes), the last slot cut at the end of the block.
long fill_block(Var* v, const ArgCells& args) {
    long bytes = buffer_bytes(v);
    long used = 0;
    for (size_t i = 1; i < args.size(); ++i) {
        long offset = static_cast<long>(i - 1) * 8;
        if (offset >= bytes) break;
        const Cell& c = args[i];
        long room = std::min<long>(8, bytes - offset);
        char* slot = static_cast<char*>(v->data) + offset;
        if (c.data) std::memcpy(slot, c.data, std::min<long>(room, value_size(c.data)));
        else std::memcpy(slot, &c.number, room);
        ++used;
    }
    return used;
}

// A typed scalar or other typed buffer: slot after slot of its element
// type, as many as the buffer holds.
long fill_typed(Var* v, const ArgCells& args) {
    const uint32_t size = element_size(v->elem_type);
    long slots = buffer_bytes(v) / static_cast<long>(size);
    long used = 0;
    for (size_t i = 1; i < args.size() && used < slots; ++i, ++used) {
        const Cell& c = args[i];
        void* slot = static_cast<char*>(v->data) + used * size;
        typed_store(v, slot, c.data, c.data ? 0 : c.number, c.data ? value_size(c.data) : 0);
    }
    return used;
}

// Kinds in this order: structure, array, matrix, list, typed buffer.
long fill_target(Var* target, const ArgCells& args) {
    if (!target) return 0;
    if ((target->flags & VF_STRUCTURE) && !target->elem_count) return fill_structure(target, args);
    if (target->elem_count) return target->data ? fill_array(target, args) : 0;
    if (target->flags & VF_MATRIX) return fill_matrix(target, args);
    if (target->flags & VF_LIST) {
        list_refresh(target);
        return fill_list(target, args);
    }
    if (!target->data) return 0;
    if (target->flags & VF_MEMORY_BLOCK) return fill_block(target, args);
    if (target->elem_type) return fill_typed(target, args);
    return 0;
}

}  // namespace

void bi_fill(Node*) {
    ArgCells args(release_marked_count());
    push_number(static_cast<double>(fill_target(args.empty() ? nullptr : arg_target(args[0]), args)));
}

}  // namespace zal
