#include "MapTestSupport.h"
#include "UnitsTestSupport.h"

#include "host/HostGame.h"
#include "host/MapBuilder.h"
#include "map/Map.h"
#include "map/Walkability.h"
#include "placement/BuildingPlacement.h"
#include "units/MyUnitImpl.h"
#include "units/ResourceImpl.h"

#include <BWAPI/Game.h>
#include <BWAPI/Player.h>
#include <gtest/gtest.h>

#include <memory>

namespace
{
    using BuildingPlacement::Neighbourhood;
    using Side = host::MapBuilder::Side;

    // A host game with us at the map's first start location, the model started and placement
    // initialised.
    class PlacementWorld
    {
    public:
        explicit PlacementWorld(host::MapData map, BWAPI::Race enemyRace = BWAPI::Races::Terran)
        {
            std::vector<host::PlayerSetup> players = {{"Us", BWAPI::Races::Protoss, 0}, {"Them", enemyRace, 1}};
            game = std::make_unique<host::HostGame>(std::move(map), players, 5);
            startWorldModel(*game);
            BuildingPlacement::initialize();
        }
        ~PlacementWorld() { stopWorldModel(); }

        BWAPI::Player self() { return game->view(0)->self(); }
        int32_t tile(int x, int y) const { return BuildingPlacement::tileStateGrid.at(x, y); }

        std::unique_ptr<host::HostGame> game;
    };

    // An open map with our base and theirs, our minerals and geyser on the given sides.
    host::MapData openMap(BWAPI::TilePosition ourDepot, Side minerals = Side::Right, Side geyser = Side::Top)
    {
        const BWAPI::TilePosition theirDepot{50, 50};
        host::MapBuilder b(64, 64);
        b.room(0, 0, 64, 64).base(ourDepot, minerals, geyser).base(theirDepot, Side::Right, Side::Bottom);
        b.startLocation(ourDepot).startLocation(theirDepot);
        return b.build();
    }

    bool isStartLayout(const BuildBlock &block) { return &block == BuildingPlacement::startBlock.get(); }

    // No two regular blocks touch, not even at a corner, and none overlaps a rectangular start block's ring.
    void expectBlocksSeparated()
    {
        const auto &blocks = BuildingPlacement::blocks;
        for (size_t i = 0; i < blocks.size(); ++i)
            for (size_t j = i + 1; j < blocks.size(); ++j)
            {
                const BuildBlock &a = *blocks[i];
                const BuildBlock &b = *blocks[j];
                if (isStartLayout(a) || isStartLayout(b)) continue;
                EXPECT_FALSE(BuildBlock::overlaps(a.x - 1, a.y - 1, a.width() + 2, a.height() + 2, b.x, b.y, b.width(), b.height()))
                    << "blocks at (" << a.x << "," << a.y << ") and (" << b.x << "," << b.y << ") touch";
            }
    }
}

