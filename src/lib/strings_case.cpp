// upper, lower, capitalize, swapcase, reverse, dup: new text of the
// argument's width.
#include <algorithm>
#include <string>

#include "lib/cell_text.h"
#include "lib/char_case.h"
#include "lib/lib_handlers.h"

namespace zal {

namespace {

// Overloads let the generic lambdas below pick the 8-bit or wide case mapping from the string's
// character type.
char to_upper(char c) { return ascii_upper(c); }
char to_lower(char c) { return ascii_lower(c); }
char16_t to_upper(char16_t u) { return wide_upper(u); }
char16_t to_lower(char16_t u) { return wide_lower(u); }

// True for the 26 consecutive codes from first, so first 'a' covers 'a'..'z' and no letter outside
// ASCII.
template <typename Ch>
bool ascii_letter(Ch c, Ch first) { return c >= first && c <= first + 25; }

// Pops one argument and pushes change(copy of its text) in its width.
template <typename Change>
void transform(Change change) {
    Cell c = *pop_cell();
    // Makes a work copy of the popped cell's text in that text's own width. It passes the copy to
    // change and pushes the result in the same width, so wide text stays wide.
    CellText text(c);
    if (text.wide()) {
        std::u16string s(text.units());
        change(s);
        push_wide_result(s);
    } else {
        std::string s(text.narrow());
        change(s);
        push_text_result(s);
    }
}

}  // namespace

void bi_upper(Node*) {
    transform([](auto& s) { for (auto& c : s) c = to_upper(c); });
}

void bi_lower(Node*) {
    transform([](auto& s) { for (auto& c : s) c = to_lower(c); });
}

void bi_capitalize(Node*) {
    transform([](auto& s) {
        for (auto& c : s) c = to_lower(c);
        using Ch = std::remove_reference_t<decltype(s[0])>;
        // Everything is lowered first, then only an ASCII first letter is raised: "hELLO wORLD"
        // gives "Hello world".
        if (!s.empty() && ascii_letter<Ch>(s[0], Ch('a'))) s[0] = static_cast<Ch>(s[0] - 32);
    });
}

void bi_swapcase(Node*) {
    transform([](auto& s) {
        using Ch = std::remove_reference_t<decltype(s[0])>;
        for (auto& c : s) {
            // Only ASCII letters swap; the constant 32 is the distance from 'A' to 'a'.
            if (ascii_letter<Ch>(c, Ch('A'))) c = static_cast<Ch>(c + 32);
            else if (ascii_letter<Ch>(c, Ch('a'))) c = static_cast<Ch>(c - 32);
        }
    });
}

void bi_reverse(Node*) {
    transform([](auto& s) { std::reverse(s.begin(), s.end()); });
}

void bi_dup(Node*) {
    // Pushes an unchanged copy in the text's own width.
    transform([](auto&) {});
}

}  // namespace zal
