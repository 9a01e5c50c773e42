#include "MapTestSupport.h"

#include "map/Map.h"
#include "map/NavGrid.h"
#include "map/Walkability.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <set>
#include <vector>

namespace
{
    host::MapData openMap()
    {
        host::MapBuilder b(40, 30);
        b.room(0, 0, 40, 30).startLocation({34, 25});
        return b.build();
    }

    // Two rooms joined by a corridor one tile wide along row 5.
    host::MapData corridorMap()
    {
        host::MapBuilder b(30, 11);
        b.room(1, 1, 8, 9).room(21, 1, 8, 9).corridor({9, 5}, {20, 5}, 1).startLocation({24, 7});
        return b.build();
    }

    int costAt(const NavGrid &grid, int x, int y) { return grid.nodeAt(x, y)->cost; }

    // Follows next from the tile; the cost at the end of the chain (0 at the goal).
    int chainEndCost(const NavGrid &grid, int x, int y)
    {
        const NavGrid::GridNode *n = grid.nodeAt(x, y);
        for (int steps = 0; n->next && steps < 10000; ++steps) n = n->next;
        return n->cost;
    }

    struct CornerCutting : MapSpecificOverride
    {
        bool canCutCorner(int x, int y) const override { return x == 6 && y == 5; }
    };
}

TEST(NavGrid, CostsAreStepsFromTheRing)
{
    MapTest::GameFixture fixture(openMap(), 1);
    fixture.initializeMap();
    NavGrid grid(10, 10, 4, 3);
    EXPECT_EQ(costAt(grid, 9, 9), 0);   // ring corner
    EXPECT_EQ(costAt(grid, 14, 12), 0); // ring right side
    EXPECT_EQ(costAt(grid, 18, 14), 3 * 32 + 45);
    EXPECT_EQ(costAt(grid, 11, 11), 64); // inside the rectangle, reached from the ring
    EXPECT_EQ(grid.nodeAt(9, 9)->next, nullptr);
    EXPECT_EQ(grid.nodeAt(15, 11)->next, grid.nodeAt(14, 11));
    EXPECT_EQ(grid.nodeAt(-1, 0), nullptr);
    EXPECT_EQ(grid.nodeAt(40, 0), nullptr);
    EXPECT_EQ(grid.nodeAt(1000, 1000), nullptr);
}

TEST(NavGrid, RectangleAsLargeAsTheMapIsASingleTile)
{
    MapTest::GameFixture fixture(openMap(), 1);
    fixture.initializeMap();
    NavGrid grid(10, 10, 1000, 1000);
    EXPECT_EQ(costAt(grid, 10, 10), 0);
    EXPECT_EQ(costAt(grid, 9, 9), 45);
    EXPECT_EQ(costAt(grid, 13, 10), 96);
}

TEST(NavGrid, DiagonalStepNeedsBothCornersUnlessTheMapAllowsIt)
{
    MapTest::GameFixture fixture(openMap(), 1);
    fixture.initializeMap();
    Walkability::setWalkable(false, 6, 5, 1, 1);
    Walkability::setWalkable(false, 5, 6, 1, 1);
    {
        NavGrid grid(5, 5, 1000, 1000);
        EXPECT_NE(grid.nodeAt(6, 6)->next, grid.nodeAt(5, 5));
        EXPECT_GT(costAt(grid, 6, 6), 45);
    }
    // Allowing one corner is not enough; both must be walkable or allowed.
    auto saved = std::move(Map::mapSpecificOverride);
    Map::mapSpecificOverride = std::make_unique<CornerCutting>();
    {
        NavGrid grid(5, 5, 1000, 1000);
        EXPECT_GT(costAt(grid, 6, 6), 45);
    }
    Walkability::setWalkable(true, 5, 6, 1, 1);
    {
        NavGrid grid(5, 5, 1000, 1000);
        EXPECT_EQ(costAt(grid, 6, 6), 45);
    }
    Map::mapSpecificOverride = std::move(saved);
    {
        NavGrid grid(5, 5, 1000, 1000);
        EXPECT_GT(costAt(grid, 6, 6), 45);
    }
}

