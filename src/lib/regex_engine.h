// The regular-expression engine: a pattern compiles into an array of nodes
// (sequences linked by next, -1 ends one); the matcher is greedy and never
// gives back what a node matched. Compiling limits how deeply groups nest,
// so matching recurses at most that deep whatever the text.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zal::regex {

enum class Kind : uint8_t {
    Literal,       // a: the character
    Repeat,        // child; a: min, b: max (65535 = unbounded)
    Alternative,   // child: left sequence; a: right sequence (-1: empty)
    Group,         // child: inner sequence; a: group number
    Any,
    Set,           // child: first member (members are Literal, Range, Class)
    NegatedSet,
    Class,         // a: class letter (upper case: the complement)
    Range,         // a: from, b: to
    End,
    Begin,
};

struct ReNode {
    Kind kind;
    int32_t a = 0;
    int32_t b = 0;
    int32_t child = -1;
    int32_t next = -1;
};

constexpr int32_t kUnbounded = 65535;
constexpr int kMaxNesting = 200;

struct Pattern {
    std::vector<ReNode> nodes;
    int32_t root = -1;   // group 0, the whole pattern
    int groups = 0;      // group 0 included
};

// False with the error message when the pattern does not compile.
bool compile(std::u16string_view pattern, Pattern& out, std::string& error);

struct Capture {
    long start = -1;   // -1: no capture
    long length = 0;
};

// A match of the root at one position: end is the position behind it.
template <typename Ch>
bool match_at(const Pattern& p, std::basic_string_view<Ch> text, size_t pos, std::vector<Capture>& captures,
              size_t& end);
// The first position (0 .. length - 1; an empty text once) where the root
// matches; false when none does.
template <typename Ch>
bool search(const Pattern& p, std::basic_string_view<Ch> text, std::vector<Capture>& captures, size_t& start,
            size_t& end);

// A compile and search in one, for benchmarks and tests.
struct Found {
    bool found = false;
    size_t start = 0;
    size_t end = 0;
};
Found search_narrow_text(std::string_view pattern, std::string_view text);

}  // namespace zal::regex