TEST(TileStateGridTest, TerrainDepotBoxesAndGeyserLane)
{
    host::MapBuilder b(64, 64);
    b.room(0, 0, 64, 64).unbuildable(2, 2, 2, 1).block(34, 32, 1, 1);
    b.base({30, 30}, Side::Right, Side::Left).base({50, 6}, Side::Top, Side::Right);
    b.startLocation({30, 30}).startLocation({50, 6});
    PlacementWorld world(b.build());
    // The grid as terrain and depots leave it, before any block marks it.
    BuildingPlacement::buildTileStateGrid();

    // The scan runs x outer: (2,2) gains bit 2 from (3,2), processed after it; (3,2) does not.
    EXPECT_EQ(world.tile(2, 2), 3);
    EXPECT_EQ(world.tile(3, 2), 1);
    EXPECT_EQ(world.tile(1, 1), 2);
    EXPECT_EQ(world.tile(4, 3), 2);

    // The cliff in the depot's ring holds exactly 2, the depot exactly 1.
    EXPECT_EQ(world.tile(34, 32), 2);
    for (int x = 30; x <= 33; ++x)
        for (int y = 30; y <= 32; ++y) EXPECT_EQ(world.tile(x, y), 1) << x << "," << y;

    Base *main = Map::getMyMain();
    ASSERT_NE(main, nullptr);
    ASSERT_EQ(main->geysers.size(), 1u);
    const BWAPI::TilePosition geyser = main->geysers[0]->tile;
    ASSERT_LT(geyser.x, 28);
    ASSERT_TRUE(geyser.y >= 30 && geyser.y <= 33);
    // The lane overrides the depot ring it crosses.
    for (int x = geyser.x + 4; x <= geyser.x + 6; ++x)
    {
        EXPECT_EQ(world.tile(x, geyser.y), 1) << x;
        EXPECT_EQ(world.tile(x, geyser.y - 1), 1) << x;
    }

    // A geyser right of its depot gets no lane.
    Base *other = nullptr;
    for (Base *base : Map::bases)
        if (base != main) other = base;
    ASSERT_NE(other, nullptr);
    ASSERT_EQ(other->geysers.size(), 1u);
    const BWAPI::TilePosition rightGeyser = other->geysers[0]->tile;
    ASSERT_GT(rightGeyser.x, other->depotTile.x);
    for (int x = rightGeyser.x + 4; x <= rightGeyser.x + 6 && x < 64; ++x)
        EXPECT_EQ(world.tile(x, rightGeyser.y) & BuildingPlacement::Unusable, 0) << x;
}

TEST(StartBlockTest, FirstLayoutThatFitsAroundOurDepot)
{
    struct Case
    {
        BWAPI::TilePosition depot;
        Side minerals;
        Side geyser;
        bool fits;
        BWAPI::TilePosition topLeft;
        BWAPI::TilePosition powerPylon;
        BWAPI::TilePosition secondPylon;
    };
    const Case cases[] = {
        {{30, 30}, Side::Right, Side::Top, true, {22, 29}, {28, 31}, {28, 29}},   // room on the left
        {{5, 30}, Side::Bottom, Side::Top, true, {9, 28}, {9, 30}, {9, 28}},      // the left layouts would leave the map
        {{1, 2}, Side::Right, Side::Bottom, false, {}, {}, {}},   // every layout leaves the map or meets the minerals
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE(testing::Message() << "depot " << c.depot.x << "," << c.depot.y);
        PlacementWorld world(openMap(c.depot, c.minerals, c.geyser));
        Base *main = Map::getMyMain();
        ASSERT_NE(main, nullptr);
        ASSERT_EQ(main->depotTile, c.depot);
        ASSERT_FALSE(BuildingPlacement::blocks.empty());

        const BaseStaticDefenseLocations &defense = BuildingPlacement::getBaseStaticDefenseLocations(main);
        if (!c.fits)
        {
            // Without a start block the main is planned like any other base.
            EXPECT_EQ(BuildingPlacement::startBlock, nullptr);
            EXPECT_EQ(defense.secondPylon, BWAPI::TilePositions::Invalid);
            continue;
        }
        const auto &start = BuildingPlacement::startBlock;
        ASSERT_NE(start, nullptr);
        EXPECT_EQ(BuildingPlacement::blocks.front(), start);
        EXPECT_EQ(BWAPI::TilePosition(start->x, start->y), c.topLeft);
        EXPECT_EQ(start->powerPylon, c.powerPylon);

        // The main's static defence comes from the start block, and its spots are reserved.
        EXPECT_EQ(defense.pylon, c.powerPylon);
        EXPECT_EQ(defense.secondPylon, c.secondPylon);
        // The same spots, reordered by planning.
        EXPECT_TRUE(std::is_permutation(defense.cannons.begin(), defense.cannons.end(), start->cannons.begin(), start->cannons.end()));
        ASSERT_FALSE(defense.cannons.empty());
        for (BWAPI::TilePosition spot : defense.cannons)
        {
            EXPECT_NE(world.tile(spot.x, spot.y) & BuildingPlacement::BlockInterior, 0);
            EXPECT_NE(world.tile(spot.x - 1, spot.y) & BuildingPlacement::BlockBorder, 0);
        }
    }
}

