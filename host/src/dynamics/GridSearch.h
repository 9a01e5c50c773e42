#pragma once

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <queue>
#include <vector>

namespace host::dynamics
{
    // A* over a grid of `width` x `height` cells with eight neighbours, straight steps 1 and diagonal
    // steps 1.4142, never cutting the corner of a closed cell. `open(x, y)` tells whether a cell may
    // be entered; the start cell is taken as given. Answers the cells after the start up to the goal,
    // or nothing when the goal is not reached within `maxExpansions` expanded cells.
    template <class Open>
    std::vector<int> searchGrid(int width, int height, int start, int goal, Open &&open, int maxExpansions = INT_MAX)
    {
        const std::size_t cells = std::size_t(width) * std::size_t(height);
        std::vector<float> cost(cells, 1e30f);
        std::vector<int> parent(cells, -1);
        using Entry = std::pair<float, int>;
        std::priority_queue<Entry, std::vector<Entry>, std::greater<Entry>> frontier;
        const int gx = goal % width, gy = goal / width;
        auto heuristic = [&](int i) {
            const int dx = std::abs(i % width - gx), dy = std::abs(i / width - gy);
            return float(std::max(dx, dy)) + 0.4142f * float(std::min(dx, dy));
        };
        auto inside = [&](int x, int y) { return x >= 0 && y >= 0 && x < width && y < height; };
        cost[std::size_t(start)] = 0;
        frontier.push({heuristic(start), start});
        bool found = false;
        for (int expansions = 0; !frontier.empty() && expansions < maxExpansions; ++expansions)
        {
            const auto [f, i] = frontier.top();
            frontier.pop();
            if (i == goal)
            {
                found = true;
                break;
            }
            const float g = cost[std::size_t(i)];
            if (f - heuristic(i) > g + 1e-3f) continue;
            const int x = i % width, y = i / width;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx)
                {
                    const int nx = x + dx, ny = y + dy;
                    if ((dx == 0 && dy == 0) || !inside(nx, ny) || !open(nx, ny)) continue;
                    if (dx != 0 && dy != 0 && (!open(nx, y) || !open(x, ny))) continue;
                    const int n = ny * width + nx;
                    const float step = (dx != 0 && dy != 0) ? 1.4142f : 1.0f;
                    if (g + step < cost[std::size_t(n)])
                    {
                        cost[std::size_t(n)] = g + step;
                        parent[std::size_t(n)] = i;
                        frontier.push({g + step + heuristic(n), n});
                    }
                }
        }
        if (!found) return {};
        std::vector<int> chain;
        for (int i = goal; i != start && i >= 0; i = parent[std::size_t(i)]) chain.push_back(i);
        std::reverse(chain.begin(), chain.end());
        return chain;
    }
}
