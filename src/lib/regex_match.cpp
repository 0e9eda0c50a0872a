// The matcher. Each node matches at a position and answers the position
// behind its match, or -1. A sequence matches node after node with no
// backtracking; a repeat takes as many as it can and gives nothing back;
// an alternative tries its left sequence, then its right one. Recursion
// follows the nesting of groups only, which the compiler bounds.
#include <cstring>
#include <mutex>

#include "lib/char_case.h"
#include "lib/regex_engine.h"
#include "platform/text.h"

namespace zal::regex {

namespace {

// One bit per class letter for every UTF-16 unit.
enum ClassBit : uint16_t {
    // Each class owns one bit, so one 16-bit table entry holds all nine memberships of a unit.
    kAlpha = 1, kCntrl = 2, kDigit = 4, kLower = 8, kPunct = 16, kSpace = 32, kUpper = 64, kAlnum = 128, kXdigit = 256,
};

// Builds one entry per UTF-16 unit, 65536 in all, on the first call. std::call_once makes the
// build run once even when several threads search at the same time, and later calls return the
// finished table.
const uint16_t* class_table() {
    static uint16_t table[65536];
    static std::once_flag built;
    std::call_once(built, [] {
        for (uint32_t u = 0; u < 65536; ++u) {
            auto c = static_cast<char16_t>(u);
            uint16_t bits = 0;
            if (wide_in_class(c, CharClass::Alpha)) bits |= kAlpha;
            if (wide_in_class(c, CharClass::Cntrl)) bits |= kCntrl;
            if (wide_in_class(c, CharClass::Digit)) bits |= kDigit;
            if (wide_in_class(c, CharClass::Lower)) bits |= kLower;
            if (wide_in_class(c, CharClass::Punct)) bits |= kPunct;
            if (wide_in_class(c, CharClass::Space)) bits |= kSpace;
            if (wide_in_class(c, CharClass::Upper)) bits |= kUpper;
            if (wide_in_class(c, CharClass::Alnum)) bits |= kAlnum;
            // Hex digits come only from ASCII 0-9, a-f and A-F, not from wide_in_class.
            if ((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F')) bits |= kXdigit;
            table[u] = bits;
        }
    });
    return table;
}

uint16_t class_bit(int32_t letter) {
    // OR-ing with 0x20 folds an ASCII upper-case letter to lower case, so 'D' and 'd' both give
    // kDigit. An unlisted letter gives 0.
    switch (letter | 0x20) {
    case 'a': return kAlpha;
    case 'c': return kCntrl;
    case 'd': return kDigit;
    case 'l': return kLower;
    case 'p': return kPunct;
    case 's': return kSpace;
    case 'u': return kUpper;
    case 'w': return kAlnum;
    case 'x': return kXdigit;
    default: return 0;
    }
}

bool in_class(const uint16_t* table, int32_t letter, char16_t u) {
    bool in = (table[u] & class_bit(letter)) != 0;
    // An upper-case letter takes the complement: 'D' is true for every unit that is not a digit.
    return (letter >= 'A' && letter <= 'Z') ? !in : in;
}

// 8-bit text is read as Windows-1252 and mapped to its UTF-16 unit, so narrow and wide text are
// tested against the same pattern values.
inline char16_t unit_of(char c) { return cp1252_to_unicode(static_cast<unsigned char>(c)); }
inline char16_t unit_of(char16_t c) { return c; }

// Holds raw pointers to the pattern's nodes, the text and the class table, and a reference to the
// caller's capture vector, for one match_at or search call. It must not outlive any of them.
template <typename Ch>
class Matcher {
public:
    Matcher(const Pattern& p, std::basic_string_view<Ch> text, std::vector<Capture>& captures)
        : nodes_(p.nodes.data()), text_(text.data()), n_(static_cast<long>(text.size())), captures_(captures),
          classes_(class_table()) {
        // Sizing the vector to the group count once here lets group() index it by group number
        // directly.
        captures_.assign(static_cast<size_t>(p.groups), Capture{});
    }

    // Starts one attempt at pos. It resets the group counter and clears every capture, so a failed
    // attempt at an earlier position leaves nothing behind for the next one.
    long root(int32_t node, long pos) {
        entered_ = 0;
        for (Capture& c : captures_) c = Capture{};
        return one(node, pos);
    }

    // Can the node match a one-character step at this unit? (For the
    // search's quick filter; only asked of single-character nodes.)
    bool single(const ReNode& node, char16_t u) const { return test(node, u); }

private:
    // Only the single-unit kinds answer here; any other kind tests false.
    bool test(const ReNode& node, char16_t u) const {
        switch (node.kind) {
        case Kind::Literal: return u == static_cast<char16_t>(node.a);
        case Kind::Any: return true;
        case Kind::Class: return in_class(classes_, node.a, u);
        case Kind::Set: return in_set(node, u);
        case Kind::NegatedSet: return !in_set(node, u);
        default: return false;
        }
    }

    bool in_set(const ReNode& set, char16_t u) const {
        // Members are followed through their next links and the first hit wins. An empty set
        // matches nothing, so a negated empty set matches every unit.
        for (int32_t m = set.child; m >= 0; m = nodes_[m].next) {
            const ReNode& member = nodes_[m];
            switch (member.kind) {
            case Kind::Literal:
                if (u == member.a) return true;
                break;
            case Kind::Range:
                if (u >= member.a && u <= member.b) return true;
                break;
            case Kind::Class:
                if (in_class(classes_, member.a, u)) return true;
                break;
            default:
                break;
            }
        }
        return false;
    }

    long sequence(int32_t node, long pos) {
        // Stops at the end of the list or at the first node that answers -1, and passes that -1
        // on. No earlier node is retried, so 'a*a' never matches 'aaa': the repeat takes all three
        // a's and the final literal fails at the end of the text.
        for (; node >= 0 && pos >= 0; node = nodes_[node].next) pos = one(node, pos);
        return pos;
    }

    long one(int32_t index, long pos) {
        const ReNode& node = nodes_[index];
        switch (node.kind) {
        // Begin and End consume nothing; each answers pos unchanged only at position 0 or at the
        // text length.
        case Kind::Begin: return pos == 0 ? pos : -1;
        case Kind::End: return pos == n_ ? pos : -1;
        case Kind::Repeat: return repeat(node, pos);
        case Kind::Group: return group(node, pos);
        case Kind::Alternative: return alternative(index, pos);
        default:
            // Every other kind consumes exactly one unit, so it fails at the end of the text.
            if (pos >= n_) return -1;
            return test(node, unit_of(text_[pos])) ? pos + 1 : -1;
        }
    }

    // Greedy repeat with minimum a and maximum b. For a* on 'aab' at position 0 it takes two units
    // and answers 2; for a{3,} the count stops at 2, which is below 3, so it answers -1.
    long repeat(const ReNode& node, long pos) {
        const bool unbounded = node.b == kUnbounded;
        long count = 0;
        // The loop also stops at the end of the text, so a child that could match empty there is
        // not counted again.
        while ((unbounded || count < node.b) && pos < n_) {
            long next = one(node.child, pos);
            if (next < 0) break;
            if (next == pos) {
                // Matched without moving on: every further round would too,
                // so the count reaches max (bounded) or never ends.
                if (unbounded) return pos;
                count = node.b;
                break;
            }
            ++count;
            pos = next;
        }
        // Inside the loop count never exceeds b, so only the minimum can fail here.
        return (node.a <= count && (unbounded || count <= node.b)) ? pos : -1;
    }

    long group(const ReNode& node, long pos) {
        Capture& cap = captures_[static_cast<size_t>(node.a)];
        // A group records only when its number equals entered_, the number of recording groups
        // entered so far in this attempt. A group entered again, for example on a later round of a
        // repeat, has a number below entered_ and keeps the capture of its first pass.
        bool records = node.a == entered_;
        if (records) {
            cap.start = pos;
            cap.length = 0;
            ++entered_;
        }
        long end = sequence(node.child, pos);
        if (records) {
            // A failed group clears its capture, so subexp finds start -1 for it and hands back no
            // address.
            if (end >= 0) cap.length = end - pos;
            else cap = Capture{};
        }
        return end;
    }

    // Tries the left sequence first, then the right. The first one that matches wins, even if a
    // later node then fails, since nothing is retried.
    long alternative(int32_t index, long pos) {
        for (;;) {
            const ReNode& alt = nodes_[index];
            long end = sequence(alt.child, pos);
            if (end >= 0) return end;
            int32_t right = alt.a;
            // A right side that is itself one alternative: go on in this loop.
            if (right >= 0 && nodes_[right].kind == Kind::Alternative && nodes_[right].next < 0) {
                index = right;
                continue;
            }
            // Otherwise the right sequence decides the result, -1 included. An empty right side (a
            // = -1) makes sequence return pos unchanged, so 'a|' matches the empty text.
            return sequence(right, pos);
        }
    }

    const ReNode* nodes_;
    const Ch* text_;
    long n_;
    std::vector<Capture>& captures_;
    const uint16_t* classes_;
    // Counts the recording groups of the current attempt; root() resets it.
    int32_t entered_ = 0;
};

// The first node of every match, when it must consume one character that
// it can test alone; null otherwise.
const ReNode* leading_step(const Pattern& p) {
    // Starts at the root group's first child and descends into groups and into repeats that need
    // at least one round. The guard caps the walk at kMaxNesting + 1 steps.
    int32_t at = p.nodes[p.root].child;
    for (int guard = 0; at >= 0 && guard <= kMaxNesting; ++guard) {
        const ReNode& n = p.nodes[at];
        switch (n.kind) {
        case Kind::Literal: case Kind::Any: case Kind::Class: case Kind::Set: case Kind::NegatedSet:
            return &n;
        case Kind::Repeat:
            // A repeat whose minimum or maximum is 0 may consume nothing, so no single first
            // character is required and the filter stays off.
            if (n.a < 1 || n.b < 1) return nullptr;
            at = n.child;
            break;
        case Kind::Group:
            at = n.child;
            break;
        default:
            return nullptr;
        }
    }
    return nullptr;
}

// The literal characters that every match starts with, as 8-bit text; false
// when one of them has no 8-bit form (then no 8-bit text can match).
bool literal_prefix(const Pattern& p, std::string& prefix) {
    prefix.clear();
    // Collects only the run of Literal nodes at the very start of the root's sequence; the first
    // non-literal ends it, so 'ab+' gives 'a'.
    for (int32_t at = p.nodes[p.root].child; at >= 0 && p.nodes[at].kind == Kind::Literal; at = p.nodes[at].next) {
        auto u = static_cast<char16_t>(p.nodes[at].a);
        unsigned char b = unicode_to_cp1252(u);
        // When a unit does not survive the round trip through Windows-1252, it has no 8-bit form,
        // so no narrow text can contain it.
        if (cp1252_to_unicode(b) != u) return false;
        prefix += static_cast<char>(b);
    }
    return true;
}

// True when the root sequence opens with Begin, in which case only position 0 can match.
bool begins_with_anchor(const Pattern& p) {
    int32_t at = p.nodes[p.root].child;
    return at >= 0 && p.nodes[at].kind == Kind::Begin;
}

}  // namespace

template <typename Ch>
bool match_at(const Pattern& p, std::basic_string_view<Ch> text, size_t pos, std::vector<Capture>& captures,
              size_t& end) {
    Matcher<Ch> m(p, text, captures);
    long e = m.root(p.root, static_cast<long>(pos));
    if (e < 0) return false;
    end = static_cast<size_t>(e);
    return true;
}

template <typename Ch>
bool search(const Pattern& p, std::basic_string_view<Ch> text, std::vector<Capture>& captures, size_t& start,
            size_t& end) {
    Matcher<Ch> m(p, text, captures);
    // An empty text still gets one try at 0, so a pattern that matches empty, such as 'x*', finds
    // it.
    const size_t last = text.empty() ? 1 : text.size();
    const size_t tries = begins_with_anchor(p) ? 1 : last;
    // Empty text gets no filter, so its single try always reaches the matcher.
    const ReNode* lead = text.empty() ? nullptr : leading_step(p);
    bool skip[256] = {};
    std::string prefix;
    if (lead && sizeof(Ch) == 1) {
        // Precomputes, for every byte value, whether the leading node rejects it, so the scan
        // below costs one table lookup per byte.
        for (int b = 0; b < 256; ++b) skip[b] = !m.single(*lead, unit_of(static_cast<char>(b)));
        // A literal lead whose prefix has no 8-bit form cannot occur in narrow text, so the search
        // fails at once.
        if (lead->kind == Kind::Literal && !literal_prefix(p, prefix)) return false;
    }
    // Each round may jump pos ahead to the next candidate; after a failed attempt the loop moves
    // on by one from there.
    for (size_t pos = 0; pos < tries; ++pos) {
        if (lead) {
            if constexpr (sizeof(Ch) == 1) {
                if (!prefix.empty()) {
                    // Jump to the next occurrence of the literal start.
                    const void* hit = memmem(text.data() + pos, text.size() - pos, prefix.data(), prefix.size());
                    if (!hit) return false;
                    // pos becomes the offset of the next occurrence of the prefix, so every
                    // position before it is skipped.
                    pos = static_cast<size_t>(static_cast<const Ch*>(hit) - text.data());
                } else {
                    while (pos < tries && skip[static_cast<unsigned char>(text[pos])]) ++pos;
                    // The scan has passed the last start position without finding a candidate.
                    if (pos >= tries) return false;
                }
            } else {
                while (pos < tries && !m.single(*lead, text[pos])) ++pos;
                if (pos >= tries) return false;
            }
        }
        // A candidate has only passed the first-character test; the full match still decides.
        long e = m.root(p.root, static_cast<long>(pos));
        if (e >= 0) {
            start = pos;
            end = static_cast<size_t>(e);
            return true;
        }
    }
    return false;
}

// Explicit instantiations, so that code in other files can link to the char and char16_t versions
// whose bodies are defined here.
template bool match_at<char>(const Pattern&, std::string_view, size_t, std::vector<Capture>&, size_t&);
template bool match_at<char16_t>(const Pattern&, std::u16string_view, size_t, std::vector<Capture>&, size_t&);
template bool search<char>(const Pattern&, std::string_view, std::vector<Capture>&, size_t&, size_t&);
template bool search<char16_t>(const Pattern&, std::u16string_view, std::vector<Capture>&, size_t&, size_t&);

Found search_narrow_text(std::string_view pattern, std::string_view text) {
    Pattern p;
    std::string error;
    Found f;
    // A pattern that does not compile gives found false, and the error text is dropped.
    if (!compile(narrow_to_wide(pattern), p, error)) return f;
    std::vector<Capture> captures;
    // The captures are local, so this search's groups are discarded once it returns.
    f.found = search<char>(p, text, captures, f.start, f.end);
    return f;
}

}  // namespace zal::regex