TEST(NavGrid, MiningAreaTileIsNotCrossedButHasAWayOut)
{
    MapTest::GameFixture fixture(openMap(), 1);
    fixture.initializeMap();
    // A wall of mining-area tiles across column 12, rows 0..19.
    for (int y = 0; y < 20; ++y) Map::myMiningAreaTiles[size_t(Map::tileIndex(12, y))] = true;
    NavGrid grid(5, 5, 1000, 1000);
    ASSERT_NE(grid.nodeAt(12, 5)->next, nullptr);
    EXPECT_EQ(chainEndCost(grid, 12, 5), 0);
    // Beyond the wall the route goes round its end instead of through it.
    EXPECT_GT(costAt(grid, 13, 5), 8 * 32);
    EXPECT_EQ(chainEndCost(grid, 13, 5), 0);
}

TEST(NavGrid, BlockingTheCorridorCutsOffTheFarRoomUntilFreed)
{
    MapTest::GameFixture fixture(corridorMap(), 1);
    fixture.initializeMap();
    NavGrid grid(3, 5, 1000, 1000);
    const int before = costAt(grid, 15, 5);
    ASSERT_NE(before, NavGrid::unreached);
    ASSERT_NE(costAt(grid, 25, 5), NavGrid::unreached);

    ASSERT_TRUE(Walkability::setWalkable(false, 15, 5, 1, 1));
    grid.onTilesBlocked(15, 5, 1, 1);
    grid.update();
    EXPECT_EQ(costAt(grid, 15, 5), before);
    EXPECT_NE(grid.nodeAt(15, 5)->next, nullptr);
    for (int x = 16; x < 29; ++x)
    {
        EXPECT_EQ(costAt(grid, x, 5), NavGrid::unreached) << x;
        EXPECT_EQ(grid.nodeAt(x, 5)->next, nullptr) << x;
    }
    EXPECT_EQ(costAt(grid, 25, 2), NavGrid::unreached);

    ASSERT_TRUE(Walkability::setWalkable(true, 15, 5, 1, 1));
    grid.onTilesFreed(15, 5, 1, 1);
    grid.update();
    const NavGrid fresh(3, 5, 1000, 1000);
    for (size_t i = 0; i < grid.nodes.size(); ++i) EXPECT_EQ(grid.nodes[i].cost, fresh.nodes[i].cost) << i;
}

// Random blocking and freeing, repaired incrementally, must give the field a fresh build gives,
// apart from the tiles blocked now, which keep their old cost as a way out.
TEST(NavGrid, RepairEqualsFullRecomputation)
{
    host::MapBuilder b(48, 40);
    b.room(0, 0, 48, 40).block(10, 5, 2, 25).block(20, 12, 15, 2).block(30, 20, 2, 18).startLocation({42, 34});
    MapTest::GameFixture fixture(b.build(), 1);
    fixture.initializeMap();

    std::vector<NavGrid> grids;
    grids.emplace_back(5, 20, 4, 3);      // a base-like target
    grids.emplace_back(25, 30, 1000, 1000); // a choke-like target
    const std::vector<bool> initialWalkable = Walkability::walkable;

    std::mt19937 random(7);
    std::uniform_int_distribution<int> coordinate(-1, 47), size(1, 4), coin(0, 2);
    for (int round = 0; round < 120; ++round)
    {
        const bool freeing = coin(random) == 0;
        const int x = coordinate(random), y = coordinate(random) % 40, w = size(random), h = size(random);
        if (Walkability::setWalkable(freeing, x, y, w, h))
            for (NavGrid &g : grids)
            {
                if (freeing)
                    g.onTilesFreed(x, y, w, h);
                else
                    g.onTilesBlocked(x, y, w, h);
            }
        // Repair sometimes after a single change, sometimes after several.
        if (round % 3 != 0) continue;
        for (NavGrid &g : grids)
        {
            g.update();
            const NavGrid fresh(g.targetX, g.targetY, g.targetX == 5 ? 4 : 1000, g.targetX == 5 ? 3 : 1000);
            for (size_t i = 0; i < g.nodes.size(); ++i)
            {
                const bool blockedByUs = initialWalkable[i] && !Walkability::walkable[i];
                if (blockedByUs) continue;
                ASSERT_EQ(g.nodes[i].cost, fresh.nodes[i].cost)
                    << "round " << round << " tile " << i % 48 << "," << i / 48 << " grid " << g.targetX;
                ASSERT_EQ(g.nodes[i].next == nullptr, fresh.nodes[i].next == nullptr) << "round " << round << " tile " << i;
            }
        }
    }
}

