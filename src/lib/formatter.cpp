/*
 * Expands a C-style format with script values. format_text cuts the format into pieces, each
 * running from a '%' to the first conversion letter after it, and hands each piece with the next
 * argument to render. render parses the conversion, and convert narrows the argument to the type
 * its letter reads. c_format then rebuilds a format holding only flags, width, precision and
 * letter, so length letters such as "l" or "I64" never reach snprintf. print runs snprintf twice,
 * once to measure and once to write.
 */
#include "lib/formatter.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/numtext.h"

namespace zal {

namespace {

constexpr std::string_view kConversionLetters = "cdieEfgGosuxXpn";
// Widths and precisions beyond this are refused (the conversion prints
// nothing) rather than making texts of any size.
constexpr long kMaxFieldWidth = 65535;

// Parsed form of one conversion. A width or precision of -1 means none was written, and too_wide
// records that a count was clamped.
struct Conversion {
    std::string flags;
    long width = -1;
    long precision = -1;
    int short_marks = 0;   // 'h' (16 bits) or "hh" (8 bits)
    char letter = 0;
    bool too_wide = false;
};

bool is_conversion_letter(char c) { return kConversionLetters.find(c) != std::string_view::npos; }

// Reads decimal digits from k, clamping to kMaxFieldWidth at each step so the value never passes
// 655359; for example, "70000" stops at 65535 with too_wide set. No digits gives 0, so a bare '.'
// means precision 0, as in C.
long read_count(std::string_view t, size_t& k, bool& too_wide) {
    long n = 0;
    while (k < t.size() && t[k] >= '0' && t[k] <= '9') {
        n = n * 10 + (t[k++] - '0');
        if (n > kMaxFieldWidth) {
            too_wide = true;
            n = kMaxFieldWidth;
        }
    }
    return n;
}

// Parses flags, width, precision and length letters after a '%' at k; a
// '*' (an argument the caller cannot give) is ignored. False when no
// conversion letter follows.
bool parse_conversion(std::string_view t, size_t& k, Conversion& c) {
    while (k < t.size() && t[k] != '\0' && std::strchr("-+ #0", t[k])) c.flags += t[k++];
    if (k < t.size() && t[k] == '*') ++k;
    if (k < t.size() && t[k] >= '0' && t[k] <= '9') c.width = read_count(t, k, c.too_wide);
    if (k < t.size() && t[k] == '.') {
        ++k;
        if (k < t.size() && t[k] == '*') ++k;
        c.precision = read_count(t, k, c.too_wide);
    }
    // The t[k] != '\0' tests here and in the flag loop matter because strchr also matches the
    // terminator, so a zero character would otherwise pass as a flag or length letter.
    while (k < t.size() && t[k] != '\0' && std::strchr("hlLqjztwI", t[k])) {
        // Only 'h' is counted: one narrows to 16 bits, two or more to 8. 'l', 'L' and the others
        // are skipped because the rebuilt format drops them.
        if (t[k] == 'h') ++c.short_marks;
        ++k;
        if (t[k - 1] == 'I') while (k < t.size() && t[k] >= '0' && t[k] <= '9') ++k;   // I32, I64
    }
    if (k >= t.size() || !is_conversion_letter(t[k])) return false;
    c.letter = t[k++];
    return true;
}

// For example, flags "-0", width 8, precision 3 and letter 'x' give "%-08.3x".
std::string c_format(const Conversion& c, char letter) {
    std::string f = "%" + c.flags;
    if (c.width >= 0) f += std::to_string(c.width);
    if (c.precision >= 0) f += "." + std::to_string(c.precision);
    f += letter;
    return f;
}

template <typename T>
std::string print(const std::string& format, T value) {
    // A first call with size zero returns the length the text needs; zero or a negative error
    // leaves the result empty.
    int n = std::snprintf(nullptr, 0, format.c_str(), value);
    if (n <= 0) return {};
    // One extra byte for the terminator snprintf writes, which the resize then drops.
    std::string out(static_cast<size_t>(n) + 1, '\0');
    std::snprintf(out.data(), out.size(), format.c_str(), value);
    out.resize(static_cast<size_t>(n));
    // A character 0 would end the text early.
    out.erase(std::remove(out.begin(), out.end(), '\0'), out.end());
    return out;
}

double arg_number(const FormatArg& a) { return a.is_text ? text_to_number(a.text.c_str()) : a.number; }

std::string convert(const Conversion& c, const FormatArg& a) {
    switch (c.letter) {
    case 'd':
    case 'i': {
        // Narrowing keeps the low bits: 300 with "hh" becomes 44, and 70000 with "h" becomes 4464.
        int32_t v = to_int32(arg_number(a));
        if (c.short_marks == 1) v = static_cast<int16_t>(v);
        if (c.short_marks >= 2) v = static_cast<int8_t>(v);
        return print(c_format(c, 'd'), static_cast<int>(v));
    }
    case 'o':
    case 'u':
    case 'x':
    case 'X': {
        uint32_t v = to_uint32(arg_number(a));
        if (c.short_marks == 1) v = static_cast<uint16_t>(v);
        if (c.short_marks >= 2) v = static_cast<uint8_t>(v);
        return print(c_format(c, c.letter), static_cast<unsigned>(v));
    }
    case 'c': {
        // A text gives its first byte and an empty text gives 0; a number gives its low 8 bits.
        // Code 0 prints a zero byte that print removes, so "%3c" of 0 yields two spaces.
        int code = a.is_text ? (a.text.empty() ? 0 : static_cast<unsigned char>(a.text[0]))
                             : static_cast<unsigned char>(to_int32(a.number));
        return print(c_format(c, 'c'), code);
    }
    case 'e':
    case 'E':
    case 'f':
    case 'g':
    case 'G': return print(c_format(c, c.letter), arg_number(a));
    // The temporary from number_to_text lives until the end of this full expression, so its
    // pointer stays valid through print.
    case 's': return print(c_format(c, 's'), a.is_text ? a.text.c_str() : number_to_text(a.number).c_str());
    case 'p': {
        // The value becomes eight upper-case hex digits. Only the '-' flag and the width carry
        // over, so "%-10p" of 255 gives "000000FF  ".
        std::string address = print(std::string("%08X"), static_cast<unsigned>(to_uint32(arg_number(a))));
        Conversion as_text;
        as_text.flags = c.flags.find('-') != std::string::npos ? "-" : "";
        as_text.width = c.width;
        return print(c_format(as_text, 's'), address.c_str());
    }
    default: return {};   // 'n' stores nothing and prints nothing
    }
}

// One conversion text: "%%" gives '%', other characters are copied, and
// the conversion proper formats the argument (when there is one).
std::string render(std::string_view t, const FormatArg* arg) {
    std::string out;
    size_t k = 0;
    while (k < t.size()) {
        if (t[k] != '%') {
            out += t[k++];
            continue;
        }
        // A "%%" pair collapses to one '%' and starts no conversion.
        if (k + 1 < t.size() && t[k + 1] == '%') {
            out += '%';
            k += 2;
            continue;
        }
        size_t start = k++;
        Conversion c;
        if (!parse_conversion(t, k, c)) {
            // Text that does not parse as a conversion is copied as written, from its '%' to the
            // end.
            out += t.substr(start);
            break;
        }
        if (arg && !c.too_wide) out += convert(c, *arg);
        // Only the first conversion in the text gets the argument.
        arg = nullptr;
    }
    return out;
}

}  // namespace

std::string format_text(std::string_view format, const std::vector<FormatArg>& args) {
    std::string out;
    size_t next_arg = 0;
    size_t i = 0;
    while (i < format.size()) {
        if (format[i] != '%') {
            out += format[i++];
            continue;
        }
        // The piece ends at the first conversion letter, passing over flags, digits, length
        // letters and even another '%'.
        size_t end = i + 1;
        while (end < format.size() && !is_conversion_letter(format[end])) ++end;
        // When no letter comes before the end, the rest is rendered without an argument, so "50%"
        // ends in "%" and a trailing "%%" gives "%".
        if (end >= format.size()) {
            out += render(format.substr(i), nullptr);
            break;
        }
        const FormatArg* arg = next_arg < args.size() ? &args[next_arg] : nullptr;
        // The counter advances for each piece even after the arguments run out, so every later
        // piece also gets none.
        ++next_arg;
        out += render(format.substr(i, end + 1 - i), arg);
        i = end + 1;
    }
    return out;
}

}  // namespace zal
