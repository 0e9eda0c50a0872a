/*
 * Checks how the host splits a command line at bars, joins argv back into one such line, and
 * applies the tokens to StartupSettings. The first token is taken as the program file and the rest
 * as case-sensitive options, some of which carry text after a dash.
 */
#include <gtest/gtest.h>

#include "host/command_line.h"
#include "host/settings.h"

namespace zal {
namespace {

std::vector<std::string> split(const char* s) { return split_command_line(s); }

// Empty pieces before, between or after bars are dropped, and spaces stay inside a token.
TEST(CommandLine, SplitsAtBarsWithoutEmptyTokens) {
    struct Case {
        const char* line;
        std::vector<std::string> tokens;
    } cases[] = {
        {"", {}},
        {"prog", {"prog"}},
        {"prog|D|W", {"prog", "D", "W"}},
        {"prog||W", {"prog", "W"}},
        {"|prog|", {"prog"}},
        {"a b|c", {"a b", "c"}},
    };
    for (const Case& c : cases) EXPECT_EQ(split(c.line), c.tokens) << c.line;
}

// argv[0] is skipped. Later arguments are joined with bars, but when the first joined argument
// already holds a bar they are joined with spaces, so "prog.zal|W" and "R" give "prog.zal|W R".
// With only argv[0], the result is empty.
TEST(CommandLine, JoinsArgumentsWithBarsUnlessFirstHoldsOne) {
    char a0[] = "zal", a1[] = "prog.zal", a2[] = "W", a3[] = "R";
    char* plain[] = {a0, a1, a2, a3};
    EXPECT_EQ(join_arguments(4, plain), "prog.zal|W|R");
    char b1[] = "prog.zal|W", b2[] = "R";
    char* barred[] = {a0, b1, b2};
    EXPECT_EQ(join_arguments(3, barred), "prog.zal|W R");
    EXPECT_EQ(join_arguments(1, plain), "");
}

TEST(CommandLine, OptionsSetTheirSettings) {
    StartupSettings s;
    std::string file = apply_command_line(split("prog|D|W|X|R|Q|RC|ND|CC|NO|DM|P|Y|C"), s);
    EXPECT_EQ(file, "prog");
    EXPECT_TRUE(s.debug && s.warnings && s.explicit_mode && s.range_checks && s.quiet);
    EXPECT_TRUE(s.recompile && s.names_file && s.no_error_display && s.profile);
    EXPECT_TRUE(s.memory_tracking && s.compile_only);
    // These two come out false, so some token in the line clears each of them.
    EXPECT_FALSE(s.load_default);
    EXPECT_FALSE(s.optimizer);
}

TEST(CommandLine, FirstTokenIsAlwaysTheFileName) {
    StartupSettings s;
    // The lone token "D" is the file name, not the debug option.
    EXPECT_EQ(apply_command_line(split("D"), s), "D");
    EXPECT_FALSE(s.debug);
}

TEST(CommandLine, TargetPcWinsOverPocketPc) {
    // Either order gives target_pc, so the token that comes later does not decide.
    for (const char* line : {"p|FPC|FPPC", "p|FPPC|FPC"}) {
        StartupSettings s;
        apply_command_line(split(line), s);
        EXPECT_TRUE(s.target_pc) << line;
    }
}

TEST(CommandLine, PrefixOptionsKeepTheirText) {
    StartupSettings s;
    apply_command_line(split("p|M-game.exe|I-icon.ico"), s);
    EXPECT_TRUE(s.make_executable);
    EXPECT_TRUE(s.compile_only);
    EXPECT_EQ(s.executable_name, "game.exe");
    EXPECT_EQ(s.icon_file, "icon.ico");

    StartupSettings d;
    // With MD-, the text after the dash is not taken as an executable name.
    apply_command_line(split("p|MD-x"), d);
    EXPECT_TRUE(d.make_executable && d.compile_only);
    EXPECT_EQ(d.executable_name, "");
}

TEST(CommandLine, LinkLevelsAndUnknownTokens) {
    struct Case {
        const char* line;
        int level;
    } cases[] = {{"p", 1}, {"p|NL", 0}, {"p|L1", 1}, {"p|LM", 999}, {"p|NL|LM", 999}};
    for (const Case& c : cases) {
        StartupSettings s;
        apply_command_line(split(c.line), s);
        EXPECT_EQ(s.link_level, c.level) << c.line;
    }
    StartupSettings s;
    apply_command_line(split("p|w|d|FOO|m"), s);  // options are case-sensitive
    EXPECT_FALSE(s.warnings || s.debug || s.make_executable);
}

}  // namespace
}  // namespace zal
