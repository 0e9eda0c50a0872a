// A generated 20,000-line program goes through the preprocessor and the
// processing pass without errors (the runner shows how long it took).
#include <gtest/gtest.h>
#include <algorithm>
#include "processor_fixture.h"
#include "generated_program.h"

namespace zal::test {
namespace {

std::string generated_program(int procedures) { return generated_functions(procedures); }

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
