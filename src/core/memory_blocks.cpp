// Memory blocks: variables that own a zeroed raw buffer of a fixed size
// (new, wnew, resize, free), and blocks that belong to no variable
// (malloc, released by free).
#include <cstring>
#include <mutex>
#include <unordered_set>

#include "core/builtin_args.h"
#include "core/memory_blocks.h"
#include "core/var_names.h"
#include "platform/arena.h"
#include "platform/numtext.h"

namespace zal {

namespace {

constexpr int64_t kMaxBlockBytes = int64_t(1) << 30;

// Blocks made by malloc, the only addresses free releases by address.
// They come from the process heap, so an unloaded program cannot take
// them away behind this set.
std::mutex g_malloc_lock;
std::unordered_set<void*> g_malloc_blocks;

bool give_block(Var* v, int32_t type, int64_t bytes, bool wide) {
    reset_variable(v, false, true);
    void* buffer = bytes >= 0 && bytes <= kMaxBlockBytes ? arena::alloc(heap_for_var(v), static_cast<size_t>(bytes))
                                                         : nullptr;
    if (!buffer) return false;   // the element type stays 0
    v->data = buffer;
    v->flags |= VF_OWNS_DATA | VF_MEMORY_BLOCK | (wide ? VF_WIDE : 0u);
    v->elem_type = type;
    return true;
}

// Arrays, structures, lists, objects and matrices keep their buffers' size
// in their shape; resizing the buffer alone would let element access run
// past its end.
bool shaped(const Var* v) {
    return v->elem_count || (v->flags & (VF_STRUCTURE | VF_LIST | VF_OBJECT | VF_MATRIX)) || v->parent;
}

void release_block_variable(Var* v) {
    reset_variable(v, false, true);
    v->number = 0;
}

}  // namespace

int64_t type_code_bytes(int32_t code) {
    switch (code) {
        case ET_PTR:
        case ET_U32: return 4;
        case ET_I64: return 8;
        default: return code < 0 ? -int64_t(code) : code;
    }
}

bool malloc_block_owned(const void* p) {
    std::lock_guard<std::mutex> guard(g_malloc_lock);
    return g_malloc_blocks.count(const_cast<void*>(p)) != 0;
}

void bi_new(Node*) {
    ArgCells args(2);
    Var* v = arg_target(args[0]);
    int32_t code = to_int32(cell_number(&args[1]));
    push_number(v && give_block(v, code, type_code_bytes(code), false) ? 1 : 0);
}

void bi_wnew(Node*) {
    ArgCells args(2);
    Var* v = arg_target(args[0]);
    int64_t units = to_int64(cell_number(&args[1]));
    bool made = v && units >= 0 && units <= kMaxBlockBytes / 2 &&
                give_block(v, static_cast<int32_t>(2 * units), 2 * units, true);
    push_number(made ? 1 : 0);
}

void bi_resize(Node*) {
    ArgCells args(2);
    Var* v = arg_target(args[0]);
    if (!v) return;
    int32_t code = to_int32(cell_number(&args[1]));
    int64_t bytes = type_code_bytes(code);
    if (shaped(v)) {
        report_runtime_error(false, "resize: [%s] is an array, structure, list, object or matrix",
                             v->name ? v->name : "");
        return;
    }
    if (bytes < 0 || bytes > kMaxBlockBytes || !(v->flags & VF_OWNS_DATA)) return;
    void* buffer = v->data ? arena::realloc(v->data, static_cast<size_t>(bytes))
                           : arena::alloc(heap_for_var(v), static_cast<size_t>(bytes));
    if (!buffer) return;
    v->data = buffer;
    if (v->flags & VF_MEMORY_BLOCK) {
        v->elem_type = code;
    } else if (bytes > 0) {
        // A text cut short keeps its terminator.
        size_t unit = (v->flags & VF_WIDE) ? 2 : 1;
        if (static_cast<size_t>(bytes) >= unit) std::memset(static_cast<char*>(buffer) + bytes - unit, 0, unit);
    }
}

void bi_malloc(Node*) {
    ArgCells args(1);
    int64_t bytes = to_int64(cell_number(&args[0]));
    void* block = bytes >= 0 && bytes <= kMaxBlockBytes ? arena::alloc(nullptr, static_cast<size_t>(bytes)) : nullptr;
    if (block) {
        std::lock_guard<std::mutex> guard(g_malloc_lock);
        g_malloc_blocks.insert(block);
    }
    push_number(arena::address_of(block));
}

void bi_free(Node*) {
    ArgCells args(release_marked_count());
    for (const Cell& c : args) {
        Var* v = c.var ? resolve_alias(c.var) : nullptr;
        if (v && (v->flags & VF_OBJECT)) {
            free_value(v, false);
            continue;
        }
        if (v && (v->flags & VF_MEMORY_BLOCK) && !c.slot) {
            release_block_variable(v);
            continue;
        }
        void* p = c.number != 0 ? arena::pointer_from(c.number) : c.slot ? c.slot : c.data;
        if (!p) continue;
        if (v && (v->flags & VF_OWNS_DATA) && v->data == p && !shaped(v)) {
            release_block_variable(v);
            continue;
        }
        bool owned;
        {
            std::lock_guard<std::mutex> guard(g_malloc_lock);
            owned = g_malloc_blocks.erase(p) != 0;
        }
        if (owned) {
            arena::free(p);
        } else {
            report_runtime_error(true, "free: 0x%08X is not a block made by malloc", arena::address_of(p));
        }
    }
}

}  // namespace zal
