// Small surfaces written and read as pictures: one character per pixel,
// '.' for colour 0 and '1'..'9' for colours 1..9.
#pragma once
#include <string>
#include <vector>

#include "game/draw_context.h"

namespace zal::game::test {

inline Surface* picture_surface(const std::vector<std::string>& rows) {
    Surface* s = surface_create(static_cast<int>(rows[0].size()), static_cast<int>(rows.size()));
    for (int y = 0; y < s->height; ++y)
        for (int x = 0; x < s->width; ++x) {
            char c = rows[y][x];
            s->row(y)[x] = c == '.' ? 0 : static_cast<uint16_t>(c - '0');
        }
    return s;
}

inline std::vector<std::string> picture(const Surface& s) {
    std::vector<std::string> rows;
    for (int y = 0; y < s.height; ++y) {
        std::string row;
        for (int x = 0; x < s.width; ++x) {
            uint16_t p = s.row(y)[x];
            row += p == 0 ? '.' : (p < 10 ? static_cast<char>('0' + p) : '#');
        }
        rows.push_back(row);
    }
    return rows;
}

// A context drawing on a fresh blank surface of the given size; released with the test.
struct Canvas {
    Surface* surface;
    DrawContext dc;
    Canvas(int w, int h) : surface(surface_create(w, h)) { dc.target = surface; }
    ~Canvas() { surface_release(surface); }
};

}  // namespace zal::game::test
