// rtrim, ltrim, trim, lpad, rpad: 8-bit text (a number or wide text is
// first turned into 8-bit text).
#include <cstring>

#include "core/builtin_args.h"
#include "lib/cell_text.h"
#include "lib/lib_handlers.h"
#include "platform/numtext.h"

namespace zal {

namespace {

std::string_view without_trailing_spaces(std::string_view s) {
    size_t end = s.find_last_not_of(' ');
    return end == std::string_view::npos ? std::string_view() : s.substr(0, end + 1);
}

std::string_view without_leading_spaces(std::string_view s) {
    size_t start = s.find_first_not_of(' ');
    return start == std::string_view::npos ? std::string_view() : s.substr(start);
}

template <typename Trim>
void trim_argument(Trim trim) {
    Cell c = *pop_cell();
    CellText text(c);
    push_text_result(trim(text.narrow()));
}

// The pad character: the first character of a text, or the character whose
// code a number gives (moved 1e-12 away from zero, then truncated).
char pad_character(const Cell& pad) {
    if (pad.data) {
        CellText text(pad);
        std::string_view s = text.narrow();
        return s.empty() ? '\0' : s[0];
    }
    double code = pad.number + (pad.number < 0 ? -1e-12 : 1e-12);
    return static_cast<char>(static_cast<uint8_t>(to_int64(code)));
}

// s with n pad characters before it (or behind it). A pad character 0
// would end the text, so it adds nothing.
void pad(bool before) {
    ArgCells args(3);
    CellText text(args[0]);
    std::string_view s = text.narrow();
    char fill = pad_character(args[1]);
    int32_t n = cell_int(args[2]);
    size_t count = (n > 0 && fill != '\0') ? static_cast<size_t>(n) : 0;
    char* out = new_temp_text(s.size() + count);
    if (!out) {
        push_text_result("");
        return;
    }
    char* text_at = before ? out + count : out;
    std::memset(before ? out : out + s.size(), fill, count);
    s.copy(text_at, s.size());
    push_cell(0, out, nullptr, nullptr, 0);
}

}  // namespace

void bi_rtrim(Node*) { trim_argument(without_trailing_spaces); }
void bi_ltrim(Node*) { trim_argument(without_leading_spaces); }
void bi_trim(Node*) {
    trim_argument([](std::string_view s) { return without_leading_spaces(without_trailing_spaces(s)); });
}
void bi_lpad(Node*) { pad(true); }
void bi_rpad(Node*) { pad(false); }

}  // namespace zal
