#include "MapTestSupport.h"

#include "map/Base.h"
#include "map/Choke.h"
#include "map/Map.h"
#include "map/PlayerBases.h"
#include "map/RegistryView.h"
#include "map/overrides/Overrides.h"
#include "placement/BuildingPlacement.h"
#include "shell/FrameCounter.h"
#include "strategy/Opponent.h"
#include "units/UnitImpl.h"
#include "units/Units.h"

#include <BWAPI/Player.h>
#include <gtest/gtest.h>

#include <climits>

namespace
{
    host::MapData oneRoom(BWAPI::TilePosition mineral = {10, 10})
    {
        host::MapBuilder b(40, 30);
        b.room(0, 0, 40, 30).mineral(mineral).mineral({0, 0}).startLocation({30, 20});
        return b.build();
    }
}

// A map of one open area has no chokes at all.
TEST(MapModel, OneAreaMap)
{
    MapTest::GameFixture fixture(oneRoom(), 1);
    fixture.initializeMap();
    EXPECT_TRUE(Map::chokes.empty());
    EXPECT_EQ(Map::minChokeWidth, INT_MAX);
    EXPECT_EQ(Map::chokeNear(100, 100), nullptr);

    // Mineral ring of the field at (10, 10), and of the one at (0, 0) what lies on the map.
    std::vector<BWAPI::TilePosition> marked;
    for (int y = 0; y < Map::height; ++y)
        for (int x = 0; x < Map::width; ++x)
            if (Map::tileSet(Map::mineralBorderTiles, x, y)) marked.push_back({x, y});
    const std::vector<BWAPI::TilePosition> expected = {{0, 1}, {1, 1}, {2, 0}, {2, 1}, {9, 9}, {9, 10}, {9, 11}, {10, 9},
                                                       {10, 11}, {11, 9}, {11, 11}, {12, 9}, {12, 10}, {12, 11}};
    std::sort(marked.begin(), marked.end());
    EXPECT_EQ(marked, expected);

    // Points off the map have no base and read no grid.
    EXPECT_EQ(Map::baseNear(-8, 100), nullptr);
    EXPECT_EQ(Map::baseNear(32000, 32000), nullptr);
    EXPECT_FALSE(Map::tileSet(Map::unreachableTiles, 1000, 1000));
}

// Rows of the upper half are stamped on even frames, the lower half on odd ones.
TEST(MapModel, LastSeenStampsAlternateHalves)
{
    MapTest::GameFixture fixture(oneRoom(), 1);
    fixture.initializeMap();
    fixture.host().unrevealAll(0);
    const int upper = Map::tileIndex(5, 2), lower = Map::tileIndex(5, 25);
    fixture.advance();   // frame 1
    fixture.advance();   // frame 2
    fixture.advance();   // frame 3
    fixture.advance();   // frame 4
    const int upperBefore = Map::lastSeenFrame[size_t(upper)], lowerBefore = Map::lastSeenFrame[size_t(lower)];
    fixture.host().revealTile(0, {5, 2});
    fixture.host().revealTile(0, {5, 25});
    fixture.advance();   // frame 5, odd: lower half
    EXPECT_EQ(Map::lastSeenFrame[size_t(lower)], 5);
    EXPECT_EQ(Map::lastSeenFrame[size_t(upper)], upperBefore);
    fixture.advance();   // frame 6, even: upper half
    EXPECT_EQ(Map::lastSeenFrame[size_t(upper)], 6);
    EXPECT_EQ(Map::lastSeenFrame[size_t(lower)], 5);
    (void)lowerBefore;
}

