// Structures to lists and back: structtolist, listtostruct,
// structdeftolist.
#include <cstring>
#include <string>
#include <vector>

#include "core/builtin_args.h"
#include "core/typed_slot.h"
#include "lib/convert_handlers.h"
#include "lib/list_build.h"

namespace zal {

namespace {

// Gives the argument's target only when it is flagged as a structure and has a field chain; any
// other argument gives null, which each caller turns into a result of 0.
Var* as_structure(const Cell& c) {
    Var* v = arg_target(c);
    return v && (v->flags & VF_STRUCTURE) && v->fields ? v : nullptr;
}

// A list element's value, copied out of the list before any field write
// can run a write procedure that changes the list.
struct ElementValue {
    // When false, the value is the number field and bytes stays empty.
    bool is_text = false;
    bool wide = false;
    std::string bytes;   // the text with its terminator
    double number = 0;
};

ElementValue copy_value(const ListElement* e) {
    ElementValue v;
    if (!e->data) {
        v.number = e->number;
        return v;
    }
    v.is_text = true;
    v.wide = e->flags & VF_WIDE;
    if (v.wide) {
        std::u16string t = element_wide_text(e);
        // Wide text is kept as the raw bytes of its UTF-16 units plus a two-byte terminator, so
        // "ab" gives 6 bytes.
        v.bytes.assign(reinterpret_cast<const char*>(t.c_str()), (t.size() + 1) * sizeof(char16_t));
    } else {
        std::string t = element_narrow_text(e);
        v.bytes.assign(t.c_str(), t.size() + 1);
    }
    return v;
}

}  // namespace

void bi_structtolist(Node*) {
    ArgCells args(2);
    Var* s = as_structure(args[0]);
    Var* list = arg_target(args[1]);
    // A structure used as its own target list also gives 0 and changes nothing.
    if (!s || !list || s == list) return (void)push_number(0);
    // Read every field before the list is reset: the structure may be
    // the list's own current element.
    std::vector<ElementValue> values;
    for (const FieldDesc* d = s->fields; d; d = d->next) {
        ElementValue v;
        // A descriptor without a field variable still takes a place and becomes the number 0, so
        // list positions follow the descriptor chain.
        if (d->field) {
            Value value = typed_load(d->field, d->field->data);
            present_owned_pointer(d->field, value);
            if (value.data) {
                v.is_text = true;
                // The loaded text is copied up to its first zero byte, without the terminator.
                v.bytes = static_cast<const char*>(value.data);
            } else {
                v.number = value.number;
            }
        }
        values.push_back(std::move(v));
    }
    build_start(list);
    for (const ElementValue& v : values) {
        if (v.is_text) build_append_text(list, v.bytes);
        else build_append_number(list, v.number);
    }
    build_finish(list);
    // The count includes descriptors that had no field variable.
    push_number(static_cast<double>(values.size()));
}

void bi_listtostruct(Node*) {
    ArgCells args(2);
    Var* list = cell_list(args[0]);
    Var* s = as_structure(args[1]);
    if (!list || !s) return (void)push_number(0);
    // Only descriptors with a field variable are filled, so the first element goes to the first
    // real field and empty descriptors are skipped.
    std::vector<Var*> fields;
    for (const FieldDesc* d = s->fields; d; d = d->next)
        if (d->field) fields.push_back(d->field);
    std::vector<ElementValue> values;
    // Copying stops at the shorter of list and fields: 5 elements and 3 fields copy 3 values and
    // return 3. Every value is copied before the first write, as ElementValue requires.
    for (const ListElement* e = list_head(list); e && values.size() < fields.size(); e = e->next)
        values.push_back(copy_value(e));
    for (size_t i = 0; i < values.size(); ++i) {
        const ElementValue& v = values[i];
        if (!v.is_text) {
            set_value(fields[i], nullptr, v.number, nullptr, 0);
            continue;
        }
        // Sizes of texts are read from their blocks: hand over arena copies.
        char* text = new_temp_text(v.bytes.size());
        // A field whose block cannot be allocated is left unchanged but still counts in the
        // result.
        if (!text) continue;
        std::memcpy(text, v.bytes.data(), v.bytes.size());
        // The size passed includes the terminator: 4 bytes for narrow "abc", 8 for wide "abc".
        set_value(fields[i], text, 0, nullptr, static_cast<long>(v.bytes.size()));
    }
    push_number(static_cast<double>(values.size()));
}

void bi_structdeftolist(Node*) {
    ArgCells args(2);
    Var* s = as_structure(args[0]);
    Var* list = arg_target(args[1]);
    if (!s || !list || s == list) return (void)push_number(0);
    std::vector<std::string> names;
    for (const FieldDesc* d = s->fields; d; d = d->next) {
        // A missing field or name gives an empty entry, keeping one entry per descriptor. Only the
        // part after the first dot is kept: "point.x" gives "x", "a.b.c" gives "b.c".
        const char* name = d->field && d->field->name ? d->field->name : "";
        const char* dot = std::strchr(name, '.');
        names.emplace_back(dot ? dot + 1 : name);
    }
    build_start(list);
    for (const std::string& n : names) build_append_text(list, n);
    build_finish(list);
    push_number(static_cast<double>(names.size()));
}

}  // namespace zal
