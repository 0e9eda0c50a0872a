/*
 * Tests the parser for scripted input and the lookup of key names. Comment lines and blank lines
 * yield no step, and each other line becomes one ScriptStep whose op decides which fields hold its
 * arguments. A bad line makes the parse return false, with an error that names its line.
 */
#include <gtest/gtest.h>

#include "platform/input_script.h"
#include "platform/window_messages.h"

namespace zal {
namespace {

TEST(InputScript, ReadsEveryStepKind) {
    std::vector<ScriptStep> steps;
    std::string error;
    // The script mixes \r\n and \n endings and holds a comment and a blank line, so its eleven
    // lines give nine steps. In the text step, escaped quotes come out as plain quotes.
    ASSERT_TRUE(parse_input_script("# comment\ntap 10 20\r\npress 1 2\nmove 3 4\nrelease 5 6\n\nkey enter\n"
                                   "text \"a \\\"b\\\" \xc3\xa9\"\nwait 250\nsnapshot shot.png\nquit",
                                   steps, error))
        << error;
    ASSERT_EQ(steps.size(), 9u);
    EXPECT_EQ(steps[0].op, ScriptStep::Tap);
    EXPECT_EQ(steps[0].x, 10);
    EXPECT_EQ(steps[0].y, 20);
    EXPECT_EQ(steps[3].op, ScriptStep::Release);
    EXPECT_EQ(steps[4].key, ws::VK_RETURN);
    EXPECT_EQ(steps[5].text, u"a \"b\" \u00e9");
    EXPECT_EQ(steps[6].ms, 250u);
    EXPECT_EQ(steps[7].name, "shot.png");
    EXPECT_EQ(steps[8].op, ScriptStep::Quit);
}

TEST(InputScript, BadLinesAreNamed) {
    for (const char* bad : {"tap 1", "key NOPE", "text unquoted", "wait -5", "jump 1 2", "snapshot"}) {
        std::vector<ScriptStep> steps;
        std::string error;
        EXPECT_FALSE(parse_input_script(std::string("wait 1\n") + bad, steps, error)) << bad;
        EXPECT_NE(error.find("line 2"), std::string::npos) << error;
    }
}

TEST(InputScript, KeyNames) {
    EXPECT_EQ(virtual_key_of("Left"), ws::VK_LEFT);
    EXPECT_EQ(virtual_key_of("a"), 'A');
    EXPECT_EQ(virtual_key_of("7"), '7');
    // F keys count up from VK_F1, so F3 is VK_F1 + 2. F13 is unknown and yields 0.
    EXPECT_EQ(virtual_key_of("F3"), ws::VK_F1 + 2);
    EXPECT_EQ(virtual_key_of("F13"), 0u);
    std::vector<ScriptStep> steps;
    std::string error;
    ASSERT_TRUE(parse_input_script("key ctrl+shift+s", steps, error)) << error;
    EXPECT_EQ(steps[0].key, 'S');
    EXPECT_EQ(steps[0].modifiers, 0x0C);
}

}  // namespace
}  // namespace zal
