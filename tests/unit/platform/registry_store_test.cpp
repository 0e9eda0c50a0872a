/*
 * Tests the registry store, which keeps each key as a folder and each value as a file under the
 * folder named by ZAL_REGISTRY. Text values are stored as UTF-16 little-endian bytes, and key and
 * value names match without regard to case. Names are encoded so they stay inside their key's
 * folder, and hives are kept apart. The store refuses a folder that others can write, a symbolic
 * link, a plain file or a folder owned by another user.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/registry_store.h"
#include "unit/platform/temp_folder.h"

namespace zal {
namespace {

// Each test gets its own temporary folder and points ZAL_REGISTRY at a registry subfolder that
// does not yet exist; the store creates it with mode 0700.
class RegistryStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(temp.path().empty());
        folder = temp / "registry";
        setenv("ZAL_REGISTRY", folder.c_str(), 1);
    }
    // Unsets the variable, so no later test uses a folder that has already been removed.
    void TearDown() override { unsetenv("ZAL_REGISTRY"); }
    TempFolder temp;
    std::string folder;
};

TEST_F(RegistryStoreTest, ValuesRoundTripAndKeysComeAndGo) {
    const char* key = "Software\\Maker\\App";
    EXPECT_FALSE(registry_key_exists(key));
    std::u16string text;
    EXPECT_FALSE(registry_get_text(key, "IDE", text));

    // The euro sign lies outside Latin-1, so this checks real UTF-16 storage.
    ASSERT_TRUE(registry_set_text(key, "IDE", u"main.zal|12|\u20ac"));
    EXPECT_TRUE(registry_key_exists(key));
    // Creating a deep key makes its prefixes exist too, in any case spelling.
    EXPECT_TRUE(registry_key_exists("software\\MAKER"));  // case ignored
    ASSERT_TRUE(registry_get_text("SOFTWARE\\maker\\app", "ide", text));
    EXPECT_EQ(text, u"main.zal|12|\u20ac");
    std::string bytes;
    ASSERT_TRUE(registry_get_bytes(key, "IDE", bytes));
    // 'm' is stored as the two bytes 0x6D 0x00, so the byte count is twice the number of code
    // units.
    EXPECT_EQ(bytes.size(), 2 * text.size());  // UTF-16 little-endian, no terminator
    EXPECT_EQ(bytes[0], 'm');
    EXPECT_EQ(bytes[1], 0);

    ASSERT_TRUE(registry_set_text(key, "IDE", u"x"));  // replaced
    ASSERT_TRUE(registry_get_text(key, "IDE", text));
    EXPECT_EQ(text, u"x");
    // Raw bytes for 'a', 'b' and a 16-bit zero read back as text without the zero.
    ASSERT_TRUE(registry_set_bytes(key, "Z", std::string("a\0b\0\0\0", 6)));  // a terminator from another writer
    ASSERT_TRUE(registry_get_text(key, "Z", text));
    EXPECT_EQ(text, u"ab");

    EXPECT_TRUE(registry_delete_value(key, "IDE"));
    EXPECT_FALSE(registry_value_exists(key, "IDE"));
    EXPECT_FALSE(registry_delete_value(key, "IDE"));
    EXPECT_TRUE(registry_value_exists(key, "Z"));
    // Deleting a parent key removes its subkeys and their values but keeps the key above it.
    EXPECT_TRUE(registry_delete_key("Software\\Maker"));
    EXPECT_FALSE(registry_key_exists(key));
    EXPECT_TRUE(registry_key_exists("Software"));

    // Hives are separate.
    ASSERT_TRUE(registry_create_key("CLSID", RegistryHive::ClassesRoot));
    // A key created in ClassesRoot is not seen by a lookup in the default hive.
    EXPECT_FALSE(registry_key_exists("CLSID"));
}

TEST_F(RegistryStoreTest, NamesCannotLeaveTheirKey) {
    // Dot names, separators, an escape-like name, an empty name and a leading '=' must all
    // round-trip as values of K.
    const char* tricky[] = {"..", ".", "../../escape", "a/b", "=IDE", "", "%2E%2E", "x\\y"};
    for (const char* name : tricky) {
        ASSERT_TRUE(registry_set_text("K", name, u"v")) << name;
        std::u16string text;
        ASSERT_TRUE(registry_get_text("K", name, text)) << name;
        EXPECT_EQ(text, u"v");
    }
    // Every value is one file directly inside the key's folder.
    int files = 0;
    // Walks the whole store, so a value that escaped into any other folder would show up with a
    // different parent.
    for (auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        if (!entry.is_regular_file()) continue;
        ++files;
        EXPECT_EQ(entry.path().parent_path().filename(), "K") << entry.path();
    }
    EXPECT_EQ(files, static_cast<int>(std::size(tricky)));
    // Key parts are encoded the same way; empty parts are skipped.
    ASSERT_TRUE(registry_create_key("..\\..\\up"));
    ASSERT_TRUE(registry_create_key("\\\\K\\\\"));
    // Neither '..' parts nor doubled backslashes create anything beside the registry folder, which
    // must be the only entry of the temporary folder.
    for (auto& entry : std::filesystem::directory_iterator(temp.path())) EXPECT_EQ(entry.path(), folder);
    // A key with no name at all is refused.
    EXPECT_FALSE(registry_create_key(""));
}

TEST_F(RegistryStoreTest, FolderIsPrivateOrRefused) {
    ASSERT_EQ(registry_folder(), folder);
    struct stat st;
    ASSERT_EQ(stat(folder.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    // Once others may write to the folder, it is refused, and every operation fails instead of
    // using it.
    ASSERT_EQ(chmod(folder.c_str(), 0777), 0);  // writable by others
    EXPECT_EQ(registry_folder(), "");
    EXPECT_FALSE(registry_set_text("K", "V", u"x"));
    EXPECT_FALSE(registry_key_exists("K"));
    ASSERT_EQ(chmod(folder.c_str(), 0700), 0);

    std::string link = temp / "link";
    ASSERT_EQ(symlink(folder.c_str(), link.c_str()), 0);
    setenv("ZAL_REGISTRY", link.c_str(), 1);
    EXPECT_EQ(registry_folder(), "");  // a planted link is not followed

    std::string file = temp / "file";
    std::ofstream(file) << "x";
    setenv("ZAL_REGISTRY", file.c_str(), 1);
    EXPECT_EQ(registry_folder(), "");
    // Only root can hand a folder to another user.
    if (geteuid() == 0) {
        setenv("ZAL_REGISTRY", folder.c_str(), 1);
        // Hands the folder to another user id and leaves the group unchanged (gid -1), to show
        // that ownership is checked too.
        ASSERT_EQ(chown(folder.c_str(), 12345, static_cast<gid_t>(-1)), 0);
        EXPECT_EQ(registry_folder(), "");
    }
}

}  // namespace
}  // namespace zal
