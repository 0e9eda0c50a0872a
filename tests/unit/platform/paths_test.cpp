#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>

#include "platform/paths.h"
#include "unit/platform/temp_folder.h"

namespace zal {
namespace {

void touch_file(const std::string& path) { std::ofstream(path) << "x"; }

TEST(Paths, ExactNameFirstThenCaseIgnoredPerComponent) {
    TempFolder temp;
    ASSERT_FALSE(temp.path().empty());
    ASSERT_EQ(mkdir((temp / "Lib").c_str(), 0700), 0);
    touch_file(temp / "Lib/Helper.zal");
    touch_file(temp / "MAIN.ZAL");
    touch_file(temp / "main.zal");
    touch_file(temp / "Caf\xc3\xa9.txt");
    const std::string root = temp.path();
    struct Case {
        std::string name;
        std::string resolved;
    } cases[] = {
        {root + "\\MAIN.ZAL", root + "/MAIN.ZAL"},          // exact wins over the other case
        {root + "/main.zal", root + "/main.zal"},
        {root + "/Main.Zal", root + "/MAIN.ZAL"},           // several match: the smallest name
        {root + "\\lib\\HELPER.ZAL", root + "/Lib/Helper.zal"},
        {root + "/LIB/", root + "/Lib/"},
        {root + "/lib//helper.zal", root + "/Lib//Helper.zal"},
        {root + "/CAF\xc3\x89.TXT", root + "/Caf\xc3\xa9.txt"},  // Latin-1 letters fold too
        {root + "/lib/missing.zal", root + "/lib/missing.zal"},  // no match: the mapped name
        {root + "\\nowhere\\x", root + "/nowhere/x"},
    };
    for (const Case& c : cases) EXPECT_EQ(resolve_path(c.name), c.resolved) << c.name;
    EXPECT_TRUE(path_exists(root + "\\LIB\\helper.ZAL"));
    EXPECT_FALSE(path_exists(root + "\\LIB\\other.zal"));
    EXPECT_TRUE(is_directory(root + "\\lib"));
}

TEST(Paths, RelativeNamesResolveFromTheWorkingFolder) {
    TempFolder temp;
    touch_file(temp / "Data.bin");
    char saved[4096];
    ASSERT_NE(getcwd(saved, sizeof saved), nullptr);
    ASSERT_EQ(chdir(temp.path().c_str()), 0);
    EXPECT_EQ(resolve_path("DATA.BIN"), "Data.bin");
    EXPECT_EQ(resolve_path(".\\data.bin"), "./Data.bin");
    ASSERT_EQ(chdir(saved), 0);
}

TEST(Paths, RootFolderIsTheExecutablesFolderUnlessOverridden) {
    const char* saved = std::getenv("ZAL_ROOT");
    std::string saved_value = saved ? saved : "";
    unsetenv("ZAL_ROOT");
    std::string exe = executable_path();
    ASSERT_FALSE(exe.empty());
    EXPECT_EQ(root_folder(), exe.substr(0, exe.rfind('/') + 1));
    setenv("ZAL_ROOT", "/some/where", 1);
    EXPECT_EQ(root_folder(), "/some/where/");
    setenv("ZAL_ROOT", "/some/where/", 1);
    EXPECT_EQ(root_folder(), "/some/where/");
    if (saved) setenv("ZAL_ROOT", saved_value.c_str(), 1);
    else unsetenv("ZAL_ROOT");
}

// A name that starts with '\\' is a handheld path from the top of its file
// system: it is looked up in the device folder (ZAL_DEVICE, else the root
// folder); names starting with '/' stay Linux paths.
TEST(Paths, HandheldPathsLiveInTheDeviceFolder) {
    TempFolder device;
    ASSERT_EQ(mkdir((device / "Storage Card").c_str(), 0700), 0);
    touch_file(device / "Storage Card/Data.bin");
    setenv("ZAL_DEVICE", device.path().c_str(), 1);
    EXPECT_EQ(device_folder(), device.path() + "/");
    EXPECT_EQ(resolve_path("\\STORAGE CARD\\data.bin"), device.path() + "/Storage Card/Data.bin");
    EXPECT_EQ(resolve_path("\\My Documents\\new.txt"), device.path() + "/My Documents/new.txt");
    EXPECT_EQ(resolve_path(device.path() + "\\storage card"), device.path() + "/Storage Card");
    setenv("ZAL_ROOT", "/some/root", 1);
    unsetenv("ZAL_DEVICE");
    EXPECT_EQ(device_path("\\x\\y"), "/some/root/x/y");
    EXPECT_EQ(device_path("x\\y"), "x/y");
    unsetenv("ZAL_ROOT");
}

TEST(Files, WholeFileRoundTripAndAtomicReplace) {
    TempFolder temp;
    std::string path = temp / "data.bin";
    std::string contents("a\0b\r\n", 5);
    ASSERT_TRUE(write_file_atomic(path, contents));
    std::string read;
    ASSERT_TRUE(read_whole_file(path, read));
    EXPECT_EQ(read, contents);
    ASSERT_TRUE(write_file_atomic(path, "new"));
    ASSERT_TRUE(read_whole_file(path, read));
    EXPECT_EQ(read, "new");
    // Only the target remains: no temporary files are left behind.
    int entries = 0;
    for (auto& entry : std::filesystem::directory_iterator(temp.path())) entries += entry.is_regular_file();
    EXPECT_EQ(entries, 1);

    EXPECT_FALSE(read_whole_file(temp / "missing", read));
    EXPECT_EQ(read, "new");  // untouched on failure
    EXPECT_FALSE(write_file_atomic(temp / "no/such/folder/file", "x"));

    // Files larger than one read, and empty ones.
    std::string large(300001, 'x');
    for (size_t i = 0; i < large.size(); ++i) large[i] = static_cast<char>(i % 251);
    ASSERT_TRUE(write_file_atomic(path, large));
    ASSERT_TRUE(read_whole_file(path, read));
    EXPECT_EQ(read, large);
    ASSERT_TRUE(write_file_atomic(path, ""));
    ASSERT_TRUE(read_whole_file(path, read));
    EXPECT_EQ(read, "");
}

// The search reads in chunks of 64 KiB: a needle across a chunk boundary,
// at the very start or end, twice, or not at all.
TEST(Files, FindInFileSeesTheFirstOccurrenceAcrossChunks) {
    TempFolder temp;
    std::string path = temp / "image.bin";
    const std::string needle = "MARKERMARKER";
    struct Case {
        long long at;
        long long expected;
    };
    for (Case c : {Case{0, 0}, Case{65536 - 5, 65536 - 5}, Case{65536 * 3 - 11, 65536 * 3 - 11},
                   Case{200000 - 12, 200000 - 12}, Case{-1, -1}}) {
        std::string image(200000, '.');
        if (c.at >= 0) image.replace(static_cast<size_t>(c.at), needle.size(), needle);
        if (c.at >= 0 && c.at + 40 < 200000 - 12) image.replace(200000 - 12, needle.size(), needle);
        ASSERT_TRUE(write_file_atomic(path, image));
        EXPECT_EQ(find_in_file(path, needle), c.expected) << c.at;
    }
    EXPECT_EQ(find_in_file(temp / "missing", needle), -1);
}

}  // namespace
}  // namespace zal
