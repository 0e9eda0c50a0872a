// sizeof and size: the byte size of a value as the language counts it,
// and the allocated size of its buffer.
#include <cstring>

#include "core/builtin_args.h"
#include "core/memory_blocks.h"
#include "core/typed_slot.h"
#include "registry/builtin_bind.h"

namespace zal {

namespace {

// Reported for slot references and for values that have no data.
constexpr double kReferenceBytes = 8;

// Wide text counts 16-bit units up to a zero unit, so the result is a character count, not a byte
// count.
size_t text_length(const void* data, bool wide) {
    if (!data) return 0;
    if (!wide) return std::strlen(static_cast<const char*>(data));
    const auto* units = static_cast<const char16_t*>(data);
    size_t n = 0;
    while (units[n]) ++n;
    return n;
}

// Type codes may be negative; sizes use their absolute value, so -8 gives 8.
double magnitude(int32_t code) { return code < 0 ? -double(code) : double(code); }

}  // namespace

void bi_sizeof(Node*) {
    ArgCells args(1);
    const Cell& c = args[0];
    if (c.slot) {
        push_number(kReferenceBytes);
        return;
    }
    Var* v = c.var ? resolve_alias(c.var) : nullptr;
    if (!v) {
        push_number(c.data ? double(text_length(c.data, c.flags & CF_WIDE)) : kReferenceBytes);
        return;
    }
    // An array gives its count times the type code's magnitude, so 5 elements of code 4 give 20.
    // Text (type 0) gives its length without the terminator.
    if (v->elem_count) {
        push_number(double(v->elem_count) * magnitude(v->elem_type));
    } else if (v->elem_type == 0) {
        push_number(v->data ? double(text_length(v->data, v->flags & VF_WIDE)) : kReferenceBytes);
    } else {
        push_number(magnitude(v->elem_type));
    }
}

void bi_size(Node*) {
    ArgCells args(1);
    const Cell& c = args[0];
    // The arena's allocated size is used when known, else the text length plus its terminator.
    push_number(c.slot || !c.data ? kReferenceBytes : double(value_size(c.data)));
}

const BuiltinBinding* memory_block_builtin_bindings() {
    static const BuiltinBinding list[] = {
        {"new", bi_new},       {"wnew", bi_wnew}, {"resize", bi_resize}, {"free", bi_free},
        {"malloc", bi_malloc}, {"sizeof", bi_sizeof}, {"size", bi_size},   {nullptr, nullptr},
    };
    return list;
}

}  // namespace zal
