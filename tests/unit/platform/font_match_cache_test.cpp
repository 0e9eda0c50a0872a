/*
 * Checks that a remembered font match is found again only by its exact key, is saved as a line of
 * zal/font-matches under XDG_CACHE_HOME after a first stamp line, and is no longer returned once
 * the font file it names is deleted.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "platform/font_match_cache.h"
#include "temp_folder.h"

namespace zal {
namespace {

TEST(FontMatchCache, MatchesAreKeptInTheCacheFileAndOnlyWhileTheirFontFileExists) {
    TempFolder folder;
    ASSERT_FALSE(folder.path().empty());
    // Points the cache at the temporary folder, so the cache file is created inside the folder
    // that is removed at the end.
    setenv("XDG_CACHE_HOME", folder.path().c_str(), 1);
    std::string font = folder / "face.ttf";
    std::ofstream(font) << "x";

    remember_font_match("test face|b", FontMatch{font, false});
    FontMatch found;
    ASSERT_TRUE(cached_font_match("test face|b", found));
    EXPECT_EQ(found.file, font);
    EXPECT_FALSE(found.exact_style);
    // Keys must match exactly: the same face with a different part after '|' is a miss.
    EXPECT_FALSE(cached_font_match("test face|", found));

    std::ifstream saved(folder / "zal/font-matches");
    std::string stamp, entry;
    ASSERT_TRUE(std::getline(saved, stamp));
    ASSERT_TRUE(std::getline(saved, entry));
    // An entry is the key, the exact-style flag (0 for false) and the font path, separated by
    // tabs.
    EXPECT_EQ(entry, "test face|b\t0\t" + font);

    std::remove(font.c_str());
    // With its font file gone, the stored match is not returned.
    EXPECT_FALSE(cached_font_match("test face|b", found));
    unsetenv("XDG_CACHE_HOME");
}

}  // namespace
}  // namespace zal