TEST(BlockTilingTest, OpenMapIsTiledFromTheCornersLargestFirst)
{
    PlacementWorld world(openMap({30, 30}));
    const auto &blocks = BuildingPlacement::blocks;
    ASSERT_GE(blocks.size(), 2u);
    ASSERT_EQ(blocks[0], BuildingPlacement::startBlock);

    // Row 0 is refused by the template's top-edge permission, column 0 is allowed.
    const BuildBlock &first = *blocks[1];
    EXPECT_EQ(first.width(), 18);
    EXPECT_EQ(first.height(), 6);
    EXPECT_EQ(BWAPI::TilePosition(first.x, first.y), BWAPI::TilePosition(0, 1));
    EXPECT_EQ(first.powerPylon, BWAPI::TilePosition(8, 3));

    // Largest first: sizes never grow along the list of regular blocks.
    for (size_t i = 2; i < blocks.size(); ++i)
        EXPECT_LE(blocks[i]->width() * blocks[i]->height(), 18 * 6);
    expectBlocksSeparated();
    for (const auto &block : blocks)
    {
        EXPECT_GE(block->x, 0);
        EXPECT_GE(block->y, 0);
        EXPECT_LE(block->x + block->width(), 64);
        EXPECT_LE(block->y + block->height(), 64);
    }
}

TEST(BlockTilingTest, NarrowMapGetsOnlyTemplatesThatFit)
{
    host::MapBuilder b(16, 48);
    b.room(0, 0, 16, 48).startLocation({6, 20}).startLocation({6, 40});
    PlacementWorld world(b.build());
    ASSERT_FALSE(BuildingPlacement::blocks.empty());
    for (const auto &block : BuildingPlacement::blocks)
    {
        EXPECT_LE(block->width(), 16);
        EXPECT_GE(block->x, 0);
        EXPECT_LE(block->x + block->width(), 16);
        EXPECT_LE(block->y + block->height(), 48);
    }
    expectBlocksSeparated();
}

TEST(NeighbourhoodTest, MembershipOnAnOpenMap)
{
    host::MapBuilder b(64, 64);
    b.room(0, 0, 64, 64);
    b.base({30, 30}, Side::Right, Side::Left).base({50, 6}, Side::Top, Side::Right);
    b.startLocation({30, 30}).startLocation({50, 6});
    PlacementWorld world(b.build());
    Base *main = Map::getMyMain();
    ASSERT_NE(main, nullptr);
    ASSERT_NE(BuildingPlacement::startBlock, nullptr);

    // Before the hidden base is known its neighbourhood holds every valid tile.
    EXPECT_TRUE(BuildingPlacement::isInNeighbourhood({0, 0}, Neighbourhood::HiddenBase));
    EXPECT_TRUE(BuildingPlacement::isInNeighbourhood({63, 63}, Neighbourhood::HiddenBase));
    for (Neighbourhood n : BuildingPlacement::neighbourhoods)
    {
        EXPECT_FALSE(BuildingPlacement::isInNeighbourhood(BWAPI::TilePositions::Invalid, n));
        EXPECT_FALSE(BuildingPlacement::isInNeighbourhood({-1, 5}, n));
        EXPECT_FALSE(BuildingPlacement::isInNeighbourhood({64, 5}, n));
    }

    const BuildBlock &start = *BuildingPlacement::startBlock;
    const BWAPI::TilePosition inStart = start.pylons.front().tile;
    EXPECT_TRUE(BuildingPlacement::isInNeighbourhood(inStart, Neighbourhood::MainBase));
    EXPECT_TRUE(BuildingPlacement::isInNeighbourhood(inStart, Neighbourhood::AllMyBases));
    EXPECT_TRUE(BuildingPlacement::isInNeighbourhood(main->depotTile, Neighbourhood::MainBase));
    // Row 0 is covered by no block and holds no depot.
    EXPECT_FALSE(BuildingPlacement::isInNeighbourhood({0, 0}, Neighbourhood::MainBase));

    // An owned expansion with a depot: its depot tile is one of our bases but not the main.
    Base *expansion = nullptr;
    for (Base *base : Map::bases)
        if (base != main) expansion = base;
    ASSERT_NE(expansion, nullptr);
    host::HostUnit &nexus = world.game->createBuilding(0, BWAPI::UnitTypes::Protoss_Nexus, expansion->depotTile);
    world.game->refresh();
    Map::setBaseOwner(expansion, world.self(), std::make_shared<MyUnitImpl>(world.game->unitView(0, nexus)));
    BuildingPlacement::updateNeighbourhoods();
    EXPECT_TRUE(BuildingPlacement::isInNeighbourhood(expansion->depotTile, Neighbourhood::AllMyBases));
    EXPECT_FALSE(BuildingPlacement::isInNeighbourhood(expansion->depotTile, Neighbourhood::MainBase));
    EXPECT_EQ(BuildingPlacement::builderOrigins.at(expansion->area), expansion->mineralLinePoint);
}

