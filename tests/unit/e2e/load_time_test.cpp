// A generated 20,000-line program compiled from its source (which saves the
// compiled file) and loaded again from the compiled file: both loads run
// it to the same result. Load times are measured by bench/load_bench.
#include "loader_fixture.h"
#include "generated_program.h"

namespace zal::test {
namespace {

TEST_F(LoaderTest, ATwentyThousandLineProgramRunsFromItsCompiledFile) {
    // MAIN calls f199, which calls f198 ... f0: 200 bodies built on their
    // first call, the other 1,800 never.
    std::string path = write("big.zal", generated_functions(2000) + "PROC MAIN\r\n  LOADED% = f199(3, 2);\r\nEND;\r\n");
    g_settings.link_level = 0;
    clear_shared("LOADED%");
    load(path);
    std::string from_source = shared("LOADED%");
    ASSERT_FALSE(from_source.empty()) << read("errorlog.txt");
    ASSERT_TRUE(exists("big.zac"));

    clear_shared("LOADED%");
    load(path);
    EXPECT_NE(read("errorlog.txt").find("Loading zac file..."), std::string::npos);
    EXPECT_EQ(shared("LOADED%"), from_source);
}

}  // namespace
}  // namespace zal::test
