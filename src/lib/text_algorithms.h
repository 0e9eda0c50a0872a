// The text algorithms of the string built-ins, for 8-bit text (char) and
// wide text (char16_t) alike. Positions and counts are clamped here, so no
// caller can reach outside a text.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace zal::textops {

template <typename Ch>
using View = std::basic_string_view<Ch>;
template <typename Ch>
using Text = std::basic_string<Ch>;

// First occurrence of sub in s at or after start, or -1. An empty sub
// answers len(s) on 8-bit text and start on wide text (the two widths
// have always differed there).
template <typename Ch>
long find_from(View<Ch> sub, View<Ch> s, long start) {
    if (start < 0) start = 0;
    if (static_cast<size_t>(start) > s.size()) return -1;
    if (sub.empty()) return sizeof(Ch) == 1 ? static_cast<long>(s.size()) : start;
    size_t at = s.find(sub, static_cast<size_t>(start));
    return at == View<Ch>::npos ? -1 : static_cast<long>(at);
}

// Last occurrence, or -1; the empty sub is never found.
template <typename Ch>
long find_last(View<Ch> sub, View<Ch> s) {
    if (sub.empty() || sub.size() > s.size()) return -1;
    size_t at = s.rfind(sub);
    return at == View<Ch>::npos ? -1 : static_cast<long>(at);
}

// Non-overlapping occurrences; the empty sub counts 0.
template <typename Ch>
long count_of(View<Ch> sub, View<Ch> s) {
    if (sub.empty()) return 0;
    long n = 0;
    for (size_t at = s.find(sub); at != View<Ch>::npos; at = s.find(sub, at + sub.size())) ++n;
    return n;
}

// count characters from start: a negative start counts as 0, count -1
// means to the end, other negative counts give nothing.
template <typename Ch>
View<Ch> middle(View<Ch> s, int64_t start, int64_t count) {
    if (start < 0) start = 0;
    if (static_cast<uint64_t>(start) >= s.size()) return {};
    View<Ch> rest = s.substr(static_cast<size_t>(start));
    if (count == -1) return rest;
    if (count < 0) return {};
    return rest.substr(0, static_cast<uint64_t>(count) < rest.size() ? static_cast<size_t>(count) : rest.size());
}

inline size_t clamp_position(int64_t pos, size_t length) {
    if (pos < 0) return 0;
    return static_cast<uint64_t>(pos) > length ? length : static_cast<size_t>(pos);
}

template <typename Ch>
Text<Ch> delete_range(View<Ch> s, int64_t pos, int64_t count) {
    size_t at = clamp_position(pos, s.size());
    size_t n = clamp_position(count, s.size() - at);
    Text<Ch> out(s.substr(0, at));
    out += s.substr(at + n);
    return out;
}

template <typename Ch>
Text<Ch> insert_at(View<Ch> s, View<Ch> text, int64_t pos) {
    size_t at = clamp_position(pos, s.size());
    Text<Ch> out(s.substr(0, at));
    out += text;
    out += s.substr(at);
    return out;
}

// Every occurrence of old replaced by new; inserted text is not searched
// again. An empty old changes nothing.
template <typename Ch>
Text<Ch> replace_all(View<Ch> s, View<Ch> old_text, View<Ch> new_text) {
    if (old_text.empty()) return Text<Ch>(s);
    Text<Ch> out;
    size_t from = 0;
    for (size_t at = s.find(old_text); at != View<Ch>::npos; at = s.find(old_text, from)) {
        out += s.substr(from, at - from);
        out += new_text;
        from = at + old_text.size();
    }
    out += s.substr(from);
    return out;
}

template <typename Ch>
Text<Ch> strip_chars(View<Ch> s, View<Ch> chars) {
    Text<Ch> out;
    for (Ch c : s)
        if (chars.find(c) == View<Ch>::npos) out += c;
    return out;
}

}  // namespace zal::textops
