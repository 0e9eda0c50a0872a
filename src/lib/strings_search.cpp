// length, mid, pos, rpos, cpos, npos. The searched text decides the width:
// a wide s is searched with sub converted to wide, an 8-bit s with sub as
// 8-bit text.

#include "core/builtin_args.h"
#include "lib/cell_text.h"
#include "lib/lib_handlers.h"
#include "lib/text_algorithms.h"

namespace zal {

namespace {

// sub, s[, start] popped; the search runs in the width of s.
template <typename Search>
void search(int argc, Search run) {
    ArgCells args(argc);
    CellText sub(args[0]);
    CellText s(args[1]);
    int32_t start = argc > 2 ? cell_int(args[2]) : 0;
    long result = s.wide() ? run(sub.units(), s.units(), start) : run(sub.narrow(), s.narrow(), start);
    push_number(static_cast<double>(result));
}

}  // namespace

void bi_length(Node*) {
    Cell c = *pop_cell();
    push_number(static_cast<double>(CellText(c).length()));
}

void bi_mid(Node*) {
    ArgCells args(3);
    CellText s(args[0]);
    int32_t start = cell_int(args[1]);
    int32_t count = cell_int(args[2]);
    if (s.wide()) push_wide_result(textops::middle(s.units(), start, count));
    else push_text_result(textops::middle(s.narrow(), start, count));
}

void bi_pos(Node*) {
    search(2, [](auto sub, auto s, int32_t) { return textops::find_from(sub, s, 0); });
}

void bi_rpos(Node*) {
    search(2, [](auto sub, auto s, int32_t) { return textops::find_last(sub, s); });
}

void bi_cpos(Node*) {
    search(2, [](auto sub, auto s, int32_t) { return textops::count_of(sub, s); });
}

void bi_npos(Node*) {
    search(3, [](auto sub, auto s, int32_t start) { return textops::find_from(sub, s, start); });
}

}  // namespace zal
