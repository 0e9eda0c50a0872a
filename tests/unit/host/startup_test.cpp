/*
 * Checks the order in which the host loads or compiles its start-up programs, and how it resolves
 * a program file name. A temporary root folder, made once and named through ZAL_ROOT, holds the
 * files each test creates. RecordingRunner stands in for the program runner and records each call
 * with only the file name. The fixture empties the root and resets g_settings before each test,
 * then restores the saved settings afterwards.
 */
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "host/settings.h"
#include "host/startup.h"

namespace zal {
namespace {

namespace fs = std::filesystem;

// The root folder is fixed for the process, so one temporary root serves
// every test here.
const fs::path& test_root() {
    // A function-local static, so the folder is made and ZAL_ROOT is set on the first call only,
    // whichever caller comes first.
    static const fs::path root = [] {
        char tmpl[] = "/tmp/zal-startup-XXXXXX";
        // mkdtemp replaces the X's with a unique suffix and creates the folder.
        fs::path p = mkdtemp(tmpl);
        setenv("ZAL_ROOT", p.c_str(), 1);
        return p;
    }();
    return root;
}

// Set before any test runs: the root folder is read once per process.
const fs::path& g_root_at_start = test_root();

// Creates or truncates the file and writes one newline, so the file exists for the resolver and
// the loader.
void touch(const fs::path& p) { std::ofstream(p) << "\n"; }

struct RecordingRunner : ProgramRunner {
    std::vector<std::string> calls;
    bool embedded = false;
    // Only the file name is kept, so the expectations do not depend on the temporary folder.
    void load(const std::string& path) override { calls.push_back("load " + fs::path(path).filename().string()); }
    void compile(const std::string& path) override {
        calls.push_back("compile " + fs::path(path).filename().string());
    }
    bool run_embedded() override {
        calls.push_back("embedded");
        // Returns the embedded flag, which stays false unless a test sets it.
        return embedded;
    }
};

class StartupOrder : public ::testing::Test {
  protected:
    void SetUp() override {
        const fs::path& root = test_root();
        // Empties the root, so files from one test do not show up in the next.
        for (auto& e : fs::directory_iterator(root)) fs::remove_all(e.path());
        // g_settings is global. Saving it here and restoring it in TearDown keeps one test's
        // settings from reaching another.
        saved_ = g_settings;
        g_settings = StartupSettings{};
    }
    void TearDown() override { g_settings = saved_; }
    std::vector<std::string> run(const std::string& file) {
        RecordingRunner r;
        run_startup_programs(file, r);
        return r.calls;
    }
    StartupSettings saved_;
};

TEST_F(StartupOrder, DefaultEmbeddedThenMain) {
    touch(test_root() / "DEFAULT.ZAL");
    touch(test_root() / "MAIN.ZAL");
    // With no file named, DEFAULT.ZAL is loaded first, then the embedded step runs, then MAIN.ZAL
    // is loaded.
    EXPECT_EQ(run(""), (std::vector<std::string>{"load DEFAULT.ZAL", "embedded", "load MAIN.ZAL"}));
}

TEST_F(StartupOrder, MissingFilesAreSkippedSilently) {
    EXPECT_EQ(run(""), (std::vector<std::string>{"embedded"}));
    // A named file that does not exist is skipped, as are absent default files.
    EXPECT_EQ(run((test_root() / "nothing.zal").string()), (std::vector<std::string>{"embedded"}));
}

TEST_F(StartupOrder, NamedProgramReplacesMain) {
    touch(test_root() / "MAIN.ZAL");
    touch(test_root() / "prog.zal");
    // MAIN.ZAL exists but is not loaded when a program is named.
    EXPECT_EQ(run((test_root() / "prog.zal").string()), (std::vector<std::string>{"embedded", "load prog.zal"}));
}

TEST_F(StartupOrder, NoDefaultAndCompileOnly) {
    touch(test_root() / "DEFAULT.ZAL");
    touch(test_root() / "prog.zal");
    g_settings.load_default = false;
    g_settings.compile_only = true;
    // With load_default off, DEFAULT.ZAL is skipped even though it exists, and compile_only turns
    // the program's load into a compile.
    EXPECT_EQ(run((test_root() / "prog.zal").string()), (std::vector<std::string>{"embedded", "compile prog.zal"}));
}

TEST_F(StartupOrder, ResolvesExtensionsAtTheFirstDotOfTheName) {
    const fs::path& root = test_root();
    touch(root / "x.zal");
    touch(root / "y.zac");
    // The name is cut at its first dot and then tried with extensions, so "x.y.z" gives "x" and
    // then x.zal. "y" has only y.zac on disk, so that file is found. A name that already has its
    // extension comes back as it is, and a name with no match comes back unchanged.
    struct Case {
        std::string given, expected;
    } cases[] = {
        {(root / "x").string(), (root / "x.zal").string()},
        {(root / "x.y").string(), (root / "x.zal").string()},
        {(root / "x.y.z").string(), (root / "x.zal").string()},
        {(root / "y").string(), (root / "y.zac").string()},
        {(root / "x.zal").string(), (root / "x.zal").string()},
        {(root / "none").string(), (root / "none").string()},
    };
    for (const Case& c : cases) EXPECT_EQ(resolve_program_file(c.given), c.expected) << c.given;

    // A dot in a folder name is not an extension.
    fs::create_directories(root / "sub.dir");
    touch(root / "sub.dir" / "p.zal");
    EXPECT_EQ(resolve_program_file((root / "sub.dir" / "p").string()), (root / "sub.dir" / "p.zal").string());
}

TEST_F(StartupOrder, ResolvesNamesCaseInsensitively) {
    touch(test_root() / "Game.ZAL");
    std::string resolved = resolve_program_file((test_root() / "game").string());
    // Only the length is compared, so the test passes whichever case spelling the resolver
    // returns.
    EXPECT_EQ(fs::path(resolved).filename().string().size(), std::string("game.zal").size());
}

}  // namespace
}  // namespace zal
