/*
 * Turns built-in arguments into paths, optional texts, result variables and bounded buffers for
 * the file routines.
 */
#include "lib/file_args.h"

#include "core/builtin_args.h"
#include "core/scope.h"
#include "lib/cell_text.h"
#include "platform/arena.h"
#include "platform/paths.h"
#include "platform/text.h"

namespace zal {

std::string cell_os_path(const Cell& c) {
    CellText text(c);
    return resolve_path(narrow_to_utf8(text.narrow()));
}

std::string cell_text_or_empty(const Cell& c) {
    // Any non-zero number is converted to its text form by CellText.
    if (!c.data && c.number == 0) return {};
    CellText text(c);
    return std::string(text.narrow());
}

void store_result_number(const Cell& target, double n) {
    if (!target.var && !target.data) return;
    Var* v = arg_target(target);
    if (!v) return;
    void* slot = target.var ? target.slot : nullptr;
    set_value(v, nullptr, n, slot, 0);
    // A whole untyped variable now holds a number, so it loses its wide flag.
    if (!slot && !v->elem_type) v->flags &= ~VF_WIDE;
}

BufferArg buffer_arg(const Cell& c) {
    // The address comes from a non-zero number first, then the text data, then the slot.
    void* p = c.number != 0 ? arena::pointer_from(c.number) : c.data ? c.data : c.slot;
    BufferArg b;
    if (!p || !arena::contains(p)) return b;
    long size = arena::block_size(p);
    if (size >= 0) {
        b.limit = static_cast<size_t>(size);
    } else {
        auto start = static_cast<const char*>(arena::region_start());
        // An address with no known block size may use the arena up to its end: in a 1000-byte
        // region, an address 600 bytes in gives a limit of 400.
        b.limit = arena::region_bytes() - static_cast<size_t>(static_cast<const char*>(p) - start);
    }
    b.bytes = static_cast<char*>(p);
    return b;
}

}  // namespace zal
