/*
 * Finds places for resource depots by letting resources add points to the tiles where a depot's
 * top-left corner could stand, then taking the best tiles greedily. Each chosen location claims
 * the resources in range and withdraws their points, which lowers or removes competing tiles
 * nearby. The resulting candidates are then turned into BWEM bases, area by area. The grids are
 * shared state and are rebuilt at the start of a search, so scoring and blocking rely on that
 * setup having run.
 */
#include "map/BaseFinder.h"

#include <BWAPI/Game.h>
#include <BWEM/Map.h>

#include <algorithm>
#include <cmath>
#include <set>

namespace BaseFinder
{
    int width = 0;
    int height = 0;
    int stride = 0;
    std::vector<bool> unwalkableTiles;
    std::vector<bool> noDepotTiles;
    std::vector<int16_t> scores;

    namespace
    {
        std::vector<BaseCandidate> candidates;

        constexpr int minimumScore = 400;           // a location must score more than this
        constexpr int resourceRangeSquared = 82944; // 288 pixels from the depot centre
        constexpr int minimumMineralAmount = 500;

        // Points for a depot g tiles away from a resource and c tiles past its side: 300 divided
        // by the straight distance, rounded down. Gap 3 gives 100 at offset 0 and 60 at offset 4.
        // Entry [0][0] is set apart to avoid dividing by zero.
        struct DistanceTable
        {
            int values[8][8];
            DistanceTable()
            {
                for (int g = 0; g < 8; ++g)
                    for (int c = 0; c < 8; ++c)
                        values[g][c] = g == 0 && c == 0 ? 0 : int(std::floor(300.0 / std::sqrt(double(g * g + c * c))));
            }
        };

        // The grid has a frame one cell wide round the map, hence the + 1 on both axes. On a map
        // 128 tiles wide the stride is 130 and tile (0, 0) is cell 131.
        int cell(int c, int r) { return (r + 1) * stride + c + 1; }

        // Whether the tiles from `first` on, `count` of them `step` cells apart, are all walkable; stops
        // at the first unwalkable one, so it never walks past the frame.
        bool walkableLine(int first, int step, int count)
        {
            for (int k = 0; k < count; ++k)
                if (unwalkableTiles[size_t(first + k * step)]) return false;
            return true;
        }

        // Scores the lines g = 3..6 of one side until a line scores nothing.
        template<class StartOf>
        void scoreSide(StartOf startOf, int a, int extraCount, int step, int weight)
        {
            // A line lying on the frame scores nothing, so this return also keeps later lines from
            // leaving the grid.
            for (int g = 3; g <= 6; ++g)
                if (scoreRay(startOf(g), distanceRow(g), a, g + extraCount, step, weight) == 0) return;
        }

        bool isMineralField(BWAPI::Unit u) { return u->getInitialType().isMineralField(); }

        // A footprint the host reports reaching past the map edge would walk the grid off its
        // frame; such a resource is not counted.
        bool onMap(BWAPI::TilePosition t, int w, int h)
        {
            return t.x >= 0 && t.y >= 0 && t.x + w <= width && t.y + h <= height;
        }
    }

    const int *distanceRow(int g)
    {
        static const DistanceTable table;
        return table.values[g];
    }

    const std::vector<BaseCandidate> &getCandidates() { return candidates; }

    // Marks the top-left tiles that would put a 4 x 3 depot fewer than three tiles from the
    // resource. A depot at x - 6 covers up to x - 3 and leaves two free columns, so it is barred;
    // x - 7 leaves three and is allowed. The same holds on the other sides.
    void blockResourceSurroundings(int x, int y, int w, int h)
    {
        for (int r = std::max(0, y - 5); r <= std::min(y + h + 2, height - 1); ++r)
            for (int c = std::max(0, x - 6); c <= std::min(x + w + 2, width - 1); ++c) noDepotTiles[size_t(cell(c, r))] = true;
    }

