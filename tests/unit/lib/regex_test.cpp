// The pattern dialect construct by construct, its compile errors, and the
// limits that keep matching from recursing without bound.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lib/regex_engine.h"
#include "platform/text.h"

namespace zal::regex {
namespace {

enum class Op { Match, Search };

struct Case {
    const char* pattern;
    std::string subject;
    Op op;
    int expected;         // 1 found, 0 not
    long start = -1;      // search: where the match starts (-1: not checked)
    long end = -1;        // where it ends (-1: not checked)
};

struct Outcome {
    bool found = false;
    size_t start = 0, end = 0;
    std::vector<Capture> captures;
};

Outcome run(const char* pattern, const std::string& subject, Op op) {
    Pattern p;
    std::string error;
    Outcome o;
    if (!compile(narrow_to_wide(pattern), p, error)) {
        ADD_FAILURE() << pattern << ": " << error;
        return o;
    }
    if (op == Op::Match) o.found = match_at<char>(p, subject, 0, o.captures, o.end);
    else o.found = search<char>(p, subject, o.captures, o.start, o.end);
    return o;
}

TEST(Regex, TableOfConstructs) {
    const std::vector<Case> cases = {
        {"a.c", "abc", Op::Match, 1, 0, 3},
        {"a.c", "abcd", Op::Match, 1, 0, 3},
        {"a.c", "xabc", Op::Match, 0},
        {"a.c", "xabc", Op::Search, 1, 1, 4},
        {"abc", "ab", Op::Match, 0},
        {".", "", Op::Match, 0},
        // Alternatives: ordered, right-associative, an empty side matches empty.
        {"ab|a", "abc", Op::Match, 1, 0, 2},
        {"a|ab", "abc", Op::Match, 1, 0, 1},
        {"x|y|z", "z", Op::Match, 1, 0, 1},
        {"x|", "q", Op::Match, 1, 0, 0},
        {"(a|b)+c", "abc", Op::Match, 1, 0, 3},
        // Anchors.
        {"^b", "ab", Op::Search, 0},
        {"x|^a", "ab", Op::Search, 1, 0, 1},
        {"x|^b", "ab", Op::Search, 0},
        {"c$", "abc", Op::Search, 1, 2, 3},
        {"b$", "abc", Op::Search, 0},
        {"$", "abc", Op::Search, 0},   // the end is never a start position of a non-empty text
        {"$", "", Op::Search, 1, 0, 0},
        // Repeats: greedy and possessive.
        {"a*", "", Op::Match, 1, 0, 0},
        {"a*a", "aaa", Op::Match, 0},
        {"a+", "baa", Op::Search, 1, 1, 3},
        {"ab?c", "ac", Op::Match, 1, 0, 2},
        {"x{2,3}", "xxxx", Op::Match, 1, 0, 3},
        {"x{2}", "xxxx", Op::Match, 1, 0, 2},
        {"x{2,}", "xxxxy", Op::Match, 1, 0, 4},
        {"x{3}", "xx", Op::Match, 0},
        {"x{0}y", "y", Op::Match, 1, 0, 1},
        {"a{65537}", "aa", Op::Match, 1, 0, 1},   // counts are taken modulo 65536
        {"(a*)*b", "aab", Op::Match, 1, 0, 3},    // a repeat whose child matches empty stops
        {"(a?){3}c", "c", Op::Match, 1, 0, 1},
        {"()*x", "x", Op::Match, 1, 0, 1},
        // Escapes and classes (\w has no underscore).
        {"\\t\\n\\f\\r", "\t\n\f\r", Op::Match, 1, 0, 4},
        {"\\d+", "123abc", Op::Match, 1, 0, 3},
        {"\\D", "5", Op::Match, 0},
        {"\\a\\l\\u", "xyZ", Op::Match, 1},
        {"\\A\\L\\U", "1LU", Op::Match, 1},   // \L and \U are the letters themselves
        {"\\w", "_", Op::Match, 0},
        {"\\W", "_", Op::Match, 1},
        {"\\s\\S", " x", Op::Match, 1},
        {"\\p\\P", "!a", Op::Match, 1},
        {"\\c\\C", "\x01x", Op::Match, 1},
        {"\\x+", "fF09g", Op::Match, 1, 0, 4},
        {"\\X", "g", Op::Match, 1},
        {"\\.\\*\\$", ".*$", Op::Match, 1},
        {"a]-", "a]-", Op::Match, 1},
        // Sets.
        {"[abc]+", "cabx", Op::Match, 1, 0, 3},
        {"[^0-9]", "5", Op::Match, 0},
        {"[^0-9]", "x", Op::Match, 1},
        {"[]a]", "]", Op::Match, 1},
        {"[-a]", "-", Op::Match, 1},
        {"[^]]", "]", Op::Match, 0},
        {"[a-]", "-", Op::Match, 1},
        {"[\\d_]+", "4_2", Op::Match, 1, 0, 3},
        {"[\\t-\\r]", "\n", Op::Match, 1},
        {"[a\\-z]", "-", Op::Match, 1},
        {"[a\\-z]", "b", Op::Match, 0},
        {"[\\W]", "_", Op::Match, 1},
        // 8-bit text is matched as its wide form.
        {"\xe9+", "\xe9\xe9t", Op::Match, 1, 0, 2},
        {"\\a", "\xe9", Op::Match, 1},
        {"\\l", "\x80", Op::Match, 0},   // the euro sign is no letter
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.pattern) + " on \"" + c.subject + "\"");
        Outcome o = run(c.pattern, c.subject, c.op);
        EXPECT_EQ(o.found ? 1 : 0, c.expected);
        if (o.found && c.start >= 0) {
            EXPECT_EQ(static_cast<long>(o.start), c.start);
        }
        if (o.found && c.end >= 0) {
            EXPECT_EQ(static_cast<long>(o.end), c.end);
        }
    }
}

