/*
 * Saves a 3 x 2 surface as a BMP and checks its bytes: 16-bit pixels with 5-6-5 bit field masks,
 * rows stored bottom up and padded to four bytes, and a positive height; loading the file back
 * must reproduce the pixels, including the top-left one. A second test feeds damaged, empty and
 * missing input to the loaders and expects no surface.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "game/image_files.h"
#include "kit_test_support.h"
#include "platform/file_io.h"

namespace zal::game {
namespace {

// Reads four bytes starting at at as a little-endian unsigned value, the byte order BMP headers
// use.
uint32_t u32(const std::string& b, size_t at) {
    return static_cast<uint8_t>(b[at]) | static_cast<uint8_t>(b[at + 1]) << 8 | static_cast<uint8_t>(b[at + 2]) << 16 |
           static_cast<uint32_t>(static_cast<uint8_t>(b[at + 3])) << 24;
}

TEST(Bmp, SixteenBitBitFieldsBottomUpWithPaddedRows) {
    Surface* s = test::picture_surface({"123", "456"});
    s->row(0)[0] = 0xF81F;
    std::string path = testing::TempDir() + "zal_bmp_test.bmp";
    ASSERT_TRUE(save_bmp(*s, path));
    std::string b;
    ASSERT_TRUE(read_whole_file(path, b));
    // The 66 bytes are the 14-byte file header, the 40-byte info header and three 4-byte masks.
    ASSERT_EQ(b.size(), 66u + 16u);   // two rows of 6 bytes padded to 8
    EXPECT_EQ(b.substr(0, 2), "BM");
    EXPECT_EQ(u32(b, 2), 82u);        // file size
    EXPECT_EQ(u32(b, 10), 66u);       // pixel data offset
    EXPECT_EQ(u32(b, 14), 40u);
    EXPECT_EQ(u32(b, 18), 3u);        // width
    EXPECT_EQ(u32(b, 22), 2u);        // height, positive
    EXPECT_EQ(u32(b, 26), 1u | 16u << 16);
    EXPECT_EQ(u32(b, 30), 3u);        // bit fields
    EXPECT_EQ(u32(b, 34), 16u);       // image size
    EXPECT_EQ(u32(b, 54), 0xF800u);
    EXPECT_EQ(u32(b, 58), 0x07E0u);
    EXPECT_EQ(u32(b, 62), 0x001Fu);
    // Bottom row first, then the top row starting with 0xF81F.
    EXPECT_EQ(b.substr(66, 8), std::string("\x04\0\x05\0\x06\0\0\0", 8));
    EXPECT_EQ(b.substr(74, 8), std::string("\x1F\xF8\x02\0\x03\0\0\0", 8));
    // And it decodes to the same pixels.
    Surface* back = load_image_file(path);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(test::picture(*back), test::picture(*s));
    EXPECT_EQ(back->row(0)[0], 0xF81F);
    surface_release(back);
    surface_release(s);
    std::remove(path.c_str());
}

TEST(Bmp, DamagedImageGivesNoSurface) {
    const char junk[] = "BM\x10\0\0\0 not really an image";
    // sizeof junk also counts the terminating zero byte.
    EXPECT_EQ(load_image_memory(junk, sizeof junk), nullptr);
    EXPECT_EQ(load_image_memory(junk, 0), nullptr);
    EXPECT_EQ(load_image_file("/nonexistent/zal.png"), nullptr);
}

}  // namespace
}  // namespace zal::game