    // Scores one line of depot tiles in both directions from the start. The a cells from the start
    // backwards, where depot and resource overlap along the line, get row[0]; up to count cells
    // beyond either end get row[1], row[2] and so on. An unwalkable cell ends its direction. The
    // result counts cells, not points, so a negative weight takes the same path as a positive one.
    int scoreRay(int start, const int *row, int a, int count, int step, int weight)
    {
        int scored = 0;
        for (int k = 1; k <= count; ++k)
        {
            const int c = start + k * step;
            if (unwalkableTiles[size_t(c)]) break;
            scores[size_t(c)] = int16_t(scores[size_t(c)] + weight * row[k]);
            ++scored;
        }
        for (int k = 0; k < a + count; ++k)
        {
            const int c = start - k * step;
            if (unwalkableTiles[size_t(c)]) break;
            scores[size_t(c)] = int16_t(scores[size_t(c)] + weight * (k < a ? row[0] : row[k - a + 1]));
            ++scored;
        }
        return scored;
    }

    // Lines are placed by the depot's top-left tile, so above and left the offset includes its 3
    // rows or 4 columns. For a patch at (20, 10) the first line above is row 4: a depot there
    // fills rows 4 to 6 and leaves 7 to 9 free. Columns 17 to 21 get 100 points, then 94, 83 and
    // 70 follow outwards on both sides. A side is scored only if the straight path to its first
    // line is walkable.
    void addResourceScore(int x, int y, int w, int h, int weight)
    {
        const int right = x + w - 1;
        const int bottom = y + h - 1;

        // Above: depot lines along rows y - 3 - g, reached straight up from the right column.
        if (walkableLine(cell(right, y - 1), -stride, 6))
            scoreSide([&](int g) { return cell(right, y - 3 - g); }, w + 3, 0, 1, weight);
        // Below: rows bottom + 1 + g.
        if (walkableLine(cell(right, bottom + 1), stride, 4))
            scoreSide([&](int g) { return cell(right, bottom + 1 + g); }, w + 3, 0, 1, weight);
        // Left: depot lines along columns x - 4 - g, reached straight left from the bottom row.
        if (walkableLine(cell(x - 1, bottom), -1, 7))
            scoreSide([&](int g) { return cell(x - 4 - g, bottom); }, h + 2, 1, stride, weight);
        // Right: columns right + 1 + g.
        if (walkableLine(cell(right + 1, bottom), 1, 4))
            scoreSide([&](int g) { return cell(right + 1 + g, bottom); }, h + 2, 1, stride, weight);
    }

