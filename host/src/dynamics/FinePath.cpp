#include "FinePath.h"

#include "GridSearch.h"

#include "host/MapData.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace host::dynamics
{
    using namespace BWAPI;

    namespace
    {
        constexpr int cell = 8;
        // Bounds the cost of a search for a goal that cannot be reached.
        constexpr int maxExpansions = 150000;

        // Open cells, each worked out on first use.
        class FineGrid
        {
        public:
            FineGrid(const MapData &map, const std::vector<std::uint8_t> &occupiedTiles, int clearance)
                : map_(map), occupied_(occupiedTiles), clearance_(clearance), w_(map.walkWidth()), h_(map.walkHeight()),
                  open_(std::size_t(w_) * std::size_t(h_), unknown)
            {
            }

            int width() const { return w_; }
            bool inside(int x, int y) const { return x >= 0 && y >= 0 && x < w_ && y < h_; }

            bool open(int x, int y)
            {
                if (!inside(x, y)) return false;
                std::uint8_t &v = open_[std::size_t(y) * std::size_t(w_) + std::size_t(x)];
                if (v == unknown) v = fits(x, y) ? 1 : 0;
                return v == 1;
            }

            // Every cell a straight walk from a to b passes over is open.
            bool straight(Position a, Position b)
            {
                const double dx = b.x - a.x, dy = b.y - a.y;
                const int steps = int(std::sqrt(dx * dx + dy * dy) / 4.0) + 1;
                for (int i = 1; i < steps; ++i)
                    if (!open(int(a.x + dx * i / steps) / cell, int(a.y + dy * i / steps) / cell)) return false;
                return true;
            }

        private:
            static constexpr std::uint8_t unknown = 2;

            bool free(int x, int y) const
            {
                if (!map_.isWalkable(x, y)) return false;
                const std::size_t t = std::size_t(y / 4) * std::size_t(map_.width) + std::size_t(x / 4);
                return t >= occupied_.size() || occupied_[t] == 0;
            }

            bool fits(int x, int y) const
            {
                for (int dy = -clearance_; dy <= clearance_; ++dy)
                    for (int dx = -clearance_; dx <= clearance_; ++dx)
                        if (!free(x + dx, y + dy)) return false;
                return true;
            }

            const MapData &map_;
            const std::vector<std::uint8_t> &occupied_;
            int clearance_;
            int w_, h_;
            std::vector<std::uint8_t> open_;
        };

        // The open cell nearest to (x, y) within `radius` cells; -1 when none.
        int nearestOpen(FineGrid &grid, int x, int y, int radius)
        {
            if (grid.open(x, y)) return y * grid.width() + x;
            for (int r = 1; r <= radius; ++r)
            {
                int best = -1, bestD = 1 << 30;
                for (int j = y - r; j <= y + r; ++j)
                    for (int i = x - r; i <= x + r; ++i)
                    {
                        if (std::max(std::abs(i - x), std::abs(j - y)) != r || !grid.open(i, j)) continue;
                        const int d = (i - x) * (i - x) + (j - y) * (j - y);
                        if (d < bestD) bestD = d, best = j * grid.width() + i;
                    }
                if (best >= 0) return best;
            }
            return -1;
        }
    }

    std::vector<Position> findFinePath(const MapData &map, const std::vector<std::uint8_t> &occupiedTiles, UnitType type,
                                       Position from, Position to)
    {
        const int halfWidth = std::max({type.dimensionLeft(), type.dimensionRight(), type.dimensionUp(), type.dimensionDown()});
        FineGrid grid(map, occupiedTiles, std::max(0, halfWidth / cell));
        const int w = grid.width();
        const int start = nearestOpen(grid, from.x / cell, from.y / cell, 2);
        const int goal = nearestOpen(grid, to.x / cell, to.y / cell, 8);
        if (start < 0 || goal < 0) return {};

        const auto chain = searchGrid(w, map.walkHeight(), start, goal, [&](int x, int y) { return grid.open(x, y); }, maxExpansions);
        if (chain.empty() && start != goal) return {};
        std::vector<Position> cellsOnPath;
        for (int i : chain) cellsOnPath.push_back(Position(i % w * cell + cell / 2, i / w * cell + cell / 2));
        if (cellsOnPath.empty() || grid.straight(cellsOnPath.back(), to)) cellsOnPath.push_back(to);
        // Keep only the turns.
        std::vector<Position> path;
        Position last = from;
        for (std::size_t k = 0; k < cellsOnPath.size(); ++k)
        {
            if (k + 1 < cellsOnPath.size() && grid.straight(last, cellsOnPath[k + 1])) continue;
            path.push_back(cellsOnPath[k]);
            last = cellsOnPath[k];
        }
        return path;
    }
}
