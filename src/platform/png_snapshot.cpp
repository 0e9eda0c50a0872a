/*
 * Writes a Screen's RGB565 pixels to a PNG file one row at a time through libpng. Each pixel is
 * expanded into three 8-bit channels in a row buffer that is reused for every row.
 */
#include "platform/png_snapshot.h"

#include <png.h>

#include <cstdio>
#include <vector>

namespace zal {

bool write_screen_png(const Screen& screen, const std::string& path) {
    FILE* out = std::fopen(path.c_str(), "wb");
    if (!out) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info) {
        png_destroy_write_struct(&png, nullptr);
        std::fclose(out);
        return false;
    }
    std::vector<uint8_t> row(static_cast<size_t>(screen.width) * 3);
    // libpng errors jump back here, where its structures are freed and the file is closed, so
    // every such failure returns false.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(out);
        return false;
    }
    png_init_io(png, out);
    png_set_IHDR(png, info, screen.width, screen.height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // Fixed settings, so that the same screen always gives the same bytes.
    png_set_compression_level(png, 9);
    png_set_filter(png, 0, PNG_FILTER_NONE);
    png_write_info(png, info);
    for (int y = 0; y < screen.height; ++y) {
        const uint16_t* src = &screen.pixels[static_cast<size_t>(y) * screen.width];
        // Each pixel fills three consecutive bytes of the row: red, green, blue.
        for (int x = 0; x < screen.width; ++x) rgb888_from_565(src[x], row[x * 3], row[x * 3 + 1], row[x * 3 + 2]);
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    // A failing fclose, such as when buffered bytes cannot be written, also counts as failure.
    return std::fclose(out) == 0;
}

}  // namespace zal
