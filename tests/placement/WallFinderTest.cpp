/*
 * Pins how a wall gets its gap, plugs and inside and outside tiles, and how a finished wall is
 * stored and applied to the building placement. The completion tests build a small map, set
 * `WallFinder::natural` by hand and pass a hand-made layout to `completeWall`, which fills it in
 * place. The getter tests go through `BuildingPlacement::getWall` instead, with a map override
 * supplying the layout, and then check what happened to blocks, defence records and the dirty
 * flag. `WallFinder`, `Map` and `BuildingPlacement` hold static state, so the fixtures reset or
 * prepare it around each test.
 */
#include "MapTestSupport.h"
#include "PlacementWorld.h"
#include "UnitsTestSupport.h"

#include "host/HostGame.h"
#include "host/MapBuilder.h"
#include "map/Base.h"
#include "map/Choke.h"
#include "map/Map.h"
#include "map/MapSpecificOverride.h"
#include "map/PlayerBases.h"
#include "placement/BuildingPlacement.h"
#include "placement/WallFinder.h"

#include <BWAPI/Game.h>
#include <BWAPI/Player.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <memory>
#include <optional>

namespace
{
    using Side = host::MapBuilder::Side;
    using BWAPI::Position;
    using BWAPI::TilePosition;


    // Answers a fixed wall for every main, and a chosen natural.
    class FixedWallOverride : public MapSpecificOverride
    {
    public:
        // An engaged optional holding a default layout is an answer in itself, "no wall here", and
        // differs from an empty optional. One test below depends on that difference.
        std::optional<WallLayout> layout;
        // While this stays null the override names no natural, and the getter tests then expect
        // the main itself to be used as the natural, since both share one choke.
        Base *natural = nullptr;
        // Mutable because the counted method is const. The count shows whether a second `getWall`
        // asked for the layout again.
        mutable int wallLayoutCalls = 0;

        std::optional<WallLayout> getWallLayout(int tileX, int tileY) const override
        {
            (void)tileX, (void)tileY;
            ++wallLayoutCalls;
            return layout;
        }
        Base *getNatural(Base *main) const override
        {
            (void)main;
            return natural;
        }
    };

    // Ends on open ground, the buildings far away: nothing to snap to.
    WallLayout openGap(Position end1, Position end2)
    {
        // The Forge covers pixels 64..159 by 64..127 and the Gateway 64..191 by 160..255, while
        // the gaps in these tests start at x = 600 or further right, so only terrain and obstacle
        // tiles can move the ends.
        WallLayout layout;
        layout.forge = {2, 2};
        layout.gateway = {2, 5};
        layout.gapEnd1 = end1;
        layout.gapEnd2 = end2;
        return layout;
    }
}

class WallCompletionTest : public ::testing::Test
{
protected:
    // The obstacle set is static and one test here fills it, so a leftover tile could catch a gap
    // end in a later test.
    void SetUp() override { WallFinder::obstacleWalkTiles.clear(); }
    // The world is local to the test body and already destroyed here, so the static pointer must
    // not keep pointing at a base of its map.
    void TearDown() override { WallFinder::natural = nullptr; }
};

TEST_F(WallCompletionTest, EndsSnapOntoTheObstacleEdgesAndPlugsSpreadOverTheGap)
{
    host::MapBuilder b(64, 64);
    // Two bars one walk tile high, covering pixel rows 496..503. The left one ends at pixel 999
    // (125 * 8 - 1) and the right one starts at pixel 1056 (132 * 8), leaving the opening that the
    // ends must find.
    b.room(0, 0, 64, 64).blockWalk(0, 62, 125, 1).blockWalk(132, 62, 124, 1);
    b.base({40, 40}, Side::Right, Side::Bottom).startLocation({40, 40}).startLocation({6, 50});
    PlacementWorld world(b.build());
    WallFinder::natural = baseAt({40, 40});
    ASSERT_NE(WallFinder::natural, nullptr);

    WallLayout layout = openGap({999, 500}, {1061, 500});
    WallFinder::completeWall(layout);
    // The first end already sits on the obstacle; the second is walked back onto its edge.
    EXPECT_EQ(layout.gapEnd1, Position(999, 500));
    EXPECT_EQ(layout.gapEnd2, Position(1056, 500));
    // The middle of 999 and 1056 is 1027.5, cut down to a whole pixel.
    EXPECT_EQ(layout.gapCenter, Position(1027, 500));
    // The gap is 57 px wide, and its size counts steps of 16 px rounded up: 57 / 16 = 3.6 gives 4.
    EXPECT_EQ(layout.gapSize, 4);
    // The plugs lie symmetrically, 15 px in from each end: 999 + 15 and 1056 - 15.
    EXPECT_EQ(layout.plugPositions, (std::set<Position>{{1014, 500}, {1041, 500}}));
}

