// Structure declarations: struct and restruct.
#include <cstring>
#include <string>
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

// When nested is set, type holds the nested structure's total byte size, not a type code.
struct FieldSpec {
    std::string name;
    int32_t type = ET_I32;
    Var* nested = nullptr;
};

// args[0] is the target and is skipped. A text argument starts a new field with an uppercased
// name, and a repeated name reports an error and returns false. A later number sets the type code
// of the last field. A non-array structure variable makes the last field a nested structure.
// Numbers that come before any name are ignored.
bool collect_fields(const std::vector<Cell>& args, std::vector<FieldSpec>& fields) {
    for (size_t i = 1; i < args.size(); ++i) {
        const Cell& c = args[i];
        Var* sv = c.var ? resolve_alias(c.var) : nullptr;
        if (sv && (sv->flags & VF_STRUCTURE) && !fields.empty() && !sv->elem_count) {
            fields.back().nested = sv;
            fields.back().type = sv->elem_type;
        } else if (c.data) {
            FieldSpec f;
            f.name = upper_name(static_cast<const char*>(c.data));
            for (const FieldSpec& g : fields)
                if (g.name == f.name) {
                    report_runtime_error(false, "Duplicate field name [%s] in structure", f.name.c_str());
                    return false;
                }
            fields.push_back(f);
        } else if (!fields.empty()) {
            fields.back().type = to_int32(c.number);
            fields.back().nested = nullptr;
        }
    }
    return true;
}

// A nested field takes the structure's total size kept in its elem_type, with a negative size
// counted as 0.
uint32_t field_size(const FieldSpec& f) {
    return f.nested ? static_cast<uint32_t>(f.nested->elem_type > 0 ? f.nested->elem_type : 0)
                    : element_size(f.type);
}

// keep_buffer (restruct) detaches the old buffer and owned chain before the reset so that the
// reset does not free them, then re-adopts them under the new layout.
void declare_structure(bool keep_buffer) {
    std::vector<Cell> args = pop_marked_args();
    vm.no_explicit_check = 0;
    if (args.empty()) return;
    Var* v = arg_target(args[0]);
    if (!v) return;
    std::vector<FieldSpec> fields;
    if (!collect_fields(args, fields)) return;
    uint32_t size = 0;
    for (const FieldSpec& f : fields) size += field_size(f);

    void* buffer = nullptr;
    if (keep_buffer) {
        buffer = v->data;
        OwnedBlock* owned = v->owned;
        v->data = nullptr;
        v->owned = nullptr;
        v->flags &= ~VF_OWNS_DATA;
        reset_variable(v, false, true);
        // The old buffer is read with the new layout: it must be large enough.
        long have = buffer ? arena::block_size(buffer) : -1;
        // realloc may move the buffer, so the owned slots are rebased; those beyond the new size
        // lose their blocks.
        if (buffer && have >= 0 && have < static_cast<long>(size)) {
            void* grown = arena::realloc(buffer, size);
            if (grown) {
                owned_rebase(owned, buffer, have, grown, size);
                buffer = grown;
            }
        } else if (buffer && have < 0) {
            buffer = nullptr;
        }
        // With no buffer left, the owned blocks have no slots to live in, so they are freed.
        if (!buffer) owned_free_all(owned);
        v->owned = owned;
    } else {
        reset_variable(v, false, true);
    }
    if (!buffer) buffer = arena::alloc(heap_for_var(v), size ? size : 1);
    if (!buffer) return;
    // Size -1 adopts the buffer without copying it, and elem_type then keeps the structure's total
    // size.
    set_value(v, buffer, 0, nullptr, -1);
    v->flags |= VF_STRUCTURE | VF_OWNS_DATA;
    v->elem_type = static_cast<int32_t>(size);

    std::string base = name_base(v);
    char suffix = name_suffix(v);
    Var* scope = v->scope ? v->scope : v;
    FieldDesc* tail = nullptr;
    uint32_t offset = 0;
    // Offsets add up in declaration order with no padding. Fields A of ET_I32 (4 bytes) and B of
    // ET_F64 (8 bytes) lie at 0 and 4, giving a size of 12.
    for (const FieldSpec& spec : fields) {
        std::string name = base + "." + spec.name + suffix;
        // The field's own '$' or '%' is dropped so that the structure's suffix wins: structure S$
        // with field NAME% gives S.NAME$.
        if (!spec.name.empty() && (spec.name.back() == '$' || spec.name.back() == '%'))
            name = base + "." + spec.name.substr(0, spec.name.size() - 1) + suffix;
        Var* f = create_variable(scope, name.c_str(), true);
        if (!f) continue;
        f->parent = v;
        f->elem_type = spec.nested ? static_cast<int32_t>(field_size(spec)) : spec.type;
        f->field_offset = offset;
        f->data = static_cast<char*>(buffer) + offset;
        if (v->flags & VF_PUBLIC) f->flags |= VF_PUBLIC;
        // A nested structure's fields get records under this field's name, shifted by this field's
        // offset.
        if (spec.nested && spec.nested->fields)
            f->fields = make_fields(v, base + "." + spec.name, scope, spec.nested->fields,
                                    static_cast<char*>(buffer), offset);
        auto* d = static_cast<FieldDesc*>(arena::alloc(heap_for_var(v), sizeof(FieldDesc)));
        if (!d) continue;
        *d = {f, f->elem_type, offset, 0, tail, nullptr};
        if (tail) tail->next = d;
        else v->fields = d;
        tail = d;
        offset += field_size(spec);
    }
}

}  // namespace

void bi_struct(Node*) { declare_structure(false); }
void bi_restruct(Node*) { declare_structure(true); }

}  // namespace zal