// On a two-start Alchemist map the closing update at frame 0 finds the enemy main by elimination;
// the main-choke change that follows must not reach building placement before it has started.
TEST(MapModel, EnemyMainFoundAtStartDoesNotReachPlacement)
{
    MapTest::GameFixture fixture(MapTest::alchemistTwoMains().build(), 2, 0);
    fixture.host().revealAll(0);
    BuildingPlacement::dirty = false;
    fixture.initializeMap();
    ASSERT_NE(dynamic_cast<Alchemist *>(Map::mapSpecificOverride.get()), nullptr);
    ASSERT_EQ(Map::startLocations.size(), 2u);
    EXPECT_NE(Map::getPlayerBases(fixture.view().enemy()).main, nullptr);
    // The override re-derived our main choke along the path between the mains...
    ASSERT_NE(Map::getPlayerBases(fixture.view().self()).mainChoke, nullptr);
    EXPECT_TRUE(Map::getPlayerBases(fixture.view().self()).mainChoke->ramp);
    // ...without calling into building placement, which starts after the map model.
    EXPECT_FALSE(BuildingPlacement::dirty);
    // Later changes of our main choke do reach building placement.
    Map::setMyMainChoke(Map::getPlayerBases(fixture.view().self()).mainChoke);
    EXPECT_TRUE(BuildingPlacement::dirty);
}

// A host may report any amount for a field: a base's resources left saturate instead of overflowing.
TEST(MapModel, AbsurdResourceAmountsSaturateTheBaseSums)
{
    host::MapBuilder b(40, 30);
    b.room(0, 0, 40, 30).startLocation({20, 12}).base({20, 12}, host::MapBuilder::Side::Left, host::MapBuilder::Side::Top, 8, INT_MAX, INT_MAX);
    MapTest::GameFixture fixture(b.build(), 1);
    fixture.initializeMap();
    const auto start = std::find_if(Map::bases.begin(), Map::bases.end(), [](const Base *base) { return base->depotTile == BWAPI::TilePosition(20, 12); });
    ASSERT_NE(start, Map::bases.end());
    EXPECT_EQ((*start)->minerals.size(), 8u);
    EXPECT_EQ((*start)->mineralsLeft, INT_MAX);
    EXPECT_EQ((*start)->gasLeft, INT_MAX);
}

// Creep counts only in the four corner blocks round the depot spot, and only from an enemy that is
// Zerg or whose race is not known yet.
TEST(MapModel, EnemyCreepIsLookedForOnlyInTheDepotSpotsCornerBlocks)
{
    host::MapBuilder b(40, 30);
    b.room(0, 0, 40, 30).startLocation({20, 12}).startLocation({5, 25});
    b.base({20, 12}, host::MapBuilder::Side::Left, host::MapBuilder::Side::Top);
    MapTest::GameFixture fixture(b.build(), 2);
    fixture.initializeMap();
    const auto found = std::find_if(Map::bases.begin(), Map::bases.end(), [](const Base *base) { return base->depotTile == BWAPI::TilePosition(20, 12); });
    ASSERT_NE(found, Map::bases.end());
    const Base &base = **found;

    struct Case
    {
        const char *where;
        int dx, dy;
        bool counts;
    };
    const Case cases[] = {
        {"top-left corner block, next to the depot", -1, -1, true},
        {"top-left corner block, far corner", -8, -5, true},
        {"bottom-right corner block, far corner", 11, 7, true},
        {"top-right corner block", 4, -1, true},
        {"bottom-left corner block", -1, 2, true},
        {"straight above the depot", 0, -1, false},
        {"straight below the depot", 2, 4, false},
        {"beside the depot, left", -1, 0, false},
        {"beside the depot, right", 4, 1, false},
        {"past the left end of the blocks", -9, -1, false},
        {"past the bottom end of the blocks", 11, 8, false},
    };
    const bool raceUnknownBefore = Opponent::enemyRaceUnknown;
    for (const Case &c : cases)
    {
        const BWAPI::TilePosition tile(base.depotTile.x + c.dx, base.depotTile.y + c.dy);
        fixture.host().setCreep(tile, true);
        Opponent::enemyRaceUnknown = true;
        EXPECT_EQ(base.hasEnemyCreep(), c.counts) << c.where;
        // The fixture's enemy plays Terran: once its race is known its creep never counts.
        Opponent::enemyRaceUnknown = false;
        EXPECT_FALSE(base.hasEnemyCreep()) << c.where;
        fixture.host().setCreep(tile, false);
    }
    Opponent::enemyRaceUnknown = raceUnknownBefore;
}

