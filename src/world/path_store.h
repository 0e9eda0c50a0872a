// Paths: a sprite led point by point along a searched route. A path handle
// is the arena address of a token block looked up in the live set, so a
// made-up or removed handle finds nothing.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "world/path_search.h"

namespace zal::world {

struct Path {
    uint32_t handle = 0;
    uint32_t sprite = 0;
    int start_x = 0, start_y = 0;
    int target_x = 0, target_y = 0;
    int step = 0;
    std::string directions;
    bool has_route = false;
    std::vector<RoutePoint> route;
    size_t next_point = 0;               // first remaining point of the route

    void discard_route() {
        has_route = false;
        route.clear();
        next_point = 0;
    }
};

// The live path of a handle, or null.
Path* path_from_handle(uint32_t handle);
Path* path_from_number(double handle);
// The path of a sprite, or null.
Path* path_of_sprite(uint32_t sprite);
// A new path after the first of the list (at the head of an empty list).
Path* path_create(uint32_t sprite);
void path_remove(uint32_t handle);
void clear_paths();
// Handles in list order.
std::vector<uint32_t> path_handles();

// One step of every path: search a missing route, else move to the next point.
void advance_paths();
// The route of every path as lines in world coordinates.
void render_paths();

}  // namespace zal::world