TEST_F(WallCompletionTest, FreeEndsMoveOutUntilTheyMeetAnObstacle)
{
    host::MapBuilder b(64, 64);
    // The bar is two walk tiles wide, columns 100 and 101, so its last blocked pixel on the right
    // is 101 * 8 + 7 = 815.
    b.room(0, 0, 64, 64).blockWalk(100, 0, 2, 256);
    b.base({40, 40}, Side::Right, Side::Bottom).startLocation({40, 40}).startLocation({6, 50});
    PlacementWorld world(b.build());
    WallFinder::natural = baseAt({40, 40});

    // Walk column 100 (pixels 800..815) is the obstacle; from (830, 300) the end moves away from
    // (900, 300) and stops at the first blocked pixel.
    WallLayout layout = openGap({830, 300}, {900, 300});
    WallFinder::completeWall(layout);
    EXPECT_EQ(layout.gapEnd1, Position(815, 300));
    // Going right, away from the first end, there is no obstacle to meet, so this end keeps its
    // place.
    EXPECT_EQ(layout.gapEnd2, Position(900, 300));

    // A neutral obstacle's walk tiles count as blocked too.
    WallFinder::obstacleWalkTiles = {BWAPI::WalkPosition(115, 37)};
    WallLayout nearEgg = openGap({940, 300}, {1000, 300});
    WallFinder::completeWall(nearEgg);
    // Walk tile (115, 37) covers pixels 920..927 by 296..303. The end starts at 940 and moves left
    // until 927, the first blocked pixel it reaches, long before the bar at 815.
    EXPECT_EQ(nearEgg.gapEnd1, Position(927, 300));
}

TEST_F(WallCompletionTest, PlugCountFollowsTheGapWidth)
{
    host::MapBuilder b(64, 64);
    b.room(0, 0, 64, 64).base({40, 40}, Side::Right, Side::Bottom).startLocation({40, 40}).startLocation({6, 50});
    PlacementWorld world(b.build());
    WallFinder::natural = baseAt({40, 40});

    struct Case
    {
        int width;
        int gapSize;
        size_t plugs;
    };
    // The sizes show the rounding up in 16 px steps: 53 px gives 4, just as 64 px does, and 15 px
    // gives 1. The pair 91 and 92 sits on either side of the step from two plugs to three, though
    // both have size 6. Width 0 puts both ends on one pixel, which must give size 0 and no plug.
    const Case cases[] = {{61, 4, 2}, {53, 4, 1}, {64, 4, 2}, {91, 6, 2}, {92, 6, 3}, {15, 1, 0}, {0, 0, 0}};
    for (const Case &c : cases)
    {
        SCOPED_TRACE(testing::Message() << "gap " << c.width);
        WallLayout layout = openGap({600, 1200}, {600 + c.width, 1200});
        WallFinder::completeWall(layout);
        EXPECT_EQ(layout.gapSize, c.gapSize);
        EXPECT_EQ(layout.plugPositions.size(), c.plugs);
        for (Position plug : layout.plugPositions)
        {
            EXPECT_EQ(plug.y, 1200);
            // Strict bounds: a plug on an end itself would not be standing in the gap.
            EXPECT_GT(plug.x, 600);
            EXPECT_LT(plug.x, 600 + c.width);
        }
    }
}