    void findBaseLocations()
    {
        const BWAPI::Game &game = BWEM::Map::Instance().GetGame();
        width = game.mapWidth();
        height = game.mapHeight();
        stride = width + 2;
        const size_t cells = size_t(stride) * size_t(height + 2);

        // Starting with all cells unwalkable makes the frame a barrier, because the loop below
        // overwrites map tiles only. A tile is walkable only if its 16 walk tiles all are.
        unwalkableTiles.assign(cells, true);
        for (int r = 0; r < height; ++r)
            for (int c = 0; c < width; ++c)
            {
                bool unwalkable = false;
                for (int j = 0; j < 4 && !unwalkable; ++j)
                    for (int k = 0; k < 4 && !unwalkable; ++k) unwalkable = !game.isWalkable(4 * c + k, 4 * r + j);
                unwalkableTiles[size_t(cell(c, r))] = unwalkable;
            }

        candidates.clear();
        noDepotTiles.assign(cells, false);
        scores.assign(cells, 0);
        std::vector<BWAPI::Unit> pool;
        pool.reserve(200);

        for (const BWAPI::Unit m : game.getStaticMinerals())
        {
            if (m->getInitialResources() < minimumMineralAmount) continue;
            const BWAPI::TilePosition t = m->getInitialTilePosition();
            if (!onMap(t, 2, 1)) continue;
            blockResourceSurroundings(t.x, t.y, 2, 1);
            addResourceScore(t.x, t.y, 2, 1, 1);
            pool.push_back(m);
        }
        for (const BWAPI::Unit g : game.getStaticGeysers())
        {
            if (g->getInitialResources() == 0) continue;
            const BWAPI::TilePosition t = g->getInitialTilePosition();
            if (!onMap(t, 4, 2)) continue;
            blockResourceSurroundings(t.x, t.y, 4, 2);
            // Geysers weigh three times as much as mineral fields.
            addResourceScore(t.x, t.y, 4, 2, 3);
            pool.push_back(g);
        }

        std::vector<int> ranked;
        for (int c = stride; c < (height + 1) * stride; ++c)
            if (scores[size_t(c)] > minimumScore && !noDepotTiles[size_t(c)]) ranked.push_back(c);
        // Equal scores keep grid order, top row first and left to right. The order is not updated
        // as scores fall later, hence the second check in the loop below.
        std::stable_sort(ranked.begin(), ranked.end(), [](int p, int q) { return scores[size_t(p)] > scores[size_t(q)]; });

        for (const int c : ranked)
        {
            // Earlier locations may have taken the resources that made this cell score.
            if (scores[size_t(c)] <= minimumScore || noDepotTiles[size_t(c)]) continue;

            BaseCandidate &candidate = candidates.emplace_back();
            candidate.depotTile = BWAPI::TilePosition(c % stride - 1, c / stride - 1);
            candidate.centre = BWAPI::Position(candidate.depotTile.x * 32 + 64, candidate.depotTile.y * 32 + 48);

            for (size_t i = 0; i < pool.size();)
            {
                const BWAPI::Unit u = pool[i];
                const BWAPI::Position p = u->getInitialPosition();
                const long dx = p.x - candidate.centre.x;
                const long dy = p.y - candidate.centre.y;
                if (dx * dx + dy * dy > resourceRangeSquared)
                {
                    ++i;
                    continue;
                }
                const BWAPI::TilePosition t = u->getInitialTilePosition();
                if (isMineralField(u))
                {
                    candidate.minerals.push_back(u);
                    // Repeating the call with the opposite weight cancels the points exactly,
                    // since walkability has not changed in between. The barred tiles round the
                    // resource stay barred.
                    addResourceScore(t.x, t.y, 2, 1, -1);
                }
                else
                {
                    candidate.geysers.push_back(u);
                    addResourceScore(t.x, t.y, 4, 2, -3);
                }
                // The last unit fills the gap and i stays put, so the moved unit is tested next.
                // Leaving the pool ensures that a resource belongs to one candidate only.
                pool[i] = pool.back();
                pool.pop_back();
            }
        }
    }

    void createAreaBases(BWEM::Area &area)
    {
        const BWEM::Map &map = area.GetMap();
        area.Bases().reserve(candidates.size());
        for (const BaseCandidate &candidate : candidates)
        {
            // The area of the depot's top-left tile decides which area gets the candidate.
            if (map.GetArea(candidate.depotTile) != &area) continue;

            // Candidates hold BWAPI units while BWEM has its own resource objects; unit IDs
            // connect the two.
            std::set<int> ids;
            for (const BWAPI::Unit u : candidate.minerals) ids.insert(u->getID());
            for (const BWAPI::Unit u : candidate.geysers) ids.insert(u->getID());

            std::vector<const BWEM::Ressource *> assigned;
            for (const auto &m : map.Minerals())
                if (ids.count(m->Unit()->getID()))
                {
                    area.Minerals().push_back(m.get());
                    assigned.push_back(m.get());
                }
            for (const auto &g : map.Geysers())
                if (ids.count(g->Unit()->getID()))
                {
                    area.Geysers().push_back(g.get());
                    assigned.push_back(g.get());
                }

            std::vector<const BWEM::Mineral *> blockingMinerals;
            // This call comes before the base is built because it receives the list of blocking
            // minerals that the base is given.
            const bool valid = area.ValidDepotLocation(candidate.depotTile, blockingMinerals);
            if (!assigned.empty() && valid) area.Bases().emplace_back(&area, candidate.depotTile, assigned, blockingMinerals);
        }
    }

    // The search runs once for the whole map, before the areas pick their candidates from its
    // result. The map's base count is the sum over its areas.
    void createBases()
    {
        findBaseLocations();
        BWEM::Map &map = BWEM::Map::Instance();
        int count = 0;
        map.SetBaseCount(0);
        for (BWEM::Area &area : map.Areas())
        {
            createAreaBases(area);
            count += int(area.Bases().size());
        }
        map.SetBaseCount(count);
    }
}
