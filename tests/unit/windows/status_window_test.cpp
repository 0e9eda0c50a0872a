/*
 * Opens the status window on the device screen and sets its bar to five tenths, then to ten. It
 * reads back pixels to find where the frame, the filled bar and the white remainder lie. It then
 * checks that no window is left at that place after closing.
 */
#include <gtest/gtest.h>

#include "platform/screen.h"
#include "platform/screen_input.h"
#include "platform/window_system.h"
#include "ui/status_window.h"

namespace zal {
namespace {

uint16_t pixel(int x, int y) {
    const Screen& s = device_screen();
    // Pixels are stored row by row, one 16-bit value each.
    return s.pixels[static_cast<size_t>(y) * s.width + x];
}

TEST(StatusWindow, BarGrowsInTenthsInsideItsFrame) {
    start_screen_input();
    open_status_window();
    update_status_window("Loading", 5);
    const Screen& s = device_screen();
    // The window is 150 x 30 with a one-pixel border at (width - 154, height - 34).
    int left = s.width - 154 + 1, top = s.height - 34 + 1;
    uint16_t frame = rgb565_from_color(128 | (128 << 8) | (255 << 16));
    uint16_t bar = rgb565_from_color(255 | (128 << 8));
    EXPECT_EQ(pixel(left + 4, top + 20), frame);
    EXPECT_EQ(pixel(left + 5, top + 20), bar);
    // inner is 138. At five tenths, the bar covers left + 5 through left + 5 + 68, and the pixel
    // at left + 5 + 70 is still white.
    int inner = 148 - 8 - 2;
    EXPECT_EQ(pixel(left + 5 + inner / 2 - 1, top + 20), bar);
    EXPECT_EQ(pixel(left + 5 + inner / 2 + 1, top + 20), 0xFFFF);
    update_status_window(nullptr, 10);
    // At ten tenths, the bar reaches the last inner pixel, left + 5 + 137.
    EXPECT_EQ(pixel(left + 5 + inner - 1, top + 20), bar);
    close_status_window();
    // Once closed, no window is hit inside the former frame.
    EXPECT_EQ(ws::window_from_point(left + 10, top + 10), 0u);
}

}  // namespace
}  // namespace zal
