// Whole-load times of a generated 20,000-line program: compiled from its
// source (and saved), then loaded from the current compiled file. The
// figures are printed for the benchmark record, never asserted.
#include <chrono>
#include "loader_fixture.h"
#include "generated_program.h"

namespace zal::test {
namespace {

std::string generated_program(int functions) {
    return generated_functions(functions) + "PROC MAIN\r\n  LOADED% = 1;\r\nEND;\r\n";
}

double best_load_ms(const std::string& path, bool from_source, int runs) {
    double best = 1e9;
    for (int i = 0; i < runs; ++i) {
        if (from_source) fs::remove(test_root() / "big.zac");
        auto start = std::chrono::steady_clock::now();
        load_program(path.c_str(), nullptr, false, kRunTopLevel);
        double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        best = std::min(best, ms);
    }
    return best;
}

TEST_F(LoaderTest, LoadTimesOfATwentyThousandLineProgram) {
    std::string path = write("big.zal", generated_program(2000));
    g_settings.link_level = 0;
    clear_shared("LOADED%");
    double source = best_load_ms(path, true, 3);
    ASSERT_EQ(shared("LOADED%"), "1") << read("errorlog.txt");
    ASSERT_TRUE(exists("big.zac"));
    double compiled = best_load_ms(path, false, 3);
    EXPECT_NE(read("errorlog.txt").find("Loading zac file..."), std::string::npos);
    std::printf("[ measure ] 20,000 lines: source %.1f ms, compiled file %.1f ms, ratio %.2f\n", source, compiled,
                source / compiled);
}

}  // namespace
}  // namespace zal::test
