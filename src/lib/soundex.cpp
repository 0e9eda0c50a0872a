// soundex: the code of a word written into the first argument; the result
// is the code's length.
#include "lib/soundex.h"


#include "core/builtin_args.h"
#include "lib/cell_text.h"
#include "lib/edit_target.h"
#include "lib/lib_handlers.h"

namespace zal {

namespace {

constexpr size_t kMaxWordLetters = 31;

// Keeps the first 31 characters, upper-cases ASCII letters, turns everything else into spaces and
// trims spaces at both ends. Inner spaces stay, so "o'neil" gives "O NEIL".
std::string letters_only(std::string_view word) {
    std::string s(word.substr(0, kMaxWordLetters));
    for (char& c : s) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
        if (c < 'A' || c > 'Z') c = ' ';
    }
    size_t first = s.find_first_not_of(' ');
    if (first == std::string::npos) return {};
    return s.substr(first, s.find_last_not_of(' ') + 1 - first);
}

bool starts_with(std::string_view s, size_t at, std::string_view what) { return s.substr(at, what.size()) == what; }

// The spelling rules of the non-census code; each consumes what it matched.
std::string respell(std::string_view s) {
    // A leading P before S or F is dropped, so "PSYCHE" is coded from "SYCHE".
    if (starts_with(s, 0, "PS") || starts_with(s, 0, "PF")) s.remove_prefix(1);
    std::string out;
    size_t i = 0;
    while (i < s.size()) {
        if (starts_with(s, i, "TCH")) {
            out += "CH";
            i += 3;
        } else if (starts_with(s, i, "MPS") || starts_with(s, i, "MPT") || starts_with(s, i, "MPZ")) {
            out += 'M';
            out += s[i + 2];
            i += 3;
        } else if (starts_with(s, i, "DG") || starts_with(s, i, "GH") || starts_with(s, i, "KN") ||
                   starts_with(s, i, "GN")) {
            out += s[i + 1];
            i += 2;
        } else if (starts_with(s, i, "MB")) {
            out += 'M';
            i += 2;
        } else if (starts_with(s, i, "PH")) {
            out += 'F';
            i += 2;
        } else {
            out += s[i++];
        }
    }
    return out;
}

char code_of(char c) {
    switch (c) {
    case 'B': case 'P': case 'F': case 'V': return '1';
    case 'C': case 'S': case 'G': case 'J': case 'K': case 'Q': case 'X': case 'Z': return '2';
    case 'D': case 'T': return '3';
    case 'L': return '4';
    case 'M': case 'N': return '5';
    case 'R': return '6';
    case ' ': return ' ';
    default: return '0';   // A E I O U Y H W
    }
}

}  // namespace

std::string soundex_code(std::string_view word, long length, bool census) {
    size_t code_length = 4;
    // Only non-census codes take the requested length, clamped to 4..10: 12 gives 10, while 2 or
    // any negative gives 4.
    if (!census && length != 0) code_length = static_cast<size_t>(length < 4 ? 4 : length > 10 ? 10 : length);
    std::string s = letters_only(word);
    if (s.empty()) return {};
    if (!census) s = respell(s);
    char first = s[0];
    // The first letter is kept aside and its place blanked, so its code adds no digit.
    s[0] = ' ';
    std::string codes;
    for (size_t i = 0; i < s.size(); ++i) {
        // In census mode, H and W after the first letter are skipped entirely, so equal codes on
        // both sides of them join into one run.
        if (census && i > 0 && (s[i] == 'H' || s[i] == 'W')) continue;
        codes += code_of(s[i]);
    }
    std::string digits;
    char last = '\0';
    for (char c : codes) {
        // A run of equal codes gives one digit; '0' and ' ' give none but still end a run. Census
        // "ASHCRAFT" codes to ' ','2','2','6','0','1','3', which gives digits "2613", cut to
        // "261", so the result is "A261".
        if (c != last && c != '0' && c != ' ') digits += c;
        last = c;
    }
    // Pads with '0' or cuts, so the code is always code_length characters including the first
    // letter.
    digits.resize(code_length - 1, '0');
    return first + digits;
}

void bi_soundex(Node*) {
    ArgCells args(4);
    CellText word(args[1]);
    // args[0] is the variable that receives the code, args[1] the word, args[2] the length and
    // args[3] a nonzero census flag. The pushed result is 0 for a word without letters.
    std::string code = soundex_code(word.narrow(), cell_int(args[2]), cell_number(&args[3]) != 0);
    EditTarget out = edit_target(args[0]);
    store_edit(out, std::string_view(code));
    push_number(static_cast<double>(code.size()));
}

}  // namespace zal
