// The one-line form of error reports for editors and build tools.
#include <gtest/gtest.h>

#include "platform/error_line.h"

namespace zal {
namespace {

TEST(ErrorLine, TableOfCases) {
    struct Case {
        const char* file;
        long line, column;
        const char* kind;
        const char* message;
        const char* expected;
    };
    const Case cases[] = {
        {"prog.zal", 4, 8, "error", "Syntax error", "prog.zal:4:8: error: Syntax error"},
        {"Sub\\Inc.zal", 2, 1, "warning", "w", "Sub/Inc.zal:2:1: warning: w"},
        {"prog.zac", 0, 0, "error", "m", "prog.zac: error: m"},
        {"", 1, 5, "error", "m", "<text>:1:5: error: m"},
        {"p.zal", 3, 0, "error", "m", "p.zal:3:1: error: m"},
        {"p.zal", 1, 1, "error", "(INNER)\nAccess violation at 0x0\n", "p.zal:1:1: error: (INNER) Access violation at 0x0"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(error_line(c.file, c.line, c.column, c.kind, c.message), c.expected) << c.expected;
}

}  // namespace
}  // namespace zal