TEST(NavGrid, TakingABaseMakesItsMiningTilesImpassableAtTheNextUpdate)
{
    MapTest::GameFixture fixture(corridorMap(), 1);
    fixture.initializeMap();
    NavGrid grid(3, 5, 1000, 1000);
    const std::set<BWAPI::TilePosition> tiles{{12, 5}};
    Map::myMiningAreaTiles[size_t(Map::tileIndex(12, 5))] = true;
    grid.addPending(tiles);
    grid.update();
    EXPECT_EQ(costAt(grid, 20, 5), NavGrid::unreached);
    Map::myMiningAreaTiles[size_t(Map::tileIndex(12, 5))] = false;
    grid.reseed(tiles);
    grid.update();
    EXPECT_EQ(costAt(grid, 20, 5), NavGrid(3, 5, 1000, 1000).nodeAt(20, 5)->cost);
}

// A serpentine route far longer than 2048 tile steps: costs saturate instead of wrapping, so they
// never fall along a route away from the goal.
TEST(NavGrid, LongRoutesDoNotWrapTheCost)
{
    host::MapBuilder b(128, 64);
    b.room(0, 0, 128, 64);
    for (int row = 1; row < 58; row += 2) b.block(row % 4 == 1 ? 0 : 1, row, 127, 1);
    b.startLocation({100, 61});
    MapTest::GameFixture fixture(b.build(), 1);
    fixture.initializeMap();
    const NavGrid grid(0, 0, 1000, 1000);
    int largest = 0;
    for (const auto &n : grid.nodes)
    {
        if (n.cost == NavGrid::unreached) continue;
        largest = std::max<int>(largest, n.cost);
        if (n.next)
        {
            ASSERT_GE(n.cost, n.next->cost) << n.x << "," << n.y;
        }
    }
    EXPECT_EQ(largest, NavGrid::unreached - 1);
}

// Goal tiles have no next; freeing next to them, or freeing them, must still start from them.
TEST(NavGrid, GoalTilesStayGoalsAcrossRepairs)
{
    MapTest::GameFixture fixture(openMap(), 1);
    fixture.initializeMap();
    {
        NavGrid grid(10, 10, 4, 3);
        ASSERT_TRUE(Walkability::setWalkable(false, 9, 9, 1, 1));
        grid.onTilesBlocked(9, 9, 1, 1);
        grid.update();
        ASSERT_TRUE(Walkability::setWalkable(true, 9, 9, 1, 1));
        grid.onTilesFreed(9, 9, 1, 1);
        grid.update();
        EXPECT_EQ(costAt(grid, 9, 9), 0);
        EXPECT_EQ(costAt(grid, 8, 8), 45);
    }
    {
        // The single goal tile walled in on all sides, then one side opened again.
        NavGrid grid(5, 5, 1000, 1000);
        ASSERT_TRUE(Walkability::setWalkable(false, 4, 4, 3, 3));
        ASSERT_TRUE(Walkability::setWalkable(true, 5, 5, 1, 1));
        grid.onTilesBlocked(4, 4, 3, 3);
        grid.update();
        EXPECT_EQ(costAt(grid, 8, 5), NavGrid::unreached);
        ASSERT_TRUE(Walkability::setWalkable(true, 6, 5, 1, 1));
        grid.onTilesFreed(6, 5, 1, 1);
        grid.update();
        EXPECT_EQ(costAt(grid, 6, 5), 32);
        EXPECT_EQ(costAt(grid, 8, 5), 96);
    }
}

