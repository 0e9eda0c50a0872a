// How the string built-ins read their arguments: a cell's text in its own
// width (a number gives its text form), or converted to the width the
// built-in works in; counts and codes as 32-bit integers.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "vm/machine.h"

namespace zal {

class CellText {
public:
    explicit CellText(const Cell& c);
    CellText(const CellText&) = delete;
    CellText& operator=(const CellText&) = delete;

    bool wide() const { return wide_; }
    // The text as 8-bit (wide text converted to the code page).
    std::string_view narrow();
    // The text as wide (8-bit text converted from the code page).
    std::u16string_view units();
    template <typename Ch>
    std::basic_string_view<Ch> as();
    // Length in units of the text's own width.
    size_t length() const { return wide_ ? wide_view_.size() : narrow_view_.size(); }

private:
    bool wide_ = false;
    std::string_view narrow_view_;
    std::u16string_view wide_view_;
    std::string narrow_store_;
    std::u16string wide_store_;
    bool have_narrow_ = false;
    bool have_wide_ = false;
};

template <>
inline std::string_view CellText::as<char>() { return narrow(); }
template <>
inline std::u16string_view CellText::as<char16_t>() { return units(); }

// A cell's number (text converted by the value rules) truncated to 32 bits.
int32_t cell_int(const Cell& c);

// New temporary texts pushed as the result.
Cell* push_text_result(std::string_view text);
Cell* push_wide_result(std::u16string_view text);
template <typename Ch>
Cell* push_result(std::basic_string_view<Ch> text);
template <>
inline Cell* push_result<char>(std::string_view text) { return push_text_result(text); }
template <>
inline Cell* push_result<char16_t>(std::u16string_view text) { return push_wide_result(text); }

}  // namespace zal
