// The load driver end to end: compiled files, errors, entry procedures,
// nested loads and the carrier.
#include <thread>
#include "compiler/zac_format.h"
#include "core/list_element.h"
#include "core/list_ops.h"
#include "host/carrier_marker.h"
#include "host/carrier_writer.h"
#include "loader_fixture.h"

namespace zal::test {
namespace {

// Each run adds 1 to the shared RUNS%, so the count shows how many times MAIN ran.
const char* const kCounter = "PROC MAIN\n  RUNS% = RUNS% + 1;\nEND;\n";

// The first load compiles from source and saves count.zac, and the second load runs from that
// file. The counter shows both runs happened.
TEST_F(LoaderTest, WritesThenUsesTheCompiledFile) {
    clear_shared("RUNS%");
    std::string path = write("count.zal", kCounter);
    EXPECT_EQ(load(path), nullptr);   // MAIN programs are freed when MAIN returns
    ASSERT_TRUE(exists("count.zac"));
    EXPECT_NE(read("errorlog.txt").find("Saving zac file..."), std::string::npos);
    load(path);
    EXPECT_NE(read("errorlog.txt").find("Loading zac file..."), std::string::npos);
    EXPECT_EQ(shared("RUNS%"), "2");
}

// Included files are also searched in the folders listed in LIBPATH%.
TEST_F(LoaderTest, IncludesAreFoundInTheLibraryPathFolders) {
    // The helper is placed only in a nested folder. It is listed in LIBPATH% after a folder that
    // does not exist.
    fs::create_directories(test_root() / "elsewhere" / "more");
    write("elsewhere/more/helper.zal", "FUNC twice(a$) RETURN a$ * 2; END;\n");
    std::string path = write("uses.zal", "#include \"helper\"\nPROC MAIN\n  RESULT% = twice(21);\nEND;\n");
    Var* libpath = resolve_alias(find_in_list(g_shared_list, "LIBPATH%"));
    ASSERT_NE(libpath, nullptr);
    list_append_text(libpath, (test_root().string() + "/nowhere/").c_str());
    list_append_text(libpath, (test_root().string() + "/elsewhere/more/").c_str());
    clear_shared("RESULT%");
    load(path);
    // Shared variables outlive each test, so the two folders are taken off LIBPATH% again.
    list_free_chain(libpath);
    EXPECT_EQ(shared("RESULT%"), "42") << read("errorlog.txt");
}

// Each damaged file is judged stale. The load then parses the source again and runs MAIN once.
TEST_F(LoaderTest, DamagedCompiledFilesAreRebuiltFromTheSource) {
    std::string path = write("count.zal", kCounter);
    compile_file(path.c_str(), false);
    std::string good = read("count.zac");
    ASSERT_GT(good.size(), 10u);
    struct Damage {
        const char* what;
        std::string bytes;
    } damage[] = {
        {"cut in a record", good.substr(0, good.size() - 2)},
        {"header only half", good.substr(0, 3)},
        {"empty", ""},
        {"bytes flipped", std::string(good.size(), '\x7F')},
    };
    for (const Damage& d : damage) {
        clear_shared("RUNS%");
        write("count.zac", d.bytes);
        EXPECT_FALSE(compiled_file_is_current(path, (test_root() / "count.zac").string())) << d.what;
        load(path);
        EXPECT_EQ(shared("RUNS%"), "1") << d.what;
        EXPECT_NE(read("errorlog.txt").find("Parsing..."), std::string::npos) << d.what;
    }
}

TEST_F(LoaderTest, FreshnessFollowsTheSourceAndTheFormat) {
    std::string path = write("count.zal", kCounter);
    std::string compiled = (test_root() / "count.zac").string();
    EXPECT_FALSE(compiled_file_is_current(path, compiled));   // none yet
    compile_file(path.c_str(), false);
    EXPECT_TRUE(compiled_file_is_current(path, compiled));
    // A source path that itself ends in .ZAC, in any case, counts as current.
    EXPECT_TRUE(compiled_file_is_current("whatever.ZAC", compiled));
    // The pause makes the rewritten source newer than the compiled file.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    write("count.zal", kCounter);   // the source changed after it was compiled
    EXPECT_FALSE(compiled_file_is_current(path, compiled));
}

// The UNTIL error stops the load before saving, so the older bad.zac that this run did not write
// stays as it was.
TEST_F(LoaderTest, CompileErrorsLeaveOnlyFilesThisRunDidNotWrite) {
    std::string path = write("bad.zal", "PROC MAIN\n  UNTIL (1);\nEND;\n");
    write("bad.zac", "an older compiled file");
    EXPECT_EQ(load(path), nullptr);
    EXPECT_EQ(read("bad.zac"), "an older compiled file");   // kept: not written by this run
    EXPECT_NE(read("errorlog.txt").find("** 1 error(s), 0 warning(s)"), std::string::npos);
    EXPECT_NE(shared("ERROR%").find("UNTIL found without a REPEAT statement"), std::string::npos);

    // An error found after the compiled file was saved removes that file.
    path = write("noentry.zal", "PROC helper\nEND;\nPROC other\n  helper();\nEND;\n");
    EXPECT_EQ(load(path), nullptr);
    EXPECT_FALSE(exists("noentry.zac"));
    EXPECT_NE(shared("ERROR%").find("No main entry point defined"), std::string::npos);
}

// ShowError.zal in the root folder runs after a failed load and reads the error text from
// LASTERROR%.
TEST_F(LoaderTest, ShowErrorRunsWithTheErrorTextAndNeverForItself) {
    write("ShowError.zal", "PROC MAIN\n  SHOWN% = LASTERROR%;\nEND;\n");
    clear_shared("SHOWN%");
    load(write("bad.zal", "PROC MAIN\n  UNTIL (1);\nEND;\n"));
    EXPECT_NE(shared("SHOWN%").find("UNTIL found without a REPEAT statement"), std::string::npos);

    // A broken handler, named in any case, is not run again for its own errors.
    write("ShowError.zal", "PROC MAIN\n  UNTIL (2);\nEND;\n");
    // When ShowError.zal itself fails, here loaded by an uppercase name, the error goes to
    // standard output instead of running it again.
    testing::internal::CaptureStdout();
    load((test_root() / "SHOWERROR.ZAL").string());
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out.find("[ERROR]"), 0u) << out;
}

// Only a WINMAIN that returns true keeps the loaded App. app_free then leaves no program loaded.
TEST_F(LoaderTest, WinmainKeepsTheProgramOnlyWithATrueResult) {
    struct Case {
        const char* source;
        bool kept;
    } cases[] = {
        {"FUNC WINMAIN\n  RETURN 1;\nEND;\n", true},
        {"FUNC WINMAIN\n  RETURN 0;\nEND;\n", false},
        {"PROC MAIN\nEND;\n", false},
        {"X% = 1;\n", false},   // code outside procedures is its own entry
    };
    for (const Case& c : cases) {
        App* app = load(write("prog.zal", c.source));
        EXPECT_EQ(app != nullptr, c.kept) << c.source;
        EXPECT_EQ(programs_loaded(), c.kept) << c.source;
        if (app != nullptr) {
            app_free(app);
            EXPECT_FALSE(programs_loaded());
        }
    }
}

// APPNAME$ keeps the file name's case, and APPPATH$ is its folder, with the space kept and a
// trailing slash.
TEST_F(LoaderTest, ApplicationVariablesNameThePathWithItsCase) {
    fs::create_directories(test_root() / "Sub Dir");
    load(write("Sub Dir/Named.zal", "PROC MAIN\n  NAME% = APPNAME$;\n  FOLDER% = APPPATH$;\nEND;\n"));
    EXPECT_EQ(shared("NAME%"), "Named.zal");
    EXPECT_EQ(shared("FOLDER%"), (test_root() / "Sub Dir").string() + "/");
}

// Expected "2,7,0": mode -1 adds to MAIN's own a$, making 2; mode -3's assignment never reaches
// it; mode -2 leaves b$ = 7 visible; and c$, set only inside h$'s scope, reads 0 in MAIN.
TEST_F(LoaderTest, EvalModesAndScopeHandles) {
    clear_shared("OUT%");
    const char* program =
        "PROC MAIN\n"
        "  a$ = 1;\n"
        "  eval(\"a$ = a$ + 1;\", -1, 1);\n"
        "  eval(\"a$ = 100;\", -3, 1);\n"
        "  eval(\"b$ = 7;\", -2, 1);\n"
        "  h$ = alloceval();\n"
        "  eval(\"c$ = 5;\", h$, 1);\n"
        "  eval(\"c$ = 6;\", 12345, 1);\n"   // not a scope: refused with a report
        "  OUT% = a$ + \",\" + b$ + \",\" + c$;\n"
        "  freeeval(h$);\n"
        "END;\n";
    testing::internal::CaptureStdout();
    load(write("evals.zal", program));
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(shared("OUT%"), "2,7,0");
    EXPECT_NE(out.find("Invalid scope handle 12345 given to eval"), std::string::npos) << out;
}

// A load from source text logs as its file name the text's first 20 characters, "T% = 3; // short
// pro".
TEST_F(LoaderTest, SourceTextLoadsRunAndReportWithTheirFirstLine) {
    clear_shared("T%");
    EXPECT_EQ(load_program(nullptr, "T% = 3; // short program\nT% = T% + 1;", false, kRunTopLevel), nullptr);
    EXPECT_EQ(shared("T%"), "4");
    EXPECT_NE(read("errorlog.txt").find("Filename : T% = 3; // short pro\n"), std::string::npos);
}

// RUNS% still reads "0", so compile_file saved count.zac without running MAIN.
TEST_F(LoaderTest, CompileOnlyWritesAndRunsNothing) {
    clear_shared("RUNS%");
    std::string path = write("count.zal", kCounter);
    compile_file(path.c_str(), false);
    EXPECT_TRUE(exists("count.zac"));
    EXPECT_EQ(shared("RUNS%"), "0");
}

// The run built-ins from a program: compile writes only the compiled file,
// runfile and runex run files and text, makeexe writes a carrier whose tail
// is the compiled program, and debug writes its line to the debug log.
TEST_F(LoaderTest, RunBuiltInsFromAProgram) {
    // Expected 12: compile adds nothing, runfile and runfileex (given the path without ".zal") add
    // 1 each, and runex adds 10.
    clear_shared("RUNS%");
    std::string count = write("count.zal", kCounter);
    std::string base = count.substr(0, count.size() - 4);   // without ".zal"
    std::string program =
        "PROC MAIN\n"
        "  compile(\"" + count + "\");\n"
        "  runfile(\"" + count + "\");\n"
        "  runfileex(\"" + base + "\");\n"
        "  runex(\"PROC MAIN RUNS% = RUNS% + 10; END;\");\n"
        "  makeexe(\"" + count + "\", \"" + (test_root() / "counter.bin").string() + "\", 0);\n"
        "  debug(\"checkpoint\");\n"
        "END;\n";
    load(write("runner.zal", program));
    EXPECT_EQ(shared("RUNS%"), "12");
    EXPECT_TRUE(exists("count.zac"));
    ASSERT_TRUE(exists("counter.bin"));
    // After the first marker, the carrier holds the compiled program. Unscrambled with zac_key, it
    // has a current header.
    std::string carrier = read("counter.bin");
    std::string marker = carrier_marker();
    size_t at = carrier.find(marker);
    ASSERT_NE(at, std::string::npos);
    std::string program_part = carrier.substr(at + marker.size());
    zac_unscramble(program_part, zac_key());
    ZacHeader header;
    EXPECT_TRUE(parse_zac_header(program_part, header) && zac_header_is_current(header));
    EXPECT_NE(read("debuglog.txt").find("DEBUG> checkpoint"), std::string::npos) << read("debuglog.txt");
}

// Option CC: the program's procedures, every built-in and every define,
// one name a line, appended to CC.TXT in the root folder.
TEST_F(LoaderTest, NamesFileListsProceduresBuiltInsAndDefines) {
    // With compile_only set, the names are written to CC.TXT without running the program.
    g_settings.names_file = true;
    g_settings.compile_only = true;
    compile_file(write("names.zal", "#define LIMIT 10\nFUNC HELPER(a$) RETURN a$; END;\nPROC MAIN HELPER(LIMIT); END;\n").c_str(),
                 false);
    // A newline is put in front so that every expected name, the first included, can be matched
    // between newlines.
    std::string names = "\n" + read("CC.TXT");
    for (const char* name : {"\nHELPER\n", "\nMAIN\n", "\nSHOWMESSAGE\n", "\nLIMIT\n"})
        EXPECT_NE(names.find(name), std::string::npos) << name;
}

// runtime_part keeps what comes before the first marker, or all of the text when there is none.
TEST(Carrier, RuntimePartStopsAtTheFirstMarker) {
    std::string marker = carrier_marker();
    EXPECT_EQ(runtime_part("runtime bytes"), "runtime bytes");
    EXPECT_EQ(runtime_part("runtime" + marker + "program" + marker + "more"), "runtime");
}

}  // namespace
}  // namespace zal::test