// A cliff line at x = 30..31 with an opening at rows 20..27, closed by a Forge above and a Gateway
// below; the natural lies west of it.
TEST_F(WallCompletionTest, InsideAndOutsideTilesSplitAtTheWall)
{
    host::MapBuilder b(64, 64);
    b.room(0, 0, 64, 64).block(30, 0, 2, 20).block(30, 28, 2, 36);
    b.base({10, 20}, Side::Left, Side::Top).startLocation({10, 20}).startLocation({50, 50});
    PlacementWorld world(b.build());
    WallFinder::natural = baseAt({10, 20});
    ASSERT_NE(WallFinder::natural, nullptr);

    WallLayout layout;
    // The Forge fills columns 29..31 in rows 20..21 and the Gateway columns 28..31 in rows 25..27.
    // With the cliffs this leaves only rows 22..24 open, pixels 704..799, and both ends start
    // inside that opening at y = 730 and y = 780.
    layout.forge = {29, 20};
    layout.gateway = {28, 25};
    layout.pylon = {26, 22};
    layout.gapEnd1 = {1000, 730};
    layout.gapEnd2 = {1000, 780};
    WallFinder::completeWall(layout);

    // The ends were pushed apart onto the two buildings.
    EXPECT_LT(layout.gapEnd1.y, 730);
    EXPECT_GT(layout.gapEnd2.y, 780);
    EXPECT_EQ(layout.gapEnd1.x, 1000);
    EXPECT_EQ(layout.gapEnd2.x, 1000);

    const TilePosition depot = WallFinder::natural->depotTile;
    EXPECT_TRUE(layout.insideTiles.contains(TilePosition(depot.x - 1, depot.y - 1)));
    // A tile far from the depot shows that the inside reaches across the western ground, not just
    // the natural's surroundings.
    EXPECT_TRUE(layout.insideTiles.contains(TilePosition(5, 5)));
    ASSERT_FALSE(layout.outsideTiles.empty());
    for (TilePosition tile : layout.outsideTiles)
    {
        // Column 31 may appear in both sets, so the x bounds alone do not prove them disjoint;
        // each tile has to be looked up.
        EXPECT_FALSE(layout.insideTiles.contains(tile)) << tile;
        EXPECT_GE(tile.x, 31) << tile;   // the east faces of the buildings and beyond
        EXPECT_LE(tile.x, 32 + 10) << tile;
    }
    for (TilePosition tile : layout.insideTiles) EXPECT_LE(tile.x, 31) << tile;
    for (TilePosition tile : layout.nearOutsideTiles)
    {
        EXPECT_TRUE(layout.outsideTiles.contains(tile)) << tile;
        EXPECT_LE(tile.x, 32 + 2) << tile;
    }
    // The Gateway's east column is its outer face; its west column stays inside.
    EXPECT_TRUE(layout.outsideTiles.contains(TilePosition(31, 26)));
    EXPECT_TRUE(layout.insideTiles.contains(TilePosition(28, 26)));
    EXPECT_TRUE(layout.outsideTiles.contains(TilePosition(40, 24)));
    // Column 45 is just as open as column 40 but lies more than ten tiles past the wall line,
    // where the outside set stops.
    EXPECT_FALSE(layout.outsideTiles.contains(TilePosition(45, 24)));
}

class WallGetterTest : public ::testing::Test
{
protected:
    // The world comes first because the main and the start locations are read from it. A failed
    // assertion in here also keeps the test body from running.
    void SetUp() override
    {
        world = std::make_unique<PlacementWorld>(MapTest::alchemistTwoMains().build());
        main = Map::getMyMain();
        ASSERT_NE(main, nullptr);
        auto fixed = std::make_unique<FixedWallOverride>();
        // Ownership moves to `Map` on the next line, so the raw pointer is kept for the tests to
        // change the answers afterwards.
        fake = fixed.get();
        Map::mapSpecificOverride = std::move(fixed);
        // Same choke for main and natural: the wall is planned at the main itself.
        for (StartLocation &location : Map::startLocations)
            if (location.main == main)
            {
                ASSERT_NE(location.mainChoke, nullptr);
                location.naturalChoke = location.mainChoke;
            }
        // Cleared last, so that a set flag after `getWall` can only come from that call.
        BuildingPlacement::dirty = false;
    }
    void TearDown() override { world.reset(); }

    std::unique_ptr<PlacementWorld> world;
    Base *main = nullptr;
    FixedWallOverride *fake = nullptr;
};

