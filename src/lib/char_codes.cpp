// chr, wchr, wide (and apichar), char, iswide.
#include "lib/address_text.h"
#include "lib/cell_text.h"
#include "lib/lib_handlers.h"
#include "platform/numtext.h"
#include "platform/text.h"

namespace zal {

void bi_chr(Node*) {
    Cell c = *pop_cell();
    // Only the low 8 bits of the number are kept (321 gives 65), and code 0 gives the empty text.
    char code = static_cast<char>(static_cast<uint8_t>(to_int64(cell_number(&c))));
    push_text_result(code == '\0' ? std::string_view() : std::string_view(&code, 1));
}

void bi_wchr(Node*) {
    Cell c = *pop_cell();
    // Only the low 16 bits are kept, and 0 again gives the empty text.
    char16_t code = static_cast<char16_t>(static_cast<uint16_t>(to_int64(cell_number(&c))));
    push_wide_result(code == 0 ? std::u16string_view() : std::u16string_view(&code, 1));
}

void bi_wide(Node*) {
    AddressText t = address_text(*pop_cell());
    // Wide memory is copied unit by unit; 8-bit memory is converted from the code page.
    push_wide_result(is_wide(t) ? read_wide(t) : narrow_to_wide(read_narrow(t)));
}

void bi_char(Node*) {
    AddressText t = address_text(*pop_cell());
    // The reverse: wide memory is converted to the code page, 8-bit memory is copied as it stands.
    push_text_result(is_wide(t) ? wide_to_narrow(read_wide(t)) : read_narrow(t));
}

void bi_iswide(Node*) {
    AddressText t = address_text(*pop_cell());
    push_number(is_wide(t) ? 1 : 0);
}

}  // namespace zal