// The second grid of a pair starts as a copy of the first and is told the same changes: its repairs
// must come out node for node as the first's, links into its own nodes, whatever the copy carries
// beside the nodes.
TEST(NavGrid, ADuplicateRepairsAsItsOriginal)
{
    MapTest::GameFixture fixture(corridorMap(), 1);
    fixture.initializeMap();
    NavGrid original(24, 4, 4, 3);
    NavGrid copy = original.duplicate();
    const auto sameNodes = [&] {
        for (std::size_t i = 0; i < original.nodes.size(); ++i)
        {
            const NavGrid::GridNode &a = original.nodes[i], &b = copy.nodes[i];
            if (a.cost != b.cost || a.childFlags != b.childFlags) return false;
            if ((a.next ? a.next - original.nodes.data() : -1) != (b.next ? b.next - copy.nodes.data() : -1)) return false;
        }
        return true;
    };
    struct Change
    {
        bool free;
        int x, y, w, h;
    };
    // Beside the target, across the corridor, and the corridor opened again.
    for (const Change &c : {Change{false, 22, 3, 2, 2}, Change{false, 14, 5, 1, 1}, Change{true, 14, 5, 1, 1}, Change{true, 22, 3, 2, 2}})
    {
        ASSERT_TRUE(Walkability::setWalkable(c.free, c.x, c.y, c.w, c.h));
        for (NavGrid *g : {&original, &copy})
        {
            if (c.free)
                g->onTilesFreed(c.x, c.y, c.w, c.h);
            else
                g->onTilesBlocked(c.x, c.y, c.w, c.h);
            g->update();
        }
        EXPECT_TRUE(sameNodes()) << "after " << (c.free ? "freeing " : "blocking ") << c.x << "," << c.y;
    }
    EXPECT_EQ(costAt(copy, 5, 5), costAt(original, 5, 5));
    EXPECT_NE(costAt(copy, 5, 5), NavGrid::unreached);
}

// Ties between equal costs decide the links, and units follow the links: a repair must keep taking
// its ties exactly as it always has. Buildings go up and come down beside both targets and far from
// them, a few at a time, and every cost, link and child flag of both grids is folded into one
// fingerprint, which is the one the repair has always given.
TEST(NavGrid, RepairsKeepTheirTieBreaking)
{
    host::MapBuilder b(64, 48);
    b.room(0, 0, 64, 48).block(14, 6, 3, 30).block(26, 18, 20, 2).block(40, 26, 2, 20).startLocation({56, 40});
    MapTest::GameFixture fixture(b.build(), 1);
    fixture.initializeMap();

    std::vector<NavGrid> grids;
    grids.emplace_back(6, 24, 4, 3);
    grids.emplace_back(34, 38, 1000, 1000);
    std::vector<std::pair<BWAPI::TilePosition, BWAPI::TilePosition>> standing; // tile, size
    std::mt19937 random(11);
    std::uniform_int_distribution<int> x(0, 61), y(0, 45), size(2, 4), coin(0, 3);
    std::uint64_t fingerprint = 1469598103934665603ull;
    const auto fold = [&fingerprint](std::uint64_t value) { fingerprint = (fingerprint ^ value) * 1099511628211ull; };
    for (int round = 0; round < 90; ++round)
    {
        if (!standing.empty() && coin(random) == 0)
        {
            const auto [at, extent] = standing.front();
            standing.erase(standing.begin());
            if (Walkability::setWalkable(true, at.x, at.y, extent.x, extent.y))
                for (NavGrid &g : grids) g.onTilesFreed(at.x, at.y, extent.x, extent.y);
        }
        else
        {
            // Every third building beside one of the targets, where it resets most of the grid. The
            // draws are made one by one: the order of a call's arguments differs between compilers.
            const int randomX = x(random), randomY = y(random);
            const BWAPI::TilePosition at = round % 3 ? BWAPI::TilePosition(randomX, randomY)
                                                     : BWAPI::TilePosition(round % 2 ? 10 : 30 + round % 5, round % 2 ? 23 + round % 4 : 35);
            const int width = size(random), height = size(random) - 1;
            const BWAPI::TilePosition extent(width, height);
            if (Walkability::setWalkable(false, at.x, at.y, extent.x, extent.y))
            {
                standing.emplace_back(at, extent);
                for (NavGrid &g : grids) g.onTilesBlocked(at.x, at.y, extent.x, extent.y);
            }
        }
        if (round % 2) continue;
        for (NavGrid &g : grids)
        {
            g.update();
            for (const NavGrid::GridNode &n : g.nodes)
                fold(std::uint64_t(n.cost) | std::uint64_t(n.childFlags) << 16 |
                     std::uint64_t(n.next ? n.next - g.nodes.data() + 1 : 0) << 24);
        }
    }
    EXPECT_EQ(fingerprint, 1148478455721681512ull);
}