TEST(NeighbourhoodTest, MainPlateauAgainstTheRoomBelow)
{
    PlacementWorld world(MapTest::alchemistTwoMains().build());
    Base *main = Map::getMyMain();
    ASSERT_NE(main, nullptr);
    const PlayerBases &mine = Map::getPlayerBases(world.self());
    ASSERT_NE(mine.mainChoke, nullptr);

    const auto &mainAreas = BuildingPlacement::neighbourhoodAreas.at(Neighbourhood::MainBase);
    ASSERT_TRUE(mainAreas.contains(main->area));
    EXPECT_EQ(BuildingPlacement::builderOrigins.at(main->area), main->mineralLinePoint);
    // Sites in the main are measured to the main choke.
    EXPECT_EQ(BuildingPlacement::distanceTargets.at(main->area), mine.mainChoke->centre);

    int onPlateau = 0, inRoom = 0;
    for (const auto &block : BuildingPlacement::blocks)
    {
        const BWAPI::TilePosition tile(block->x, block->y);
        const bool plateau = block->x + block->width() <= 21 && block->y + block->height() <= 21;
        const bool room = block->x >= 27;
        if (plateau)
        {
            ++onPlateau;
            EXPECT_TRUE(BuildingPlacement::isInNeighbourhood(tile, Neighbourhood::MainBase));
            EXPECT_TRUE(BuildingPlacement::isInNeighbourhood(tile, Neighbourhood::AllMyBases));
        }
        if (room)
        {
            ++inRoom;
            EXPECT_FALSE(BuildingPlacement::isInNeighbourhood(tile, Neighbourhood::MainBase));
        }
    }
    EXPECT_GT(onPlateau, 0);
    EXPECT_GT(inRoom, 0);
}

TEST(InitializeTest, StartsEveryGameAfresh)
{
    PlacementWorld first(openMap({30, 30}));
    const size_t blockCount = BuildingPlacement::blocks.size();
    BuildingPlacement::mainUnderThreat = true;
    BuildingPlacement::update();
    EXPECT_FALSE(BuildingPlacement::dirty);

    BuildingPlacement::initialize();
    EXPECT_EQ(BuildingPlacement::blocks.size(), blockCount);
    EXPECT_TRUE(BuildingPlacement::dirty);
    EXPECT_FALSE(BuildingPlacement::mainUnderThreat);
    EXPECT_EQ(BuildingPlacement::hiddenBase, nullptr);
    EXPECT_EQ(BuildingPlacement::mainChokeCannon, BWAPI::TilePositions::Invalid);
    EXPECT_EQ(BuildingPlacement::mainChokeCannonBlock, nullptr);
    EXPECT_TRUE(BuildingPlacement::geyserLocations.empty());
}

