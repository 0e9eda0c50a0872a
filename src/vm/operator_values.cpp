// Reading operands as numbers and texts, and pushing text results.
#include <cstring>
#include "platform/numtext.h"
#include "platform/text.h"
#include "vm/operators.h"
#include "vm/vm_hooks.h"

namespace zal {

// A number is written with number_to_text and a wide text is converted. An 8-bit text is copied up
// to its first NUL.
std::string cell_narrow_text(const Cell& c) {
    if (!c.data) return number_to_text(c.number);
    if (c.flags & CF_WIDE) return wide_to_narrow(static_cast<const char16_t*>(c.data));
    return static_cast<const char*>(c.data);
}

// A wide text is copied as it is. Every other value goes through its 8-bit text form.
std::u16string cell_wide_text(const Cell& c) {
    if (c.data && (c.flags & CF_WIDE)) return static_cast<const char16_t*>(c.data);
    return narrow_to_wide(cell_narrow_text(c));
}

// A bare number leaves vm.not_a_number untouched. Every text conversion sets it, and a wide text
// is first made 8-bit.
double cell_value_number(const Cell& c, bool* not_a_number) {
    if (!c.data) {
        if (not_a_number) *not_a_number = false;
        return c.number;
    }
    bool nan = false;
    double v;
    if (c.flags & CF_WIDE) v = text_to_number(cell_narrow_text(c).c_str(), &nan);
    else v = text_to_number(static_cast<const char*>(c.data), &nan);
    vm.not_a_number = nan;
    if (not_a_number) *not_a_number = nan;
    return v;
}

// A bare number always counts as numeric.
bool cell_is_numeric(const Cell& c) {
    if (!c.data) return true;
    if (c.flags & CF_WIDE) return is_numeric_text(cell_narrow_text(c).c_str());
    return is_numeric_text(static_cast<const char*>(c.data));
}

double cell_text_number(const Cell* c) { return cell_value_number(*c, nullptr); }

// An 8-bit text is returned in place with no copy. Numbers and wide texts are copied into a
// temporary text, and "" is returned if that cannot be made.
const char* cell_text(const Cell* c) {
    if (c->data && !(c->flags & CF_WIDE)) return static_cast<const char*>(c->data);
    std::string text = cell_narrow_text(*c);
    char* copy = new_temp_text(text.size());
    if (!copy) return "";
    std::memcpy(copy, text.data(), text.size());
    return copy;
}

// When no temporary text can be made, the number 0 is pushed instead of a text.
Cell* push_new_text(std::string_view text) {
    char* copy = new_temp_text(text.size());
    if (!copy) return push_number(0);
    if (!text.empty()) std::memcpy(copy, text.data(), text.size());   // an empty view may have no data
    return push_cell(0, copy, nullptr, nullptr, 0);
}

Cell* push_new_wide(std::u16string_view text) {
    char16_t* copy = new_temp_wide(text.size());
    if (!copy) return push_number(0);
    if (!text.empty()) std::memcpy(copy, text.data(), text.size() * sizeof(char16_t));
    return push_cell(0, copy, nullptr, nullptr, CF_WIDE);
}

// When neither operand is a matrix, returns false without calling the engine. The hook is given
// copies of the cells.
bool offer_matrix(int op_code, const Cell& left, const Cell& right) {
    if (!((left.flags | right.flags) & CF_MATRIX)) return false;
    Cell l = left, r = right;
    return g_vm_hooks.matrix_operator(op_code, &l, &r);
}

}  // namespace zal
