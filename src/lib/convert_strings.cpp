// Texts cut into lists and lists joined into texts: strtolist,
// strtolistex, listtostr.
#include <string>

#include "core/builtin_args.h"
#include "lib/cell_text.h"
#include "lib/convert_handlers.h"
#include "lib/list_build.h"

namespace zal {

namespace {

template <typename Ch>
void append_piece(Var* list, std::basic_string_view<Ch> piece) {
    if constexpr (sizeof(Ch) == 1) build_append_text(list, piece);
    else build_append_wide(list, piece);
}

// Pieces of text cut at every occurrence of separator. A text ending with
// the separator gives a last empty piece that the count leaves out. An
// empty separator occurs nowhere: the whole text is one piece.
template <typename Ch>
int cut_at_separator(Var* list, std::basic_string_view<Ch> text, std::basic_string_view<Ch> sep) {
    if (text.empty() || text.size() < sep.size()) return 0;
    int pieces = 0;
    size_t start = 0;
    while (true) {
        size_t hit = sep.empty() ? text.npos : text.find(sep, start);
        if (hit == text.npos) {
            append_piece(list, text.substr(start));
            return start == text.size() && pieces > 0 ? pieces : pieces + 1;
        }
        append_piece(list, text.substr(start, hit - start));
        ++pieces;
        start = hit + sep.size();
    }
}

// A piece starts at position 0 and behind every delimiter and runs to the
// next delimiter or the end, so every delimiter adds one piece.
template <typename Ch>
int cut_at_delimiters(Var* list, std::basic_string_view<Ch> text, std::basic_string_view<Ch> delimiters) {
    int pieces = 0;
    size_t start = 0;
    while (true) {
        size_t hit = text.find_first_of(delimiters, start);
        append_piece(list, text.substr(start, hit == text.npos ? text.npos : hit - start));
        ++pieces;
        if (hit == text.npos) return pieces;
        start = hit + 1;
    }
}

template <typename Cut>
void cut_into_list(Cut cut) {
    ArgCells args(3);
    CellText text(args[0]);
    CellText sep(args[1]);
    Var* list = arg_target(args[2]);
    if (!list) return (void)push_number(0);
    // The text may be the list's own value, which the reset frees.
    int pieces;
    if (text.wide()) {
        std::u16string t(text.units()), s(sep.units());
        build_start(list);
        pieces = cut(list, std::u16string_view(t), std::u16string_view(s));
    } else {
        std::string t(text.narrow()), s(sep.narrow());
        build_start(list);
        pieces = cut(list, std::string_view(t), std::string_view(s));
    }
    build_finish(list);
    push_number(pieces);
}

}  // namespace

void bi_strtolist(Node*) {
    cut_into_list([](Var* list, auto text, auto sep) { return cut_at_separator(list, text, sep); });
}

void bi_strtolistex(Node*) {
    cut_into_list([](Var* list, auto text, auto delimiters) { return cut_at_delimiters(list, text, delimiters); });
}

void bi_listtostr(Node*) {
    ArgCells args(4);
    Var* list = cell_list(args[0]);
    if (!list) return (void)push_text_result("");
    CellText sep(args[1]);
    CellText prefix(args[2]);
    CellText suffix(args[3]);
    bool wide = false;
    for (const ListElement* e = list_head(list); e && !wide; e = e->next) wide = element_is_wide(e);
    if (wide) {
        std::u16string out;
        for (const ListElement* e = list_head(list); e; e = e->next) {
            if (e->prev) out += sep.units();
            out += prefix.units();
            out += element_wide_text(e);
            out += suffix.units();
        }
        push_wide_result(out);
        return;
    }
    std::string out;
    for (const ListElement* e = list_head(list); e; e = e->next) {
        if (e->prev) out += sep.narrow();
        out += prefix.narrow();
        out += element_narrow_text(e);
        out += suffix.narrow();
    }
    push_text_result(out);
}

}  // namespace zal
