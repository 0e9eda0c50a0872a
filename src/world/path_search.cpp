/*
 * Finds a route by best-first search over the grid of points that lie step apart from the start. A
 * priority queue expands the point with the lowest estimate, and ties go to the most recently
 * queued point. The estimate is the Manhattan distance to the target plus a small penalty for
 * distance from the straight line between start and target. A seen set queues each point once, and
 * the route records every expanded point in order until one lies within step of the target.
 */
#include "world/path_search.h"

#include <cmath>
#include <cstdint>
#include <queue>
#include <unordered_set>

namespace zal::world {

namespace {

struct OpenNode {
    float estimate;
    uint64_t sequence;   // later insertions go before equal estimates
    int x, y;
};

struct LaterFirst {
    bool operator()(const OpenNode& a, const OpenNode& b) const {
        // priority_queue keeps the greatest element on top, so returning true for the larger
        // estimate puts the smallest estimate on top; among equal estimates the larger sequence
        // wins.
        if (a.estimate != b.estimate) return a.estimate > b.estimate;
        return a.sequence < b.sequence;
    }
};

// x goes in the high 32 bits and y in the low 32, each through uint32 so negatives stay distinct:
// (-1, 2) gives 0xFFFFFFFF00000002.
uint64_t key(int x, int y) { return (static_cast<uint64_t>(static_cast<uint32_t>(x)) << 32) | static_cast<uint32_t>(y); }

struct Direction {
    const char* word;
    int dx, dy;
};

// Each word has a blank on both sides, so it matches only where blanks surround it in the text: "
// n e " allows n and e, while "n e" allows neither.
constexpr Direction kDirections[] = {{" nw ", -1, -1}, {" n ", 0, -1}, {" ne ", 1, -1}, {" e ", 1, 0},
                                     {" se ", 1, 1},   {" s ", 0, 1},   {" sw ", -1, 1}, {" w ", -1, 0}};

}  // namespace

bool SearchArea::blocked(int x, int y) const {
    // Half-open like the particle test: touching edges do not block.
    const game::Rect r{x, y, x + width, y + height};
    for (const game::Rect& b : blockers)
        if (r.left < b.right && b.left < r.right && r.top < b.bottom && b.top < r.bottom) return true;
    return false;
}

bool find_route(int sx, int sy, int tx, int ty, int step, const std::string& directions, const SearchArea& area,
                std::vector<RoutePoint>& route, size_t max_explored) {
    route.clear();
    // The goal test is strict on both sides, so no point meets it with a step of 0 or less.
    if (step <= 0) return false;
    // Neighbours are pushed in this order, so among equal estimates the last allowed direction is
    // expanded first.
    std::vector<Direction> allowed;
    for (const Direction& d : kDirections)
        if (directions.find(d.word) != std::string::npos) allowed.push_back(d);

    const int64_t line_dx = static_cast<int64_t>(sx) - tx, line_dy = static_cast<int64_t>(sy) - ty;
    auto estimate = [&](int x, int y) {
        const int64_t ex = static_cast<int64_t>(x) - tx, ey = static_cast<int64_t>(y) - ty;
        // |line_dy*ex - line_dx*ey| grows with distance from the start-target line: start (0,0),
        // target (10,0) and point (3,2) give off_line 20 and an estimate of 7 + 2 + 0.004 = 9.004.
        const float off_line = static_cast<float>(std::llabs(line_dy * ex - line_dx * ey));
        return static_cast<float>(std::llabs(ex)) + static_cast<float>(std::llabs(ey)) + 0.0002f * off_line;
    };

    std::priority_queue<OpenNode, std::vector<OpenNode>, LaterFirst> open;
    std::unordered_set<uint64_t> seen;   // every point of the open or the closed list
    uint64_t sequence = 0;
    open.push({estimate(sx, sy), sequence++, sx, sy});
    seen.insert(key(sx, sy));
    while (!open.empty()) {
        // The check runs before each pop, so the route never holds more than max_explored points.
        if (route.size() >= max_explored) break;
        const OpenNode n = open.top();
        open.pop();
        route.push_back({n.x, n.y});
        // The bounds are strict: with target x 100 and step 8, only x from 93 to 107 qualifies.
        if (static_cast<int64_t>(tx) - step < n.x && n.x < static_cast<int64_t>(tx) + step &&
            static_cast<int64_t>(ty) - step < n.y && n.y < static_cast<int64_t>(ty) + step)
            return true;
        for (const Direction& d : allowed) {
            const int64_t cx64 = static_cast<int64_t>(n.x) + static_cast<int64_t>(d.dx) * step;
            const int64_t cy64 = static_cast<int64_t>(n.y) + static_cast<int64_t>(d.dy) * step;
            // A neighbour that would fall outside int is dropped.
            if (cx64 < INT32_MIN || cx64 > INT32_MAX || cy64 < INT32_MIN || cy64 > INT32_MAX) continue;
            const int cx = static_cast<int>(cx64), cy = static_cast<int>(cy64);
            // Points are marked seen when pushed, not when expanded, so no point enters the queue
            // twice.
            if (seen.count(key(cx, cy)) != 0 || area.blocked(cx, cy)) continue;
            seen.insert(key(cx, cy));
            open.push({estimate(cx, cy), sequence++, cx, cy});
        }
    }
    route.clear();
    return false;
}

}  // namespace zal::world
