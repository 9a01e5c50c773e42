#pragma once

#include <cstdint>
#include <vector>

namespace BWEM::detail
{
    // Breadth-first search over a grid, 8-connected, trying the neighbours row by row from the
    // top-left one. Keeps its marks between searches, so a search costs only what it visits.
    class GridSearch
    {
    public:
        GridSearch(int width_, int height_) : width(width_), height(height_), marks(size_t(width_) * size_t(height_), 0) {}

        // The first cell, in search order from (x, y) (clamped onto the grid), for which found
        // holds; the search steps onto the cells for which step holds. -1 when none is found.
        template<class Step, class Found>
        int run(int x, int y, Step step, Found found)
        {
            if (width <= 0 || height <= 0) return -1;
            x = x < 0 ? 0 : (x >= width ? width - 1 : x);
            y = y < 0 ? 0 : (y >= height ? height - 1 : y);
            if (++number == 0)
            {
                std::fill(marks.begin(), marks.end(), 0);
                number = 1;
            }
            queue.clear();
            const int first = x + y * width;
            queue.push_back(first);
            marks[size_t(first)] = number;
            for (size_t k = 0; k < queue.size(); ++k)
            {
                const int c = queue[k];
                if (found(c)) return c;
                const int cx = c % width;
                const int cy = c / width;
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx)
                    {
                        const int nx = cx + dx;
                        const int ny = cy + dy;
                        if ((dx == 0 && dy == 0) || nx < 0 || ny < 0 || nx >= width || ny >= height) continue;
                        const int n = nx + ny * width;
                        if (marks[size_t(n)] == number || !step(n)) continue;
                        marks[size_t(n)] = number;
                        queue.push_back(n);
                    }
            }
            return -1;
        }

    private:
        int width;
        int height;
        std::vector<uint32_t> marks;
        uint32_t number = 0;
        std::vector<int> queue;
    };
}
