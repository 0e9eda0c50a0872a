/*
 * Checks a GDI-style device context made over a surface's pixel buffer. Fills, single pixels, text
 * and an overlapping copy must land in the surface only, with the device screen left unchanged.
 * Freeing the surface must end every context made over it, and a null buffer gives no context.
 */
#include <gtest/gtest.h>

#include "kit_test_support.h"
#include "platform/screen.h"
#include "platform/gdi.h"

namespace zal::game {
namespace {

using test::Canvas;
using test::picture;

// Colour values that come out as RGB565 1 and 2 (the low bits of blue).
constexpr uint32_t kOne = 0x080000, kTwo = 0x100000;

TEST(SurfaceDeviceContext, GdiDrawsIntoTheSurfaceOnly) {
    Canvas c(5, 3);
    // Copies the screen pixels before drawing, so they can be compared at the end.
    std::vector<uint16_t> screen_before = device_screen().pixels;
    gdi::Handle dc = gdi::create_pixels_dc(c.surface->pixels, c.surface->width, c.surface->height);
    ASSERT_NE(dc, 0u);
    // The fill rectangle reaches left of and below the surface, so only columns 0 to 2 of rows 1
    // and 2 take colour 1.
    EXPECT_TRUE(gdi::fill_solid(dc, {-4, 1, 3, 9}, kOne));
    // 0xFFFFFFFF is the failure value, also returned below for a read outside the surface.
    EXPECT_NE(gdi::set_pixel(dc, 4, 0, kTwo), 0xFFFFFFFFu);
    gdi::set_pixel(dc, 5, 0, kTwo);   // outside: dropped
    EXPECT_EQ(picture(*c.surface), (std::vector<std::string>{"....2", "111..", "111.."}));
    // Blue sits in bits 16 to 23 of the returned colour. The 5-bit value 2 comes back shifted left
    // by three, as 0x10.
    EXPECT_EQ(gdi::get_pixel(dc, 4, 0) >> 16, 0x10u);   // blue 2 of 31
    EXPECT_EQ(gdi::get_pixel(dc, 5, 0), 0xFFFFFFFFu);
    // A copy inside the surface, overlapping.
    EXPECT_TRUE(gdi::bit_blt(dc, 1, 0, 4, 3, dc, 0, 0, gdi::SRCCOPY));
    EXPECT_EQ(picture(*c.surface), (std::vector<std::string>{".....", "1111.", "1111."}));
    EXPECT_EQ(device_screen().pixels, screen_before);
    EXPECT_TRUE(gdi::release_dc(0, dc));
}

TEST(SurfaceDeviceContext, TextLandsOnTheSurface) {
    Canvas c(40, 20);
    gdi::Handle dc = gdi::create_pixels_dc(c.surface->pixels, c.surface->width, c.surface->height);
    gdi::set_bk_mode(dc, gdi::TRANSPARENT);
    gdi::set_text_color(dc, 0xFFFFFF);
    EXPECT_TRUE(gdi::text_out(dc, 2, 2, u"Hi"));
    int lit = 0;
    for (int y = 0; y < c.surface->height; ++y)
        for (int x = 0; x < c.surface->width; ++x) lit += c.surface->row(y)[x] != 0;
    EXPECT_GT(lit, 10);
    gdi::release_dc(0, dc);
}

TEST(SurfaceDeviceContext, FreeingTheSurfaceEndsItsContexts) {
    Surface* s = surface_create(4, 4);
    gdi::Handle dc = gdi::create_pixels_dc(s->pixels, 4, 4);
    EXPECT_TRUE(gdi::is_pixels_dc(dc));
    surface_release(s);
    EXPECT_FALSE(gdi::is_pixels_dc(dc));
    EXPECT_FALSE(gdi::fill_solid(dc, {0, 0, 4, 4}, kOne));
    EXPECT_EQ(gdi::create_pixels_dc(nullptr, 4, 4), 0u);
}

}  // namespace
}  // namespace zal::game