// A choke is near a point closer than 161 pixels; a base only from its own terrain area and closer
// than 500 pixels, so the room beyond the ramp has none even right next to the base.
TEST(MapModel, ChokeAndBaseNearAPoint)
{
    host::MapBuilder b(64, 40);
    b.room(1, 1, 20, 20, host::GroundLevel::High).ramp(21, 8, 6, 3, host::GroundLevel::Low, host::GroundLevel::High,
                                                        host::MapBuilder::Side::Left);
    b.room(27, 1, 36, 38);
    b.base({14, 8}, host::MapBuilder::Side::Left, host::MapBuilder::Side::Top).startLocation({14, 8});
    MapTest::GameFixture fixture(b.build(), 1);
    fixture.initializeMap();
    ASSERT_EQ(Map::chokes.size(), 1u);
    const Choke *choke = Map::chokes.begin()->second;
    const BWAPI::Position c = choke->centre;
    struct ChokeCase
    {
        int dx, dy;
        bool near;
    };
    for (const ChokeCase k : {ChokeCase{160, 0, true}, ChokeCase{0, -160, true}, ChokeCase{100, 100, true}, ChokeCase{161, 0, false},
                              ChokeCase{0, 161, false}, ChokeCase{-124, -124, false}})
        EXPECT_EQ(Map::chokeNear(c.x + k.dx, c.y + k.dy), k.near ? choke : nullptr) << k.dx << ", " << k.dy;

    const auto found = std::find_if(Map::bases.begin(), Map::bases.end(), [](const Base *base) { return base->depotTile == BWAPI::TilePosition(14, 8); });
    ASSERT_NE(found, Map::bases.end());
    const Base *base = *found;
    const BWAPI::Position low(28 * 32, base->centre.y);   // in the low room, within 500 pixels of the base
    ASSERT_LT(low.getApproxDistance(base->centre), 500);
    EXPECT_EQ(Map::baseNear(low.x, low.y), nullptr);
    EXPECT_EQ(Map::baseNear(base->centre.x + 150, base->centre.y), base);
    EXPECT_EQ(Map::baseNear(base->centre.x, base->centre.y), base);
}

// Which base an enemy building claims: near our natural only from the depot spot itself; elsewhere
// the base it stands near, and while the enemy's main is unknown the start location it is close to.
TEST(MapModel, EnemyBuildingsClaimOurNaturalOnlyFromItsDepotSpot)
{
    using Side = host::MapBuilder::Side;
    host::MapBuilder b(96, 64);
    b.room(0, 0, 96, 64);
    b.base({6, 6}, Side::Left, Side::Top).startLocation({6, 6});
    b.base({22, 8}, Side::Right, Side::Top);
    b.base({84, 6}, Side::Right, Side::Top).startLocation({84, 6});
    b.base({84, 54}, Side::Right, Side::Bottom).startLocation({84, 54});
    MapTest::GameFixture fixture(b.build(), 2, 0);
    fixture.initializeMap();
    fixture.host().revealAll(0);   // after the start-up, which would find the enemy main by elimination
    const BWAPI::Player enemy = fixture.view().enemy();
    Base *natural = Map::getPlayerBases(fixture.view().self()).natural;
    ASSERT_NE(natural, nullptr);
    ASSERT_EQ(natural->depotTile, BWAPI::TilePosition(22, 8));
    ASSERT_EQ(Map::getPlayerBases(enemy).main, nullptr);

    const auto enemyBuilding = [&](BWAPI::UnitType type, BWAPI::TilePosition tile) {
        host::HostUnit &u = fixture.host().createBuilding(1, type, tile);
        fixture.host().refresh();
        return std::make_shared<UnitImpl>(fixture.host().unitView(0, u));
    };

    // A Pylon and a cannon beside the natural's depot spot claim nothing, not even a start location.
    Map::inferBaseOwner(enemyBuilding(BWAPI::UnitTypes::Protoss_Pylon, natural->depotTile + BWAPI::TilePosition(5, 0)));
    Map::inferBaseOwner(enemyBuilding(BWAPI::UnitTypes::Protoss_Photon_Cannon, natural->depotTile + BWAPI::TilePosition(0, 4)));
    EXPECT_EQ(natural->owner, nullptr);
    EXPECT_EQ(Map::getPlayerBases(enemy).main, nullptr);

    // A Pylon on the depot spot takes the natural.
    Map::inferBaseOwner(enemyBuilding(BWAPI::UnitTypes::Protoss_Pylon, natural->depotTile + BWAPI::TilePosition(1, 1)));
    EXPECT_EQ(natural->owner, enemy);
    EXPECT_EQ(Map::getPlayerBases(enemy).main, nullptr) << "the natural is far from both free start locations";

    // A building within 1500 pixels of a free start location makes it the enemy's main.
    const auto north = std::find_if(Map::startLocations.begin(), Map::startLocations.end(),
                                    [](const StartLocation &s) { return s.main->depotTile == BWAPI::TilePosition(84, 6); });
    ASSERT_NE(north, Map::startLocations.end());
    Map::inferBaseOwner(enemyBuilding(BWAPI::UnitTypes::Protoss_Pylon, {60, 12}));   // about 1560 from the south main
    EXPECT_EQ(Map::getPlayerBases(enemy).main, north->main);
    EXPECT_EQ(north->main->owner, enemy);
}

