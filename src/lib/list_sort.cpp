// sort: a stable sort of a list's values. Numbers go down with mode 0 and
// up with any other mode; texts always go up, compared exactly or, with
// case 0, ignoring the case of A-Z. Numbers come before texts.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "core/builtin_args.h"
#include "lib/convert_handlers.h"
#include "lib/list_build.h"

namespace zal {

namespace {

struct SortKey {
    const ListElement* element;
    bool is_text;
    double number;
    std::u16string text;   // compared as 16-bit units (8-bit text widened)
};

char16_t fold(char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c; }

// In a list without wide text, texts compare byte by byte (unsigned);
// with wide text, as UTF-16 units.
SortKey make_key(const ListElement* e, bool exact, bool wide_list) {
    SortKey k{e, e->data != nullptr, e->number, {}};
    if (!k.is_text) return k;
    if (wide_list) {
        k.text = element_wide_text(e);
    } else {
        std::string bytes = element_narrow_text(e);
        k.text.assign(bytes.size(), u'\0');
        std::transform(bytes.begin(), bytes.end(), k.text.begin(),
                       [](char c) { return static_cast<char16_t>(static_cast<unsigned char>(c)); });
    }
    if (!exact) std::transform(k.text.begin(), k.text.end(), k.text.begin(), fold);
    return k;
}

// Strict order for the stable sort; NaN sorts after every other number.
struct Precedes {
    bool ascending;
    bool operator()(const SortKey& a, const SortKey& b) const {
        if (a.is_text != b.is_text) return !a.is_text;
        if (a.is_text) return a.text < b.text;
        bool a_nan = std::isnan(a.number), b_nan = std::isnan(b.number);
        if (a_nan || b_nan) return !a_nan && b_nan;
        return ascending ? a.number < b.number : a.number > b.number;
    }
};

}  // namespace

void bi_sort(Node*) {
    ArgCells args(3);
    Var* list = cell_list(args[0]);
    if (!list || !list->current) return;
    const bool ascending = cell_number(&args[1]) != 0;
    const bool exact = cell_number(&args[2]) != 0;

    bool wide_list = false;
    for (const ListElement* e = list_head(list); e && !wide_list; e = e->next) wide_list = element_is_wide(e);
    std::vector<SortKey> keys;
    for (const ListElement* e = list_head(list); e; e = e->next) keys.push_back(make_key(e, exact, wide_list));
    std::stable_sort(keys.begin(), keys.end(), Precedes{ascending});

    // The values move; the element records stay in place, so iterations
    // and other references to positions keep their elements.
    std::vector<ListElement> values;
    values.reserve(keys.size());
    for (const SortKey& k : keys) values.push_back(*k.element);
    list_detach_fields(list);
    size_t i = 0;
    for (ListElement* e = list_head(list); e && i < values.size(); e = e->next, ++i) {
        ListElement* prev = e->prev;
        ListElement* next = e->next;
        Node* iterator = e->iterator;
        *e = values[i];
        e->prev = prev;
        e->next = next;
        e->iterator = iterator;
        element_mark_changed(e);
    }
    build_finish(list);
}

}  // namespace zal
