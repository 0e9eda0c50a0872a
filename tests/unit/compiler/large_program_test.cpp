// A generated 20,000-line program goes through the preprocessor and the
// processing pass without errors (the runner shows how long it took).
#include <gtest/gtest.h>
#include <algorithm>
#include "processor_fixture.h"

namespace zal::test {
namespace {

std::string generated_program(int procedures) {
    std::string s = "#define LIMIT 10\r\n";
    for (int p = 0; p < procedures; ++p) {
        std::string n = std::to_string(p);
        s += "FUNC f" + n + "(a$, b$)\r\n";
        s += "  LOCAL i$, t$;\r\n";
        s += "  t$ = 0;\r\n";
        s += "  FOR (i$, 1, LIMIT)\r\n";
        s += "    IF (i$ MOD 2 == 0 AND a$ <> b$) t$ += i$ * a$ - b$ / 2;\r\n";
        s += "    ELSE t$ = t$ + sin(i$) + \"x\"; // comment\r\n";
        s += "    END;\r\n";
        s += "  END;\r\n";
        s += "  RETURN t$" + std::string(p > 0 ? " + f" + std::to_string(p - 1) + "(a$, b$)" : "") + ";\r\n";
        s += "END;\r\n";
    }
    return s;
}

TEST(LargeProgram, TwentyThousandLinesCompile) {
    Compiled c;
    std::string source = generated_program(2000);
    ASSERT_GE(std::count(source.begin(), source.end(), '\n'), 20000);
    c.compile(source);
    EXPECT_EQ(c.diag.errors, 0) << c.first_error();
    EXPECT_EQ(c.tables.procs.size(), 2000u);
    EXPECT_GT(c.load.tokens.count, 100000u);
}

}  // namespace
}  // namespace zal::test
