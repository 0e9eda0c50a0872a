// What the assembler reports, and the limits it checks.
#include <gtest/gtest.h>

#include <algorithm>

#include "asm_fixture.h"

namespace zal::test {
namespace {

// The message is matched as a substring, so a case may give only a prefix such as "[Offset out of
// range".
struct MessageCase {
    const char* source;
    const char* message;   // expected somewhere in the error text
};

const MessageCase kMessages[] = {
    {":MAIN\nmov r0, nothing", "[Syntax Error at 'NOTHING' (2,9)]"},
    {":MAIN\nmov r0 r1", "[Comma missing at 'R1' (2,8)]"},
    {":MAIN\nadd byte r0, r1", "[Cannot use BYTE size on this operand at 'BYTE' (2,5)]"},
    {":MAIN\nadd word r0, r1", "[Cannot use WORD size on this operand at 'WORD' (2,5)]"},
    {":MAIN\nmov r0, [sf]", "[[SF] usage is not permitted at 'SF' (2,10)]"},
    {":MAIN\nmov r0, [r1", "[Missing closing ]"},
    {":MAIN\nswp r0, 3", "[Invalid register at 'SWP' (2,1)]"},
    {":MAIN\nadd 3, r0", "[Indexing is missing at 'ADD' (2,1)]"},
    {":MAIN\npop 3", "[Indexing is missing at 'POP' (2,1)]"},
    {":MAIN\nneg 3", "[Invalid value at 'NEG' (2,1)]"},
    {":MAIN\nfrob r0", "[Unknown operand error at 'FROB' (2,1)]"},
    {":MAIN\nzal NOSUCHTHING", "[ZAL function or proc/func not found at 'NOSUCHTHING' (2,5)]"},
    {":MAIN\njmp AWAY", "[Label (AWAY) not found!]"},
    {"!F\nmov r0, r1\nret", "[No main entry point defined!]"},
    {"!F\nmov r0, r1\n:MAIN", "[RET operator missing at end of function]"},
    {"!F\n!G\nret\n:MAIN", "[Cannot embbed two functions at '!G' (2,1)]"},
    {":MAIN\nret", "[Misplaced RET operator at 'RET' (2,1)]"},
    {"var x\n:MAIN", "[Local variable declaration must be inside a label or a function at 'VAR' (1,1)]"},
    {":MAIN\nmov r0, r1\nvar x", "[Invalid VAR operator location at 'VAR' (3,1)]"},
    {"!F(a b)\nret\n:MAIN", "[Syntax error at 'B' (1,6)]"},
    {":MAIN\nmov r0, [r1 + 5000]", "[Offset out of range"},
    {":MAIN\nmov word r0, [r1 + 256]", "[Offset out of range"},
    // Operands name labels defined earlier only; jumps reach later ones.
    {":MAIN\nmov r0, LATER\n:LATER", "[Syntax Error at 'LATER' (2,9)]"},
    // Labels carry their function's name: another function's label is not found.
    {"!F\n:INSIDE\nret\n:MAIN\njmp INSIDE", "[Label (INSIDE) not found!]"},
    // The scanner in assembler mode.
    {":MAIN\n@", "[Syntax error at '@' (2,1)]"},
    {":MAIN\n! x", "[Syntax error at '!' (2,1)]"},
    {":MAIN\n^|", "[Syntax error at '^|' (2,1)]"},
};

TEST(AsmMessages, EachCauseReportsItsMessage) {
    for (const MessageCase& c : kMessages) {
        Assembly a = assemble_text(c.source);
        EXPECT_GT(a.result.errors, 0) << c.source;
        EXPECT_NE(a.errors.find(c.message), std::string::npos) << c.source << "\ngot: " << a.errors;
    }
}

TEST(AsmMessages, ABlockTooSmallReportsEveryWordAndWritesNoneBeyondIt) {
    // 48 bytes are 12 words. The five errors match one per word that does not fit: two body moves,
    // two epilogue words and the entry's pool slot.
    Assembly a = assemble_text(":MAIN\nmov r0, r1\nmov r0, r1", 48);
    // 11 prologue words fit (the last word stays unwritten); the rest report.
    EXPECT_EQ(a.result.errors, 5);
    EXPECT_NE(a.errors.find("[Buffer size too small!]"), std::string::npos);
    // Word 11 would hold the first body word; it stays 0 from the zeroed buffer, so nothing was
    // written there.
    EXPECT_EQ(a.word(11), 0u);
}

std::string repeated(const char* line, int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += std::string(line) + "\n";
    return s;
}

// Each table limit is crossed by a small margin: 4100 labels, 2050 jumps and 130 locals. Blocks of
// 1 MB keep buffer size from being the error reported.
TEST(AsmLimits, TableLimitsAreCompileErrors) {
    std::string labels = ":MAIN\n";
    for (int i = 0; i < 4100; ++i) labels += ":L" + std::to_string(i) + "\n";
    EXPECT_NE(assemble_text(labels, 1 << 20).errors.find("[Too many labels"), std::string::npos);

    EXPECT_NE(assemble_text(":MAIN\n" + repeated("jmp MAIN", 2050), 1 << 20).errors.find("[Too many jumps"),
              std::string::npos);

    std::string locals = ":MAIN\nvar ";
    for (int i = 0; i < 130; ++i) locals += (i ? ", v" : "v") + std::to_string(i);
    EXPECT_NE(assemble_text(locals, 1 << 20).errors.find("[Too many local variables"), std::string::npos);
    // Exactly 128 locals are accepted, while 130 are refused above.
    std::string exactly = ":MAIN\nvar ";
    for (int i = 0; i < 128; ++i) exactly += (i ? ", v" : "v") + std::to_string(i);
    EXPECT_EQ(assemble_text(exactly, 1 << 20).result.errors, 0);

    // LDR reaches 4095 bytes: 1023 distinct values besides the entry fit.
    std::string values = ":MAIN\n";
    // Odd values from 0x10001 up are distinct and none fits an immediate, so each takes its own
    // slot. With the entry that makes 1024 slots, the last at offset 4092.
    for (int i = 0; i < 1023; ++i) values += "mov r0, " + std::to_string(0x10001 + 2 * i) + "\n";
    EXPECT_EQ(assemble_text(values, 1 << 20).result.errors, 0);
    // One more distinct value would need offset 4096, beyond LDR's reach.
    values += "mov r0, 0x7777777\n";
    EXPECT_NE(assemble_text(values, 1 << 20).errors.find("[Too many values in the literal pool]"), std::string::npos);
}

TEST(AsmLimits, LocalsOfTheMainPartKeepTheirSpaceWhenAFunctionFollows) {
    // The main part's two locals still reserve 8 bytes at word 11, the first word after the
    // prologue, even though !F follows.
    Assembly a = assemble_text(":MAIN\nvar x, y\n!F\nret");
    ASSERT_EQ(a.result.errors, 0) << a.errors;
    EXPECT_EQ(a.word(11), 0xE24DD008u);   // SUB sp, sp, #8
}

TEST(AsmScanner, LabelsAndFunctionHeadersAreSingleTokens) {
    // #DEASM turns the listing on. A name with digits and an underscore, followed by a trailing
    // comment, must still come out as one label or header line.
    Assembly a = assemble_text("#DEASM\n!Fun_1(a)\nret\n:MAIN\n  jsr Fun_1(3)  // comment\n");
    ASSERT_EQ(a.result.errors, 0) << a.errors;
    ASSERT_FALSE(a.listing.empty());
    EXPECT_NE(std::find(a.listing.begin(), a.listing.end(), "!Fun_1"), a.listing.end());
    EXPECT_NE(std::find(a.listing.begin(), a.listing.end(), ":MAIN"), a.listing.end());
}

TEST(AsmListing, LinesOfTheListing) {
    Assembly a = assemble_text("#DEASM\n:MAIN\nmov r0, 255\nadd [r1 + 4], V$\njmp MAIN\n");
    ASSERT_EQ(a.result.errors, 0) << a.errors;
    auto has = [&](const std::string& line) {
        return std::find(a.listing.begin(), a.listing.end(), line) != a.listing.end();
    };
    // Immediates and addresses print in hex with an h suffix, and V$ is shown beside its address,
    // 200000h, which is kTestVariable.
    EXPECT_TRUE(has("   stmfd      sp!, {r0-r12, lr}"));
    EXPECT_TRUE(has("   b          main"));
    EXPECT_TRUE(has("   mov        r0, #FFh"));
    EXPECT_TRUE(has("   add        [r1 + #04h], 200000h(V$)"));
    EXPECT_TRUE(has("   b          MAIN"));
    EXPECT_TRUE(has(":Total bytes generated: " + std::to_string(a.result.code_bytes)));
    // Without #DEASM nothing is listed and the code is the same.
    Assembly plain = assemble_text(":MAIN\nmov r0, 255\nadd [r1 + 4], V$\njmp MAIN\n");
    EXPECT_TRUE(plain.listing.empty());
    // The listing must not change the code: the words are equal with and without #DEASM.
    EXPECT_EQ(plain.words, a.words);
}

}  // namespace
}  // namespace zal::test