TEST_F(WallGetterTest, EngagedDefaultMeansNoWallAndNoSearch)
{
    fake->layout = WallLayout{};
    // A marker value: a search computes its own path start and would overwrite it, so finding it
    // untouched shows that none ran.
    WallFinder::pathStart = {7, 7};
    const size_t blockCount = BuildingPlacement::blocks.size();
    const auto records = BuildingPlacement::staticDefenseLocations.size();

    const WallLayout &wall = BuildingPlacement::getWall();
    EXPECT_FALSE(wall.forge.isValid());
    EXPECT_EQ(wall.gapSize, INT_MAX);
    EXPECT_EQ(WallFinder::natural, main);
    EXPECT_EQ(WallFinder::pathStart, TilePosition(7, 7));
    EXPECT_EQ(BuildingPlacement::blocks.size(), blockCount);
    EXPECT_EQ(BuildingPlacement::staticDefenseLocations.size(), records);
    EXPECT_FALSE(BuildingPlacement::dirty);

    // Cached: the finder does not run again.
    EXPECT_EQ(&BuildingPlacement::getWall(), &wall);
    EXPECT_EQ(fake->wallLayoutCalls, 1);
}

TEST_F(WallGetterTest, FixedLayoutWithInvalidTilesIsReturnedUnchanged)
{
    // The Forge tile is left at its invalid default. One invalid building is enough to leave the
    // gap and tile sets unfilled and the blocks alone, even though the other tiles and both gap
    // ends are given.
    WallLayout broken;
    broken.gateway = {30, 20};
    broken.pylon = {34, 20};
    broken.gapEnd1 = {900, 600};
    broken.gapEnd2 = {960, 600};
    fake->layout = broken;
    const size_t blockCount = BuildingPlacement::blocks.size();

    const WallLayout &wall = BuildingPlacement::getWall();
    EXPECT_EQ(wall.gateway, broken.gateway);
    EXPECT_EQ(wall.gapEnd1, broken.gapEnd1);
    EXPECT_EQ(wall.gapCenter, BWAPI::Positions::Invalid);
    EXPECT_EQ(wall.gapSize, INT_MAX);
    EXPECT_TRUE(wall.insideTiles.empty());
    EXPECT_EQ(BuildingPlacement::blocks.size(), blockCount);
    EXPECT_FALSE(BuildingPlacement::dirty);
}