TEST(Regex, TableOfCompileErrors) {
    const std::vector<std::pair<const char*, const char*>> cases = {
        {"(", "expected paren"},
        {"(a", "expected paren"},
        {"(*)", "expected paren"},
        {"[a", "expected paren"},
        {"[]", "expected paren"},
        {"a)", "unexpected character"},
        {"*a", "unexpected character"},
        {"a**", "unexpected character"},
        {"a|+", "unexpected character"},
        {"^*", "unexpected character"},
        {"?", "letter expected"},
        {"a^", "letter expected"},
        {"{", "letter expected"},
        {"}", "letter expected"},
        {"a\\", "letter expected"},
        {"a{", "number expected"},
        {"a{x}", "number expected"},
        {"a{2,x}", "number expected"},
        {"a{2", ", or } expected"},
        {"a{2;3}", ", or } expected"},
        {"a{2,3", ", or } expected"},
        {"a{1234567890}", "overflow in numeric constant"},
        {"a{1,1234567890}", "overflow in numeric constant"},
        {"[z-a]", "invalid range"},
        {"[\\d-z]", "cannot use character classes in ranges"},
        {"[a-\\d]", "cannot use character classes in ranges"},
    };
    for (const auto& [pattern, message] : cases) {
        SCOPED_TRACE(pattern);
        Pattern p;
        std::string error;
        EXPECT_FALSE(compile(narrow_to_wide(pattern), p, error));
        EXPECT_EQ(error, message);
    }
}

TEST(Regex, CapturesFollowTheOrderOfEntry) {
    Outcome o = run("(a|b)+c", "abc", Op::Match);
    ASSERT_EQ(o.captures.size(), 2u);
    EXPECT_EQ(o.captures[0].start, 0);
    EXPECT_EQ(o.captures[0].length, 3);
    EXPECT_EQ(o.captures[1].start, 0);   // the first repetition's capture is kept
    EXPECT_EQ(o.captures[1].length, 1);

    o = run("((a)b)(c)", "abc", Op::Match);
    ASSERT_EQ(o.captures.size(), 4u);
    EXPECT_EQ(o.captures[1].length, 2);
    EXPECT_EQ(o.captures[2].start, 0);
    EXPECT_EQ(o.captures[2].length, 1);
    EXPECT_EQ(o.captures[3].start, 2);

    // A group is recorded only when its number is the count of groups
    // entered so far in the attempt: group 1 was never entered, so group 2
    // is not recorded.
    o = run("x(a)|(b)", "b", Op::Match);
    ASSERT_TRUE(o.found);
    EXPECT_EQ(o.captures[1].start, -1);
    EXPECT_EQ(o.captures[2].start, -1);
    o = run("(a)x|(a)b", "ab", Op::Match);
    EXPECT_EQ(o.captures[1].start, 0);   // entered, then abandoned with its alternative
    EXPECT_EQ(o.captures[2].start, 0);

    // A failed group is cleared; a search starts each position afresh.
    o = run("(b)c|x", "abx", Op::Search);
    ASSERT_TRUE(o.found);
    EXPECT_EQ(o.start, 2u);
    EXPECT_EQ(o.captures[1].start, -1);
}

TEST(Regex, WideText) {
    Pattern p;
    std::string error;
    ASSERT_TRUE(compile(u"\\u+", p, error));
    std::vector<Capture> caps;
    size_t start = 0, end = 0;
    std::u16string text = u"abc\u0394\u0395z";   // Greek capitals
    ASSERT_TRUE(search<char16_t>(p, text, caps, start, end));
    EXPECT_EQ(start, 3u);
    EXPECT_EQ(end, 5u);
    ASSERT_TRUE(compile(u"\u0394.", p, error));
    EXPECT_TRUE(search<char16_t>(p, text, caps, start, end));
    EXPECT_FALSE(search<char>(p, std::string_view("abc"), caps, start, end));   // no 8-bit form
}

TEST(Regex, LongSubjectsAndDeepPatternsDoNotRecurse) {
    // A subject of a million characters: repeats loop, they do not recurse.
    std::string subject;
    for (int i = 0; i < 500000; ++i) subject += "ab";
    Outcome o = run("(ab)*c|(a|b)+", subject, Op::Match);
    EXPECT_TRUE(o.found);
    EXPECT_EQ(o.end, subject.size());
    // A hundred thousand alternatives are walked in a loop.
    std::string many;
    for (int i = 0; i < 100000; ++i) many += "x|";
    many += "ab";
    o = run(many.c_str(), "ab", Op::Match);
    EXPECT_TRUE(o.found);
    // Groups nest up to the limit; deeper patterns are refused.
    auto nested = [](int depth) {
        return std::string(static_cast<size_t>(depth), '(') + "a" + std::string(static_cast<size_t>(depth), ')');
    };
    Pattern p;
    std::string error;
    EXPECT_TRUE(compile(narrow_to_wide(nested(kMaxNesting)), p, error));
    std::vector<Capture> caps;
    size_t end = 0;
    EXPECT_TRUE(match_at<char>(p, std::string_view("a"), 0, caps, end));
    EXPECT_FALSE(compile(narrow_to_wide(nested(kMaxNesting + 1)), p, error));
    EXPECT_EQ(error, "pattern nested too deeply");
    EXPECT_FALSE(compile(narrow_to_wide(std::string(100000, '(')), p, error));
    EXPECT_EQ(error, "pattern nested too deeply");
}

}  // namespace
}  // namespace zal::regex
