// The side flood of a choke against the flood written as plainly as its definition reads: cells
// with their coordinates in two double-ended queues, every neighbour checked against the map's
// bounds. The order of the flood decides the sides, so both must give the same grid and tiles.
#include "MapTestSupport.h"

#include "map/Choke.h"
#include "map/ChokeSideFlood.h"
#include "map/Map.h"
#include "shell/Geo.h"

#include <BWAPI/Game.h>
#include <gtest/gtest.h>

#include <deque>

namespace
{
    // The value travels with the queued cell instead of being read back from the grid, because a
    // later fence line may overwrite the grid entry of a cell already queued.
    struct PlainCell
    {
        int x, y;
        std::int8_t v;
    };

    struct PlainResult
    {
        // One entry per 16-pixel cell, row by row: -2 spread from the p1 and p2 fence, 1 from the
        // p3 and p4 fence, and 0 for the inside, the closing lines and cells never reached.
        std::vector<std::int8_t> side;
        std::set<BWAPI::TilePosition> tiles;
    };

    PlainResult plainFlood(const ChokeFences &f, int mapWidth, int mapHeight, const std::vector<std::uint8_t> &whole)
    {
        const int gw = 2 * mapWidth, gh = 2 * mapHeight;
        PlainResult r;
        r.side.assign(std::size_t(gw) * std::size_t(gh), 0);
        std::vector<bool> visited(r.side.size(), false);
        std::deque<PlainCell> q0, q1;
        // Tested in pixels before any division: -5 / 16 truncates to 0, so a point left of the map
        // would otherwise land in column 0.
        auto valid = [&](BWAPI::Position p) { return p.x >= 0 && p.y >= 0 && p.x < mapWidth * 32 && p.y < mapHeight * 32; };
        auto markCell = [&](BWAPI::Position p, std::int8_t v) {
            if (!valid(p)) return;
            const int x = p.x / 16, y = p.y / 16, c = x + y * gw;
            // Written even for a visited cell, so the last line through a cell decides its grid
            // value and the first decides what it spreads: crossed by -2 and then by 1, it holds 1
            // but still spreads -2.
            r.side[std::size_t(c)] = v;
            if (visited[std::size_t(c)]) return;
            visited[std::size_t(c)] = true;
            (whole[std::size_t(c)] ? q0 : q1).push_back({x, y, v});
            r.tiles.insert(BWAPI::TilePosition(x / 2, y / 2));
        };
        auto markLine = [&](BWAPI::Position from, BWAPI::Position to, std::int8_t v) {
            markCell(from, v);
            const int total = int(Geo::approxDistance(to.x - from.x, to.y - from.y));
            // Steps are half a cell long. For a total of 40 the points lie at 8, 16, 24 and 32,
            // and the two ends are marked separately.
            for (int d = 8; d < total; d += 8)
            {
                const BWAPI::Position s = Geo::scaleToLength(d, to.x - from.x, to.y - from.y);
                if (s != BWAPI::Positions::Invalid) markCell(from + s, v);
            }
            markCell(to, v);
        };
        markLine(f.p1, f.beyond1, -2);
        markLine(f.beyond1, f.p2, -2);
        markLine(f.p3, f.beyond2, 1);
        markLine(f.beyond2, f.p4, 1);
        // The centre goes in front of the fence cells and is popped first. It is not marked
        // visited, so a neighbour can still claim it; a centre on a fence line is not queued at
        // all.
        if (valid(f.centre) && !visited[std::size_t(f.centre.x / 16 + (f.centre.y / 16) * gw)])
            q0.push_front({f.centre.x / 16, f.centre.y / 16, 0});

        while (!q0.empty() || !q1.empty())
        {
            // Chosen anew for each cell: q1 is served only while q0 is empty, so steps between
            // whole cells go before those that touch blocked ground.
            std::deque<PlainCell> &q = q0.empty() ? q1 : q0;
            const PlainCell cell = q.front();
            q.pop_front();
            const int c = cell.x + cell.y * gw;
            const bool cellWhole = whole[std::size_t(c)] != 0;
            const bool cellInside = r.side[std::size_t(c)] == 0;
            const int nx[4] = {cell.x + 1, cell.x - 1, cell.x, cell.x}, ny[4] = {cell.y, cell.y, cell.y + 1, cell.y - 1};
            for (int i = 0; i < 4; ++i)
            {
                if (nx[i] < 0 || ny[i] < 0 || nx[i] >= gw || ny[i] >= gh) continue;
                const int n = nx[i] + ny[i] * gw;
                if (visited[std::size_t(n)]) continue;
                r.side[std::size_t(n)] = cell.v;
                visited[std::size_t(n)] = true;
                // A side value passes through blocked cells too, only later, by way of q1. A 0
                // goes to the front of q0, so the inside fills before the first fence cell is
                // popped; a neighbour that is not whole takes the 0 but spreads it no further.
                if (cell.v != 0)
                    (cellWhole && whole[std::size_t(n)] ? q0 : q1).push_back({nx[i], ny[i], cell.v});
                else if (whole[std::size_t(n)])
                    q0.push_front({nx[i], ny[i], 0});
                if (cellInside) r.tiles.insert(BWAPI::TilePosition(nx[i] / 2, ny[i] / 2));
            }
        }
        // Drawn after the flood, since cells visited earlier would have stopped it at these lines.
        // They reset the grid to 0, but add tiles only for cells the flood never reached.
        markLine(f.p1, f.p2, 0);
        markLine(f.p3, f.p4, 0);
        return r;
    }

