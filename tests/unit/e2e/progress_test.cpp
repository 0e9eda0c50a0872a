// The progress display of a load: the bar's redraw positions and the
// calls of LOAD.ZAL's UPDATE procedure.
#include <climits>
#include "host/loader_internal.h"
#include "platform/text.h"
#include "loader_fixture.h"

namespace zal::test {
namespace {

TEST(ProgressBar, RedrawsAtTheFirstPositionOfEachLongerBar) {
    for (long total : {1L, 3L, 7L, 10L, 99L, 1000L, 20001L}) {
        for (int tenth = 1; tenth <= 10; ++tenth) {
            long expected = 0;
            while (progress_tenth(expected, total) <= tenth) ++expected;
            EXPECT_EQ(first_position_above(tenth, total), expected) << "total " << total << ", tenth " << tenth;
        }
        EXPECT_EQ(first_position_above(11, total), LONG_MAX);
    }
    EXPECT_EQ(first_position_above(1, 0), LONG_MAX);
}

// LOAD.ZAL serves the program named on the command line: UPDATE hears the
// start (1, path), each stage's text and the positions (3) and the end (2).
// The linker keeps only procedures something calls, hence FORCELINK.
TEST_F(LoaderTest, LoadProgramHearsEveryStageOfTheCommandLineProgram) {
    write("LOAD.ZAL",
          "FORCELINK PROC UPDATE(what$, text$, position$, total$)\n"
          "  IF (what$ == 1) STARTED% = text$; STAGES% = \"\"; POSITIONS% = 0; END;\n"
          "  IF (what$ == 3 AND position$ == 0) STAGES% = STAGES% + text$ + \";\"; END;\n"
          "  IF (what$ == 3 AND position$ > 0) POSITIONS% = POSITIONS% + 1; END;\n"
          "  IF (what$ == 2) ENDED% = 1; END;\n"
          "END;\n"
          "FUNC WINMAIN RETURN 1; END;\n");
    std::string path = write("Prog.zal", "PROC MAIN\n  x$ = 1;\nEND;\n");
    for (const char* name : {"STARTED%", "STAGES%", "POSITIONS%", "ENDED%"}) clear_shared(name);
    g_command_line_program = true;
    load(path);
    EXPECT_EQ(shared("STARTED%"), lower_ascii(path));
    EXPECT_EQ(shared("STAGES%"),
              "Parsing (Prog.zal)...\n;Processing (Prog.zal)...;Link pass 1 (Prog.zal)...;Saving (Prog.zac)...;"
              "Compiling (Prog.zal)...;Optimizing (Prog.zal)...;");
    EXPECT_NE(shared("POSITIONS%"), "0");
    EXPECT_EQ(shared("ENDED%"), "1");

    // From the compiled file the tokens are read, not parsed.
    clear_shared("ENDED%");
    load(path);
    g_command_line_program = false;
    EXPECT_EQ(shared("STAGES%"), "Loading (Prog.zac)...;Compiling (Prog.zal)...;Optimizing (Prog.zal)...;");
    EXPECT_EQ(shared("ENDED%"), "1");
}

}  // namespace
}  // namespace zal::test