// The same guard on a larger map and on every kind of change a game makes: buildings of all sizes
// going up and coming down anywhere, several at a time or one by one, mining areas taken and given
// back (pending and reseeded tiles), and grids read at irregular moments. Every cost, link and child
// flag after every repair goes into the fingerprint.
TEST(NavGrid, RepairsOfEveryKindKeepTheirLinksAndTies)
{
    host::MapBuilder b(96, 80);
    b.room(0, 0, 96, 80)
        .block(20, 0, 2, 30)
        .block(20, 40, 2, 40)
        .block(40, 20, 30, 2)
        .block(60, 40, 2, 30)
        .block(75, 10, 3, 3)
        .block(8, 55, 6, 4)
        .startLocation({88, 72});
    MapTest::GameFixture fixture(b.build(), 1);
    fixture.initializeMap();

    std::vector<NavGrid> grids;
    grids.emplace_back(4, 8, 4, 3);
    grids.emplace_back(50, 60, 4, 3);
    grids.emplace_back(21, 35, 1000, 1000);
    grids.emplace_back(80, 30, 1000, 1000);
    const std::vector<BWAPI::TilePosition> miningAreas{{9, 8}, {54, 62}, {30, 50}};

    std::vector<std::pair<BWAPI::TilePosition, BWAPI::TilePosition>> standing; // tile, size
    std::vector<bool> miningTaken(miningAreas.size(), false);
    std::mt19937 random(23);
    std::uniform_int_distribution<int> x(-1, 95), y(-1, 79), size(1, 4), action(0, 9), pick(0, 2), near(-3, 3);
    std::uint64_t fingerprint = 1469598103934665603ull;
    const auto fold = [&fingerprint](std::uint64_t value) { fingerprint = (fingerprint ^ value) * 1099511628211ull; };
    for (int round = 0; round < 240; ++round)
    {
        const int what = action(random);
        if (what <= 1 && !standing.empty())
        {
            const std::size_t which = std::size_t(pick(random)) % standing.size();
            const auto [at, extent] = standing[which];
            standing.erase(standing.begin() + std::ptrdiff_t(which));
            if (Walkability::setWalkable(true, at.x, at.y, extent.x, extent.y))
                for (NavGrid &g : grids) g.onTilesFreed(at.x, at.y, extent.x, extent.y);
        }
        else if (what == 2)
        {
            // A mining area: a few tiles in front of the minerals, impassable while the base is ours.
            const std::size_t which = std::size_t(pick(random));
            const BWAPI::TilePosition corner = miningAreas[which];
            std::set<BWAPI::TilePosition> tiles;
            for (int dy = 0; dy < 2; ++dy)
                for (int dx = 0; dx < 3; ++dx) tiles.insert(BWAPI::TilePosition(corner.x + dx, corner.y + dy));
            miningTaken[which] = !miningTaken[which];
            for (const BWAPI::TilePosition &t : tiles) Map::myMiningAreaTiles[std::size_t(Map::tileIndex(t.x, t.y))] = miningTaken[which];
            for (NavGrid &g : grids)
            {
                if (miningTaken[which])
                    g.addPending(tiles);
                else
                    g.reseed(tiles);
            }
        }
        else
        {
            // Half of the buildings beside a target, where they reset most of its grid. The draws
            // are made one by one: the order of a call's arguments differs between compilers.
            const int randomX = x(random), randomY = y(random), offsetX = near(random), offsetY = near(random);
            const NavGrid &beside = grids[std::size_t(round) % grids.size()];
            const BWAPI::TilePosition at =
                round % 2 ? BWAPI::TilePosition(randomX, randomY) : BWAPI::TilePosition(beside.targetX + offsetX, beside.targetY + offsetY);
            const int width = size(random), height = size(random);
            const BWAPI::TilePosition extent(width, height);
            if (Walkability::setWalkable(false, at.x, at.y, extent.x, extent.y))
            {
                standing.emplace_back(at, extent);
                for (NavGrid &g : grids) g.onTilesBlocked(at.x, at.y, extent.x, extent.y);
            }
        }
        // Each grid read on its own rhythm, so that some repair one change and some several.
        for (std::size_t i = 0; i < grids.size(); ++i)
        {
            if ((round + int(i)) % int(i + 1) != 0) continue;
            NavGrid &g = grids[i];
            g.update();
            for (const NavGrid::GridNode &n : g.nodes)
                fold(std::uint64_t(n.cost) | std::uint64_t(n.childFlags) << 16 |
                     std::uint64_t(n.next ? n.next - g.nodes.data() + 1 : 0) << 24);
        }
    }
    EXPECT_EQ(fingerprint, 7510726069426662849ull);
}
