// The variable an in-place editor changes: the argument's variable, or the
// variable its text names (looked up only; no name, no edit).
#pragma once
#include <string>
#include <string_view>

#include "core/variable.h"
#include "vm/machine.h"

namespace zal {

struct EditTarget {
    Var* var = nullptr;     // null: nothing to edit
    void* slot = nullptr;   // an array element or field slot of var
    bool wide = false;      // the variable holds wide text
    std::string narrow;     // its current text (the text form of a number)
    std::u16string units;
    template <typename Ch>
    const std::basic_string<Ch>& text() const;
};

template <>
inline const std::string& EditTarget::text<char>() const { return narrow; }
template <>
inline const std::u16string& EditTarget::text<char16_t>() const { return units; }

EditTarget edit_target(const Cell& c);
// Stores the new text into the variable, in the width it is given.
void store_edit(const EditTarget& t, std::string_view text);
void store_edit(const EditTarget& t, std::u16string_view text);

}  // namespace zal
