#pragma once

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <vector>

namespace host::dynamics
{
    // Working memory of grid searches, kept between searches so that a search touches only the cells
    // it reaches: a cell's cost and parent count only when its stamp is the current search's.
    class SearchBuffers
    {
    public:
        void begin(std::size_t cells)
        {
            if (stamp_.size() < cells)
            {
                stamp_.assign(cells, 0);
                cost_.resize(cells);
                parent_.resize(cells);
                search_ = 0;
            }
            if (++search_ == 0)
            {
                std::fill(stamp_.begin(), stamp_.end(), 0);
                search_ = 1;
            }
            frontier_.clear();
        }
        float cost(int i) const { return stamp_[std::size_t(i)] == search_ ? cost_[std::size_t(i)] : 1e30f; }
        int parent(int i) const { return stamp_[std::size_t(i)] == search_ ? parent_[std::size_t(i)] : -1; }
        void set(int i, float cost, int parent)
        {
            stamp_[std::size_t(i)] = search_;
            cost_[std::size_t(i)] = cost;
            parent_[std::size_t(i)] = parent;
        }

        // The frontier: a binary min-heap of (estimate, cell).
        using Entry = std::pair<float, int>;
        bool empty() const { return frontier_.empty(); }
        void push(Entry e)
        {
            frontier_.push_back(e);
            std::push_heap(frontier_.begin(), frontier_.end(), std::greater<Entry>());
        }
        Entry pop()
        {
            std::pop_heap(frontier_.begin(), frontier_.end(), std::greater<Entry>());
            const Entry e = frontier_.back();
            frontier_.pop_back();
            return e;
        }

    private:
        std::vector<std::uint32_t> stamp_;
        std::vector<float> cost_;
        std::vector<int> parent_;
        std::vector<Entry> frontier_;
        std::uint32_t search_ = 0;
    };

    // A* over a grid of `width` x `height` cells with eight neighbours, straight steps 1 and diagonal
    // steps 1.4142, never cutting the corner of a closed cell. `open(x, y)` tells whether a cell may
    // be entered; the start cell is taken as given. Answers the cells after the start up to the goal,
    // or nothing when the goal is not reached within `maxExpansions` expanded cells.
    template <class Open>
    std::vector<int> searchGrid(SearchBuffers &buffers, int width, int height, int start, int goal, Open &&open, int maxExpansions = INT_MAX)
    {
        buffers.begin(std::size_t(width) * std::size_t(height));
        const int gx = goal % width, gy = goal / width;
        auto heuristic = [&](int i) {
            const int dx = std::abs(i % width - gx), dy = std::abs(i / width - gy);
            return float(std::max(dx, dy)) + 0.4142f * float(std::min(dx, dy));
        };
        auto inside = [&](int x, int y) { return x >= 0 && y >= 0 && x < width && y < height; };
        buffers.set(start, 0, -1);
        buffers.push({heuristic(start), start});
        bool found = false;
        for (int expansions = 0; !buffers.empty() && expansions < maxExpansions; ++expansions)
        {
            const auto [f, i] = buffers.pop();
            if (i == goal)
            {
                found = true;
                break;
            }
            const float g = buffers.cost(i);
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
                    if (g + step < buffers.cost(n))
                    {
                        buffers.set(n, g + step, i);
                        buffers.push({g + step + heuristic(n), n});
                    }
                }
        }
        if (!found) return {};
        std::vector<int> chain;
        for (int i = goal; i != start && i >= 0; i = buffers.parent(i)) chain.push_back(i);
        std::reverse(chain.begin(), chain.end());
        return chain;
    }

    // Numbers the connected pieces of open cells, -1 for closed ones: two cells share a number when
    // searchGrid can walk from one to the other. Side steps suffice, as the search takes a diagonal
    // step only when both cells beside it are open.
    template <class Open>
    std::vector<int> connectedPieces(int width, int height, Open &&open)
    {
        std::vector<int> piece(std::size_t(width) * std::size_t(height), -1);
        std::vector<int> stack;
        int pieces = 0;
        for (int first = 0; first < width * height; ++first)
        {
            if (piece[std::size_t(first)] >= 0 || !open(first % width, first / width)) continue;
            piece[std::size_t(first)] = pieces;
            stack.push_back(first);
            while (!stack.empty())
            {
                const int i = stack.back();
                stack.pop_back();
                const int x = i % width, y = i / width;
                const int next[4][2] = {{x - 1, y}, {x + 1, y}, {x, y - 1}, {x, y + 1}};
                for (const auto &n : next)
                {
                    if (n[0] < 0 || n[1] < 0 || n[0] >= width || n[1] >= height) continue;
                    const int j = n[1] * width + n[0];
                    if (piece[std::size_t(j)] >= 0 || !open(n[0], n[1])) continue;
                    piece[std::size_t(j)] = pieces;
                    stack.push_back(j);
                }
            }
            ++pieces;
        }
        return piece;
    }

    template <class Open>
    std::vector<int> searchGrid(int width, int height, int start, int goal, Open &&open, int maxExpansions = INT_MAX)
    {
        SearchBuffers buffers;
        return searchGrid(buffers, width, height, start, goal, std::forward<Open>(open), maxExpansions);
    }
}
