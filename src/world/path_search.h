// Best-first route search on a grid of the path's step. Pure: the caller
// gives the moving sprite's box size and the boxes it must keep clear of.
#pragma once
#include <cstddef>
#include <string>
#include <vector>

#include "game/rect.h"

namespace zal::world {

struct RoutePoint {
    int x = 0, y = 0;
};

struct SearchArea {
    int width = 0, height = 0;           // the moving sprite's drawn box
    std::vector<game::Rect> blockers;    // drawn boxes of the sprites it collides with
    // The sprite's box placed at (x, y) meets a blocker.
    bool blocked(int x, int y) const;
};

// Expanded points after which a search gives up: the grid around the start
// has no edge, so an unreachable target would otherwise never end.
constexpr size_t kMaxExploredPoints = 50000;

// Searches from (sx, sy) towards (tx, ty) with grid step `step`, taking the
// directions named as blank-separated words in `directions` (nw n ne e se s
// sw w). On success `route` holds the expanded points in the order they
// were taken, the start first and the point near the target last.
bool find_route(int sx, int sy, int tx, int ty, int step, const std::string& directions, const SearchArea& area,
                std::vector<RoutePoint>& route, size_t max_explored = kMaxExploredPoints);

}  // namespace zal::world
