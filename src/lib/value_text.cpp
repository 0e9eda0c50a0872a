// str, wstr, fstr: text forms of values.
#include "lib/cell_text.h"
#include "lib/group_separators.h"
#include "lib/lib_handlers.h"

namespace zal {

// Inserts a comma every three digits left of the last '.', working right to left. For example,
// with "-1234567.89", out starts as ".89" and the digits 7, 6 and 5 go in. The fourth digit
// triggers a comma, which gives "1,234,567.89", and then the sign is put back in front.
std::string with_group_separators(std::string_view text) {
    size_t dot = text.rfind('.');
    size_t counted_end = dot == std::string_view::npos ? text.size() : dot;
    // A leading sign is not counted, so no separator follows it.
    size_t first = (!text.empty() && (text[0] == '-' || text[0] == '+')) ? 1 : 0;
    std::string out(text.substr(counted_end));
    int counter = 0;
    for (size_t i = counted_end; i > first; --i) {
        if (++counter > 3) {
            out.insert(out.begin(), ',');
            counter = 1;
        }
        out.insert(out.begin(), text[i - 1]);
    }
    out.insert(0, text.substr(0, first < counted_end ? first : counted_end));
    return out;
}

void bi_str(Node*) {
    Cell c = *pop_cell();
    CellText text(c);
    push_text_result(text.narrow());
}

void bi_wstr(Node*) {
    Cell c = *pop_cell();
    CellText text(c);
    push_wide_result(text.units());
}

// Like bi_str, but the narrow text is passed through with_group_separators before it is pushed.
void bi_fstr(Node*) {
    Cell c = *pop_cell();
    CellText text(c);
    push_text_result(with_group_separators(text.narrow()));
}

}  // namespace zal