TEST_F(WallGetterTest, UsableLayoutClearsBlocksAroundItAndGivesTheNaturalItsDefence)
{
    // A Gateway that touches the chosen block only at its bottom-right corner.
    ASSERT_GE(BuildingPlacement::blocks.size(), 2u);
    const std::shared_ptr<BuildBlock> corner = BuildingPlacement::blocks.back();
    WallLayout fixed;
    // With a block at (10, 10) of size 8 by 6, the Gateway starts at (18, 16), diagonally off the
    // block's last tile (17, 15). They share no tile, so the block goes only if the margin around
    // the wall counts corners too.
    fixed.gateway = {corner->x + corner->width(), corner->y + corner->height()};
    fixed.forge = {fixed.gateway.x + 4, fixed.gateway.y};
    fixed.pylon = {fixed.gateway.x, fixed.gateway.y + 3};
    fixed.cannons = {{fixed.gateway.x + 4, fixed.gateway.y + 2}};
    fixed.naturalCannons = {{fixed.gateway.x + 2, fixed.gateway.y + 3}};
    fixed.gapEnd1 = Position(fixed.gateway.x * 32 + 140, fixed.gateway.y * 32 + 70);
    fixed.gapEnd2 = Position(fixed.gateway.x * 32 + 140, fixed.gateway.y * 32 + 40);
    fake->layout = fixed;

    Base *other = baseAt({6, 50});
    ASSERT_NE(other, nullptr);
    fake->natural = other;
    // Without a record the call has to create one; the next test covers the case where one exists.
    BuildingPlacement::staticDefenseLocations.erase(other);
    // This copy shares ownership of the blocks, so those removed by `getWall` can still be
    // measured below.
    const auto before = BuildingPlacement::blocks;
    // Obstacles a search on another map left behind must not shape this wall.
    const BWAPI::WalkPosition stale(3, 3);
    WallFinder::obstacleWalkTiles = {stale};

    const WallLayout &wall = BuildingPlacement::getWall();
    ASSERT_EQ(wall.gateway, fixed.gateway);
    EXPECT_FALSE(WallFinder::obstacleWalkTiles.contains(stale));
    EXPECT_NE(wall.gapSize, INT_MAX);
    EXPECT_FALSE(wall.insideTiles.empty());

    const auto &after = BuildingPlacement::blocks;
    EXPECT_TRUE(std::find(after.begin(), after.end(), corner) == after.end());
    std::vector<BuildBlock::Footprint> pieces{{wall.pylon.x, wall.pylon.y, 2, 2},
                                              {wall.forge.x, wall.forge.y, 3, 2},
                                              {wall.gateway.x, wall.gateway.y, 4, 3}};
    for (TilePosition c : wall.cannons) pieces.push_back({c.x, c.y, 2, 2});
    for (TilePosition c : wall.naturalCannons) pieces.push_back({c.x, c.y, 2, 2});
    auto nearWall = [&](const BuildBlock &block) {
        return std::any_of(pieces.begin(), pieces.end(), [&](const BuildBlock::Footprint &p) {
            // The block is grown by one tile on each side, so direct and diagonal neighbours count
            // as near, while a block with a free tile in between stays.
            return BuildBlock::overlaps(block.x - 1, block.y - 1, block.width() + 2, block.height() + 2, p.x, p.y, p.width, p.height);
        });
    };
    // Exactly the blocks next to the wall went, the others keep their order.
    std::vector<std::shared_ptr<BuildBlock>> kept;
    for (const auto &block : before)
        if (!nearWall(*block)) kept.push_back(block);
    // The elements are shared pointers, so this compares identity and order: the surviving blocks
    // must be the same objects, not rebuilt ones.
    EXPECT_EQ(after, kept);
    EXPECT_TRUE(BuildingPlacement::dirty);

    // The natural's record is created with the wall's pylon and natural cannons, and no second pylon.
    ASSERT_TRUE(BuildingPlacement::staticDefenseLocations.contains(other));
    const BaseStaticDefenseLocations &record = BuildingPlacement::staticDefenseLocations.at(other);
    EXPECT_EQ(record.pylon, wall.pylon);
    EXPECT_EQ(record.cannons, wall.naturalCannons);
    EXPECT_EQ(record.secondPylon, BWAPI::TilePositions::Invalid);
}

TEST_F(WallGetterTest, ExistingNaturalRecordKeepsItsSecondPylon)
{
    WallLayout fixed;
    fixed.forge = {40, 20};
    fixed.gateway = {40, 24};
    fixed.pylon = {44, 22};
    fixed.naturalCannons = {{46, 22}, {46, 24}};
    fixed.gapEnd1 = {1300, 700};
    fixed.gapEnd2 = {1300, 760};
    fake->layout = fixed;
    fake->natural = main;
    // Copied before the wall is requested, because `getWall` then rewrites the pylon and cannons
    // of this same record.
    const TilePosition secondPylon = BuildingPlacement::getBaseStaticDefenseLocations(main).secondPylon;

    BuildingPlacement::getWall();
    const BaseStaticDefenseLocations &record = BuildingPlacement::getBaseStaticDefenseLocations(main);
    EXPECT_EQ(record.pylon, fixed.pylon);
    EXPECT_EQ(record.cannons, fixed.naturalCannons);
    EXPECT_EQ(record.secondPylon, secondPylon);
}

TEST(WallFinderTest, NoStartLocationMeansNoWall)
{
    PlacementWorld world(MapTest::alchemistTwoMains().build());
    EXPECT_FALSE(WallFinder::findWall(nullptr).forge.isValid());
    Base *notAStart = nullptr;
    for (Base *base : Map::bases)
        if (!base->isStartLocation()) notAStart = base;
    // Not every map has a base that is no start location, so this half runs only when one was
    // found.
    if (notAStart)
    {
        EXPECT_FALSE(WallFinder::findWall(notAStart).forge.isValid());
    }
}
