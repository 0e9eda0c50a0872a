/*
 * Checks that a bar-separated list alternating file names and line numbers is parsed into a
 * BreakpointTable of fixed capacity.
 */
#include <gtest/gtest.h>

#include "host/breakpoints.h"

namespace zal {
namespace {

TEST(Breakpoints, AlternatingFileAndLine) {
    BreakpointTable t;
    // File names are lowercased and keep their backslashes. The final "dangling" has no line after
    // it, so only two entries are made.
    parse_breakpoint_list("Main.ZAL|12|lib\\X.zal|7|dangling", t);
    ASSERT_EQ(t.count, 2);
    EXPECT_EQ(t.entries[0].file, "main.zal");
    EXPECT_EQ(t.entries[0].line, 12);
    EXPECT_EQ(t.entries[1].file, "lib\\x.zal");
    EXPECT_EQ(t.entries[1].line, 7);
    EXPECT_EQ(t.entries[1].one_shot, 0);
}

TEST(Breakpoints, EntriesBeyondTheTableAreDropped) {
    std::string text;
    // Each pair is "f" with its index as the line, so the last stored line shows that the first
    // kMaxBreakpoints entries were the ones kept.
    for (int i = 0; i < kMaxBreakpoints + 10; ++i) text += "f|" + std::to_string(i) + "|";
    auto t = std::make_unique<BreakpointTable>();
    parse_breakpoint_list(text, *t);
    EXPECT_EQ(t->count, kMaxBreakpoints);
    EXPECT_EQ(t->entries[kMaxBreakpoints - 1].line, kMaxBreakpoints - 1);
}

}  // namespace
}  // namespace zal
