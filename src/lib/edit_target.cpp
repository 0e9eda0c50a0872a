/*
 * Finds the variable an in-place editor changes and writes the edited text back. edit_target
 * resolves the argument to a variable, directly or through the name its text gives, and captures
 * the current value as narrow or wide text. store_edit copies the new text into a temporary block
 * and sets it, keeping the variable's wide flag in step with the width stored.
 */
#include "lib/edit_target.h"

#include "core/scope.h"
#include "core/typed_slot.h"
#include "platform/numtext.h"
#include "platform/text.h"
#include "vm/operators.h"

namespace zal {

namespace {

Var* named_variable(const Cell& c) {
    if (c.var) return resolve_alias(c.var);
    std::string name = cell_narrow_text(c);
    return name.empty() ? nullptr : resolve_alias(find_variable(name.c_str()));
}

void store(const EditTarget& t, void* data, long bytes, bool wide) {
    if (!t.var) return;
    set_value(t.var, data, 0, t.slot, bytes);
    // Only a whole, untyped variable has its wide flag changed; an element or field slot, or a
    // typed variable, keeps its flags.
    if (!t.slot && !t.var->elem_type) {
        if (wide) t.var->flags |= VF_WIDE;
        else t.var->flags &= ~VF_WIDE;
    }
}

}  // namespace

EditTarget edit_target(const Cell& c) {
    EditTarget t;
    t.var = named_variable(c);
    if (!t.var) return t;
    // A slot is used only when the variable came by reference; a variable found by name is edited
    // whole.
    t.slot = c.var ? c.slot : nullptr;
    Value v = get_value(t.var, t.slot);
    present_owned_pointer(t.var, v);   // a text kept in a numeric slot
    // Any value that is not wide is read as narrow text, and a number is read as its text form.
    t.wide = v.data && !t.slot && (t.var->flags & VF_WIDE) && !t.var->elem_type;
    if (t.wide) {
        t.units = static_cast<const char16_t*>(v.data);
    } else {
        t.narrow = v.data ? static_cast<const char*>(v.data) : number_to_text(v.number);
    }
    return t;
}

void store_edit(const EditTarget& t, std::string_view text) {
    char* copy = new_temp_text(text.size());
    if (!copy) return;
    text.copy(copy, text.size());
    // The size counts the terminator: "abc" is stored as 4 bytes, and the wide overload stores it
    // as 8.
    store(t, copy, static_cast<long>(text.size() + 1), false);
}

void store_edit(const EditTarget& t, std::u16string_view text) {
    char16_t* copy = new_temp_wide(text.size());
    if (!copy) return;
    text.copy(copy, text.size());
    store(t, copy, static_cast<long>((text.size() + 1) * sizeof(char16_t)), true);
}

}  // namespace zal
