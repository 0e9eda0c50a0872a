// isalnum ... isupper. A number is a character code: codes up to 255 are
// classed as 8-bit characters, larger ones as wide characters. A text gives
// 1 when every character is in the class (the empty text too), else 0.
#include "lib/cell_text.h"
#include "lib/char_case.h"
#include "lib/lib_handlers.h"
#include "platform/numtext.h"

namespace zal {

namespace {

void classify(CharClass k) {
    Cell c = *pop_cell();
    if (!c.data) {
        int64_t code = to_int64(c.number);
        bool in = code >= 0 && (code <= 0xFF ? narrow_in_class(static_cast<unsigned char>(code), k)
                                             : code <= 0xFFFF && wide_in_class(static_cast<char16_t>(code), k));
        push_number(in ? 1 : 0);
        return;
    }
    CellText text(c);
    bool all = true;
    if (text.wide()) {
        for (char16_t u : text.units()) all = all && wide_in_class(u, k);
    } else {
        for (char ch : text.narrow()) all = all && narrow_in_class(static_cast<unsigned char>(ch), k);
    }
    push_number(all ? 1 : 0);
}

}  // namespace

void bi_isalnum(Node*) { classify(CharClass::Alnum); }
void bi_isalpha(Node*) { classify(CharClass::Alpha); }
void bi_iscntrl(Node*) { classify(CharClass::Cntrl); }
void bi_isdigit(Node*) { classify(CharClass::Digit); }
void bi_islower(Node*) { classify(CharClass::Lower); }
void bi_isprint(Node*) { classify(CharClass::Print); }
void bi_ispunct(Node*) { classify(CharClass::Punct); }
void bi_isspace(Node*) { classify(CharClass::Space); }
void bi_isupper(Node*) { classify(CharClass::Upper); }

}  // namespace zal