// The periodic owner check: an enemy base whose buildings we no longer see keeps its owner, since
// their records stand for them until their places are seen empty; it loses the owner with its last
// building.
TEST(MapModel, AnEnemyBaseOutOfSightKeepsItsOwnerUntilItsLastBuildingIsLost)
{
    using Side = host::MapBuilder::Side;
    host::MapBuilder b(96, 64);
    b.room(0, 0, 96, 64);
    b.base({6, 6}, Side::Left, Side::Top).startLocation({6, 6});
    b.base({84, 54}, Side::Right, Side::Bottom).startLocation({84, 54});
    MapTest::GameFixture fixture(b.build(), 2, 0);
    fixture.initializeMap();
    const BWAPI::Player enemy = fixture.view().enemy();
    Base *enemyBase = Map::baseNear(84 * 32 + 64, 54 * 32 + 48);
    ASSERT_NE(enemyBase, nullptr);

    fixture.host().revealAll(0);
    const auto enemyBuilding = [&](BWAPI::UnitType type, BWAPI::TilePosition tile) {
        host::HostUnit &u = fixture.host().createBuilding(1, type, tile);
        fixture.host().refresh();
        auto record = std::make_shared<UnitImpl>(fixture.host().unitView(0, u));
        Units::enemyUnits.insert(record);
        return record;
    };
    const auto nexus = enemyBuilding(BWAPI::UnitTypes::Protoss_Nexus, enemyBase->depotTile);
    const auto gateway = enemyBuilding(BWAPI::UnitTypes::Protoss_Gateway, enemyBase->depotTile + BWAPI::TilePosition(-5, 0));
    Map::inferBaseOwner(nexus);
    ASSERT_EQ(enemyBase->owner, enemy);
    enemyBase->lastScouted = 10;

    fixture.host().unrevealAll(0);
    fixture.host().refresh();
    ASSERT_FALSE(RegistryView::gameUnit(*nexus)->exists()) << "the enemy base is out of our sight";
    Map::checkBaseOwner(enemyBase, nullptr);
    EXPECT_EQ(enemyBase->owner, enemy);
    EXPECT_EQ(Map::getPlayerBases(enemy).currentMain, enemyBase);

    // One of two buildings lost: the other holds the base. Its place seen empty (a Terran building
    // that flew off keeps its record): the base is free.
    Units::enemyUnits.erase(nexus);
    Map::checkBaseOwner(enemyBase, nexus);
    EXPECT_EQ(enemyBase->owner, enemy);
    gateway->presentAtPosition = false;
    Map::checkBaseOwner(enemyBase, nullptr);
    EXPECT_EQ(enemyBase->owner, nullptr);
    EXPECT_EQ(Map::getPlayerBases(enemy).currentMain, nullptr);
    Units::enemyUnits.clear();
}
