// #IMPORT defines the constants of a type library; a file that is not one
// is a compile error.
#include <filesystem>

#include "platform/paths.h"

#include "unit/e2e/loader_fixture.h"

namespace zal::test {

namespace {

// Beside this file; a relative file name is relative to the build folder.
std::string test_library_path() {
    std::filesystem::path here = std::filesystem::path(__FILE__).parent_path() / "data/zaltest.tlb";
    if (here.is_relative()) here = std::filesystem::path(zal::executable_path()).parent_path() / here;
    return here.string();
}

}  // namespace

TEST_F(LoaderTest, ImportDefinesEnumerationsAndInterfaceIds) {
    fs::copy_file(test_library_path(), test_root() / "zaltest.tlb", fs::copy_options::overwrite_existing);
    clear_shared("IMPORTED%");
    std::string path = write("import.zal",
                             "#IMPORT \"zaltest.tlb\"\n"
                             "PROC MAIN\n"
                             "  IMPORTED% = Red + Green * 10 + Deep * 100;\n"
                             "#IFDEF IID_IShape\n"
                             "  IMPORTED% = IMPORTED% + Big;\n"
                             "#ENDIF\n"
                             "END;\n");
    load(path);
    EXPECT_EQ(shared("IMPORTED%"), "99999521");   // 1 + 20 - 500 + 100000000
    EXPECT_EQ(read("errorlog.txt").find("Error importing"), std::string::npos);
}

TEST_F(LoaderTest, ImportOfADamagedLibraryIsACompileError) {
    write("broken.tlb", "MSFT not really");
    clear_shared("IMPORTED%");
    std::string path = write("broken.zal", "#IMPORT \"broken.tlb\"\nPROC MAIN\n  IMPORTED% = 1;\nEND;\n");
    load(path);
    EXPECT_NE(read("errorlog.txt").find("Error importing \"broken.tlb\""), std::string::npos);
    EXPECT_NE(shared("IMPORTED%"), "1");   // the program did not run
}

}  // namespace zal::test

namespace zal::test {

// The library COMLoadTypeLib loaded describes the next created object only:
// its first type (an enumeration here) gives no members and error 1.
TEST_F(LoaderTest, LoadedTypeLibraryServesTheNextCreationOnly) {
    fs::copy_file(test_library_path(), test_root() / "zaltest.tlb", fs::copy_options::overwrite_existing);
    std::string path = write("typelib.zal",
                             "PROC MAIN\n"
                             "  m$ = 0;\n"
                             "  LOADED% = COMLoadTypeLib(ROOT% + \"zaltest.tlb\") * 10 + COMLoadTypeLib(\"missing.tlb\");\n"
                             "  o$ = CreateCOMObject(\"ZAL.TestObject\");\n"
                             "  FIRST% = COMERROR% * 100 + COMMethods(o$, m$);\n"
                             "  p$ = CreateCOMObject(\"ZAL.TestObject\");\n"
                             "  SECOND% = COMERROR% * 100 + (COMMethods(p$, m$) > 0);\n"
                             "  FreeCOMObject(o$, p$);\n"
                             "END;\n");
    load(path);
    EXPECT_EQ(shared("LOADED%"), "10");
    EXPECT_EQ(shared("FIRST%"), "100");
    EXPECT_EQ(shared("SECOND%"), "1");
}

}  // namespace zal::test
