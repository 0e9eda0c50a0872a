// The text form of matrices: rendering, parsing, round trips, malformed
// texts, and that parsing reads nothing past the text it is given.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "lib/matrix_text.h"

namespace zal::test {
namespace {

// Parses a copy of text held in a buffer of exactly its size (no
// terminating zero), so that a read past it is a sanitizer error.
bool parse_exact(const std::string& text, std::string* rendered) {
    std::unique_ptr<char[]> buffer(new char[text.size() ? text.size() : 1]);
    std::copy(text.begin(), text.end(), buffer.get());
    MatrixBuilder b;
    if (!matrix_from_text(std::string_view(buffer.get(), text.size()), &b)) return false;
    std::string bytes = b.bytes();
    *rendered = matrix_to_text(MatrixView::at(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
    return true;
}

std::string reparsed(const std::string& text) {
    std::string out;
    return parse_exact(text, &out) ? out : "<malformed>";
}

TEST(MatrixText, RendersTheBuiltMatrix) {
    MatrixBuilder nested;
    nested.add_number(2);
    nested.add_number(3);
    MatrixBuilder b;
    b.add_number(1);
    b.add_text("a");
    b.add_built(nested);
    b.add_number(-0.5);
    b.add_text("");
    b.add_built(MatrixBuilder());
    std::string bytes = b.bytes();
    MatrixView m = MatrixView::at(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    EXPECT_EQ(matrix_to_text(m), "[1,{a},[2,3],-0.5,{},[]]");
}

TEST(MatrixText, ReadsBackWhatItWrites) {
    const char* cases[][2] = {
        {"[1,{a},[2,3]]", "[1,{a},[2,3]]"},
        {"[]", "[]"},
        {" [ ] ", "[]"},
        {"[[],[[]],{}]", "[[],[[]],{}]"},
        {"\t[ 1 ,\r\n{ a b } , [ 2 ] ]\n", "[1,{ a b },[2]]"},
        {"[{a,b},{[c]},{p{q}r},{}]", "[{a,b},{[c]},{p{q}r},{}]"},
        {"[-2.5,0x1A,.5,1e+3]", "[-2.5,26,0.5,1000]"},
        {"[abc]", "[0]"},
    };
    for (const auto& c : cases) EXPECT_EQ(reparsed(c[0]), c[1]) << c[0];
}

TEST(MatrixText, MalformedTextsFail) {
    const char* cases[] = {
        "", " ", "1", "{a}", "[", "]", "[1", "[1,", "[1,]", "[,1]", "[,]", "[1,,2]", "[1]]", "[1] x",
        "x [1]", "[1][2]", "[{a]", "[{a{b}]", "[{a}b]", "[{a} {b}]", "[1 {a}]", "[1[2]]", "[[1]2]",
        "[[1]", "[a}]", "[[1],", "[{", "[ 1 ", "[{}", "[[]",
    };
    for (const char* c : cases) EXPECT_EQ(reparsed(c), "<malformed>") << '"' << c << '"';
}

TEST(MatrixText, NestingIsBounded) {
    std::string open(kMatrixMaxDepth, '['), close(kMatrixMaxDepth, ']');
    EXPECT_EQ(reparsed(open + close), open + close);
    EXPECT_EQ(reparsed("[" + open + close + "]"), "<malformed>");
    // Far deeper than the bound: refused without deep recursion.
    EXPECT_EQ(reparsed(std::string(200000, '[')), "<malformed>");
    EXPECT_EQ(reparsed("[{" + std::string(200000, '{')), "<malformed>");
}

// Every text of up to 7 characters over the syntax's characters: parsing
// stays inside the text, and what parses renders to a text that parses
// to itself.
TEST(MatrixText, AllShortTextsAreSafeAndStable) {
    const std::string alphabet = "[]{},1a ";
    std::vector<size_t> digits;
    size_t parsed = 0;
    for (size_t length = 0; length <= 7; ++length) {
        digits.assign(length, 0);
        for (;;) {
            std::string text;
            for (size_t d : digits) text += alphabet[d];
            std::string out;
            if (parse_exact(text, &out)) {
                ++parsed;
                std::string again;
                ASSERT_TRUE(parse_exact(out, &again)) << text << " -> " << out;
                EXPECT_EQ(again, out) << text;
            }
            size_t i = 0;
            while (i < length && ++digits[i] == alphabet.size()) digits[i++] = 0;
            if (i == length) break;
        }
    }
    EXPECT_GT(parsed, 100u);
}

}  // namespace
}  // namespace zal::test