    std::vector<std::uint8_t> wholeHalfTiles(const BWAPI::Game &game)
    {
        const int hw = 2 * game.mapWidth(), hh = 2 * game.mapHeight();
        std::vector<std::uint8_t> whole(std::size_t(hw) * std::size_t(hh), 0);
        // A cell is whole only if all four of its walk tiles are walkable: cell (3, 5) reads (6,
        // 10), (7, 10), (6, 11) and (7, 11).
        for (int y = 0; y < hh; ++y)
            for (int x = 0; x < hw; ++x)
                whole[std::size_t(x + y * hw)] = game.isWalkable(2 * x, 2 * y) && game.isWalkable(2 * x + 1, 2 * y) &&
                                                 game.isWalkable(2 * x, 2 * y + 1) && game.isWalkable(2 * x + 1, 2 * y + 1);
        return whole;
    }

    class ChokeSideFlood : public testing::TestWithParam<const char *>
    {
    };
}

TEST_P(ChokeSideFlood, EqualsThePlainFloodAtEveryNarrowChoke)
{
    auto map = MapTest::realMap(GetParam());
    if (!map) GTEST_SKIP() << "real maps not available";
    MapTest::GameFixture fixture(std::move(*map));
    fixture.initializeMap();
    const std::vector<std::uint8_t> whole = wholeHalfTiles(fixture.view());

    int compared = 0;
    for (const auto &[cp, choke] : Map::chokes)
    {
        if (!choke->analysed) continue;
        SCOPED_TRACE("choke at (" + std::to_string(choke->centre.x) + ", " + std::to_string(choke->centre.y) + ")");
        // Fences through the measured ends; the two grids must agree whatever the fences are.
        const ChokeFences fences{choke->end1, choke->end1 + BWAPI::Position(8, 8), choke->end2, choke->end2 + BWAPI::Position(-8, 8),
                                 choke->beyond1, choke->beyond2, choke->centre};
        std::vector<std::int8_t> side;
        std::set<BWAPI::TilePosition> tiles;
        floodChokeSides(fences, Map::width, Map::height, whole, side, tiles);
        const PlainResult plain = plainFlood(fences, Map::width, Map::height, whole);
        EXPECT_EQ(side, plain.side);
        EXPECT_EQ(tiles, plain.tiles);
        ++compared;
    }
    // Without this the test would pass on a map where no choke was analysed and nothing was
    // compared.
    EXPECT_GT(compared, 0) << "the map has narrow chokes";
}

// Fighting Spirit and Circuit Breaker are square; Heartbreak Ridge is not, and its grids come after
// the others' in one process, so the flood's kept buffers change size.
INSTANTIATE_TEST_SUITE_P(Maps, ChokeSideFlood, testing::Values("FightingSpirit", "HeartbreakRidge", "CircuitBreaker"));