TEST(RealMapPlacementTest, FightingSpirit)
{
    auto map = MapTest::realMap("FightingSpirit");
    if (!map) GTEST_SKIP() << "real maps not available";
    PlacementWorld world(std::move(*map));
    Base *main = Map::getMyMain();
    ASSERT_NE(main, nullptr);

    const auto &start = BuildingPlacement::startBlock;
    ASSERT_NE(start, nullptr);
    EXPECT_EQ(BuildingPlacement::blocks.front(), start);
    EXPECT_TRUE(BuildingPlacement::isInNeighbourhood(start->powerPylon, Neighbourhood::MainBase));
    ASSERT_GT(BuildingPlacement::blocks.size(), 20u);
    expectBlocksSeparated();

    // Regular blocks stand on free ground only: walkable, buildable and clear of every depot spot.
    for (const auto &block : BuildingPlacement::blocks)
    {
        if (isStartLayout(*block)) continue;
        for (int x = block->x; x < block->x + block->width(); ++x)
            for (int y = block->y; y < block->y + block->height(); ++y)
            {
                ASSERT_TRUE(Map::tileSet(Walkability::walkable, x, y)) << x << "," << y;
                ASSERT_TRUE(world.game->view(0)->isBuildable(x, y, false)) << x << "," << y;
                for (Base *base : Map::bases)
                    ASSERT_FALSE(BuildBlock::overlaps(x, y, 1, 1, base->depotTile.x - 1, base->depotTile.y - 1, 6, 5));
            }
    }

    // The lists of the main: sorted, the start block's power pylon first, every site in the main.
    BuildingPlacement::update();
    const auto &pylons = BuildingPlacement::buildLocations[0][2];
    ASSERT_FALSE(pylons.empty());
    EXPECT_EQ(pylons.front().location.tile, start->powerPylon);
    EXPECT_TRUE(std::is_sorted(pylons.begin(), pylons.end(), BuildingPlacement::compareBuildLocations));
    for (const BuildLocation &site : pylons)
        EXPECT_TRUE(BuildingPlacement::isInNeighbourhood(site.location.tile, Neighbourhood::MainBase));
    EXPECT_FALSE(pylons.front().poweredMedium.empty() && pylons.front().poweredLarge.empty());
}

// The four corner scans together reach every top-left position of the map once: a single free
// window anywhere gets exactly one block, the one template that fills it, at the window.
TEST(BlockTilingTest, CornerScansReachEveryPosition)
{
    struct Case
    {
        int window;   // tiles on a side
        int mapWidth;
        int mapHeight;
    };
    const Case cases[] = {{2, 21, 13}, {2, 20, 12}, {4, 21, 13}};
    for (const Case &c : cases)
        for (int x = 0; x + c.window <= c.mapWidth; ++x)
            for (int y = 0; y + c.window <= c.mapHeight; ++y)
            {
                SCOPED_TRACE(testing::Message() << c.window << " window at " << x << "," << y << " on " << c.mapWidth << "x"
                                                << c.mapHeight);
                BuildingPlacement::tileStateGrid = TileStateGrid(c.mapWidth, c.mapHeight);
                for (int32_t &value : BuildingPlacement::tileStateGrid.values) value = BuildingPlacement::Unusable;
                for (int i = 0; i < c.window; ++i)
                    for (int j = 0; j < c.window; ++j) BuildingPlacement::tileStateGrid.at(x + i, y + j) = 0;
                BuildingPlacement::blocks.clear();
                BuildingPlacement::placeBlocks();
                ASSERT_EQ(BuildingPlacement::blocks.size(), 1u);
                const BuildBlock &block = *BuildingPlacement::blocks.front();
                EXPECT_EQ(BWAPI::TilePosition(block.x, block.y), BWAPI::TilePosition(x, y));
                EXPECT_EQ(block.width(), c.window);
                EXPECT_EQ(block.height(), c.window);
            }
    BuildingPlacement::blocks.clear();
    BuildingPlacement::tileStateGrid = TileStateGrid{};
}
