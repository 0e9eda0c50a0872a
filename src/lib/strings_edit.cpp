// The in-place editors delete, insert, replace, change and strip. Each
// changes a variable in the width of the text it holds (the other
// arguments converted to that width) and leaves 0 as its result.

#include "core/builtin_args.h"
#include "lib/cell_text.h"
#include "lib/edit_target.h"
#include "lib/lib_handlers.h"
#include "lib/text_algorithms.h"

namespace zal {

namespace {

// Runs edit(current text) in the variable's width and stores the result.
template <typename Edit>
void edit_variable(const Cell& target, Edit edit) {
    EditTarget t = edit_target(target);
    if (t.var) {
        if (t.wide) store_edit(t, edit(std::u16string_view(t.units)));
        else store_edit(t, edit(std::string_view(t.narrow)));
    }
    push_number(0);
}

template <typename Ch>
std::basic_string_view<Ch> same_width(CellText& text, std::basic_string_view<Ch>) {
    return text.as<Ch>();
}

}  // namespace

void bi_delete(Node*) {
    ArgCells args(3);
    int32_t pos = cell_int(args[1]);
    int32_t count = cell_int(args[2]);
    edit_variable(args[0], [&](auto s) { return textops::delete_range(s, pos, count); });
}

void bi_insert(Node*) {
    ArgCells args(3);
    CellText text(args[0]);
    int32_t pos = cell_int(args[2]);
    edit_variable(args[1], [&](auto s) { return textops::insert_at(s, same_width(text, s), pos); });
}

void bi_replace(Node*) {
    ArgCells args(3);
    CellText old_text(args[1]);
    CellText new_text(args[2]);
    edit_variable(args[0], [&](auto s) {
        return textops::replace_all(s, same_width(old_text, s), same_width(new_text, s));
    });
}

void bi_change(Node*) {
    ArgCells args(4);
    int32_t pos = cell_int(args[1]);
    int32_t count = cell_int(args[2]);
    CellText new_text(args[3]);
    edit_variable(args[0], [&](auto s) {
        auto removed = textops::delete_range(s, pos, count);
        return textops::insert_at<typename decltype(s)::value_type>(removed, same_width(new_text, s), pos);
    });
}

void bi_strip(Node*) {
    ArgCells args(2);
    CellText chars(args[1]);
    edit_variable(args[0], [&](auto s) { return textops::strip_chars(s, same_width(chars, s)); });
}

}  // namespace zal
