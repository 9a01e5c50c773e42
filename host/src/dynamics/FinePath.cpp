/*
 * Finds a walking route for a unit of a given size on a grid of 8-pixel cells. For each clearance,
 * grids caches a layer of open cells and their connected pieces, rebuilt when the version or map
 * size differs; the version must therefore change whenever the occupied tiles do. findFinePath
 * moves both ends to open cells, compares their pieces, searches, and reduces the chain of cells
 * to its turns. An empty result means no route.
 */
#include "FinePath.h"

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

        // Marks the open cells: a cell's square of side 2 * clearance + 1 holds only free cells. Runs
        // of free cells along each row, then runs of such row windows along each column.
        void markOpen(FineLayer &layer, const MapData &map, const std::vector<std::uint8_t> &occupied, int clearance)
        {
            // Clearance 1 asks for 3x3 free cells, clearance 0 for the cell alone.
            const int w = map.walkWidth(), h = map.walkHeight(), side = 2 * clearance + 1;
            auto free = [&](int x, int y) {
                if (!map.isWalkable(x, y)) return false;
                // A tile is four cells wide: cell (9, 5) lies in tile (2, 1). Tiles beyond the end
                // of the list count as free.
                const std::size_t t = std::size_t(y / 4) * std::size_t(map.width) + std::size_t(x / 4);
                return t >= occupied.size() || occupied[t] == 0;
            };
            std::vector<std::uint8_t> rows(std::size_t(w) * std::size_t(h), 0);
            for (int y = 0; y < h; ++y)
            {
                int run = 0;
                for (int x = 0; x < w; ++x)
                {
                    run = free(x, y) ? run + 1 : 0;
                    // The run ends at x, so its window is centred clearance cells back: with
                    // clearance 1, three free cells ending at 5 mark 4. Cells too near the border
                    // for a full window stay closed.
                    if (run >= side && x - clearance >= 0) rows[std::size_t(y) * w + std::size_t(x - clearance)] = 1;
                }
            }
            layer.open.assign(std::size_t(w) * std::size_t(h), 0);
            for (int x = 0; x < w; ++x)
            {
                int run = 0;
                for (int y = 0; y < h; ++y)
                {
                    run = rows[std::size_t(y) * w + std::size_t(x)] ? run + 1 : 0;
                    // A run of row windows as high as it is wide makes up the full square.
                    if (run >= side && y - clearance >= 0) layer.open[std::size_t(y - clearance) * w + std::size_t(x)] = 1;
                }
            }
        }

        const FineLayer &layerFor(FineGrids &grids, const MapData &map, const std::vector<std::uint8_t> &occupied, int version, int clearance)
        {
            FineLayer &layer = grids.layers[clearance];
            if (layer.version != version || layer.open.size() != std::size_t(map.walkWidth()) * std::size_t(map.walkHeight()))
            {
                markOpen(layer, map, occupied, clearance);
                const int w = map.walkWidth();
                // Pieces are built from the open cells just marked, so they differ between
                // clearances.
                layer.piece = connectedPieces(w, map.walkHeight(), [&](int x, int y) { return layer.open[std::size_t(y) * std::size_t(w) + std::size_t(x)] != 0; });
                layer.version = version;
            }
            return layer;
        }

        // Holds only a reference to its layer, which must stay in place and unchanged while the
        // grid is used. Cells outside the map count as closed.
        class FineGrid
        {
        public:
            FineGrid(const FineLayer &layer, int w, int h) : layer_(layer), w_(w), h_(h) {}

            int width() const { return w_; }
            bool open(int x, int y) const { return x >= 0 && y >= 0 && x < w_ && y < h_ && layer_.open[std::size_t(y) * std::size_t(w_) + std::size_t(x)]; }
            int piece(int i) const { return layer_.piece[std::size_t(i)]; }

            // Every cell a straight walk from a to b passes over is open.
            bool straight(Position a, Position b) const
            {
                const double dx = b.x - a.x, dy = b.y - a.y;
                // Samples lie less than 4 pixels apart, half a cell: 40 pixels give 11 steps. The
                // two ends are not tested.
                const int steps = int(std::sqrt(dx * dx + dy * dy) / 4.0) + 1;
                for (int i = 1; i < steps; ++i)
                    if (!open(int(a.x + dx * i / steps) / cell, int(a.y + dy * i / steps) / cell)) return false;
                return true;
            }

        private:
            const FineLayer &layer_;
            int w_, h_;
        };

        // The open cell nearest to (x, y) within `radius` cells; -1 when none.
        int nearestOpen(const FineGrid &grid, int x, int y, int radius)
        {
            if (grid.open(x, y)) return y * grid.width() + x;
            // Square rings are searched outwards, and the first with an open cell ends the search.
            // Within a ring the smallest squared distance wins, and the first found on a tie.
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

    std::vector<Position> findFinePath(FineGrids &grids, const MapData &map, const std::vector<std::uint8_t> &occupiedTiles, int version,
                                       UnitType type, Position from, Position to)
    {
        // The largest extent in any direction is used, so the unit fits whichever way it walks: 11
        // pixels give clearance 1, 7 give 0.
        const int halfWidth = std::max({type.dimensionLeft(), type.dimensionRight(), type.dimensionUp(), type.dimensionDown()});
        const FineGrid grid(layerFor(grids, map, occupiedTiles, version, std::max(0, halfWidth / cell)), map.walkWidth(), map.walkHeight());
        const int w = grid.width();
        // The start may move by 2 cells, since the unit should already stand near open ground. The
        // goal may move by 8, or 64 pixels, as it can lie inside something solid.
        const int start = nearestOpen(grid, from.x / cell, from.y / cell, 2);
        const int goal = nearestOpen(grid, to.x / cell, to.y / cell, 8);
        if (start < 0 || goal < 0) return {};
        // A goal in another piece is never reached: no need to search the start's piece through.
        if (grid.piece(start) != grid.piece(goal)) return {};

        const auto chain = searchGrid(grids.buffers, w, map.walkHeight(), start, goal, [&](int x, int y) { return grid.open(x, y); }, maxExpansions);
        // An empty chain is a failure only if the ends differ; within one cell there is nothing to
        // search.
        if (chain.empty() && start != goal) return {};
        std::vector<Position> cellsOnPath;
        // Indices become cell centres: at a width of 256, index 515 is cell (3, 2), centre (28,
        // 20).
        for (int i : chain) cellsOnPath.push_back(Position(i % w * cell + cell / 2, i / w * cell + cell / 2));
        // The exact goal is added only if it can be walked to straight from the last cell;
        // otherwise the route ends at the nearest open cell found.
        if (cellsOnPath.empty() || grid.straight(cellsOnPath.back(), to)) cellsOnPath.push_back(to);
        // Keep only the turns.
        std::vector<Position> path;
        Position last = from;
        for (std::size_t k = 0; k < cellsOnPath.size(); ++k)
        {
            // A cell is dropped while the one after it can be reached straight from the last kept
            // point. The final cell has none after it and is always kept.
            if (k + 1 < cellsOnPath.size() && grid.straight(last, cellsOnPath[k + 1])) continue;
            path.push_back(cellsOnPath[k]);
            last = cellsOnPath[k];
        }
        return path;
    }
}
