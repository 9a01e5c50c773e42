#include "MapTestSupport.h"

#include "map/Map.h"
#include "map/overrides/Overrides.h"
#include "map/PathFinding.h"
#include "units/MyUnitImpl.h"
#include "units/UnitImpl.h"
#include "units/Units.h"
#include "shell/FrameCounter.h"

#include <climits>

#include <BWAPI/Player.h>
#include <BWEM/Map.h>
#include <gtest/gtest.h>

namespace
{
    const char *const realMaps[] = {"CircuitBreaker", "Destination", "ElectricCircuit", "EmpireoftheSun", "FightingSpirit",
                                    "HeartbreakRidge", "Icarus", "LaMancha11", "NeoMoonGlaive", "Roadrunner"};

    class RealMapTest : public testing::TestWithParam<const char *>
    {
    };
}

// Every start location gets its main base, our own main is ours from the start, and the main
// choke found for every start location (where one is found) leads out of the main's area.
TEST_P(RealMapTest, EveryStartLocationHasItsMain)
{
    auto map = MapTest::realMap(GetParam());
    if (!map) GTEST_SKIP() << "real maps not available";
    const auto starts = map->startLocations;
    MapTest::GameFixture fixture(std::move(*map));
    fixture.initializeMap();

    ASSERT_EQ(Map::startLocations.size(), starts.size());
    for (const StartLocation &s : Map::startLocations)
    {
        ASSERT_NE(s.main, nullptr);
        EXPECT_TRUE(std::find(starts.begin(), starts.end(), s.main->depotTile) != starts.end());
        EXPECT_NE(s.main->area, nullptr);
        if (s.natural)
        {
            EXPECT_NE(s.natural, s.main);
            EXPECT_NE(s.mainChoke, nullptr);
        }
    }
    Base *myMain = Map::getMyMain();
    ASSERT_NE(myMain, nullptr);
    EXPECT_EQ(myMain->owner, fixture.view().self());
    EXPECT_EQ(myMain->depotTile, fixture.view().self()->getStartLocation());
    EXPECT_TRUE(Map::getOwnedBases(fixture.view().self()).count(myMain));
    EXPECT_FALSE(Map::chokes.empty());
    EXPECT_LT(Map::minChokeWidth, INT_MAX);
    EXPECT_TRUE(Map::baseAreas.count(myMain));
}

// Frame after frame the model follows what we see: the tiles round our start are stamped, and the
// periodic ownership check keeps our main (never fully seen bases are not dropped).
TEST_P(RealMapTest, KeptCurrentEveryFrame)
{
    auto map = MapTest::realMap(GetParam());
    if (!map) GTEST_SKIP() << "real maps not available";
    MapTest::GameFixture fixture(std::move(*map));
    fixture.host().placeStartingUnits();
    fixture.initializeMap();
    // Our Nexus as the unit registry keeps it.
    for (const host::HostUnit &u : fixture.host().units())
        if (u.owner == 0 && u.type == BWAPI::UnitTypes::Protoss_Nexus)
            Units::myUnits.push_back(std::make_shared<MyUnitImpl>(fixture.host().unitView(0, u)));
    ASSERT_EQ(Units::myUnits.size(), 1u);
    for (int i = 0; i < 48; ++i) fixture.advance();
    Units::myUnits.clear();
    Base *myMain = Map::getMyMain();
    ASSERT_NE(myMain, nullptr);
    const BWAPI::TilePosition t = myMain->depotTile;
    EXPECT_EQ(Map::lastSeenFrame[size_t(Map::tileIndex(t.x + 1, t.y + 1))], currentFrame - currentFrame % 2 - (t.y + 1 < Map::height / 2 ? 0 : 1));
    EXPECT_GE(myMain->lastScouted, 0);
    EXPECT_EQ(myMain->owner, fixture.view().self());
}

INSTANTIATE_TEST_SUITE_P(Maps, RealMapTest, testing::ValuesIn(realMaps));

// On a four-player map, once three start locations have been seen the last one is the enemy's.
TEST(RealMapOwnership, EnemyMainByElimination)
{
    auto map = MapTest::realMap("FightingSpirit");
    if (!map) GTEST_SKIP() << "real maps not available";
    MapTest::GameFixture fixture(std::move(*map), 2, 0);
    fixture.initializeMap();
    ASSERT_EQ(Map::startLocations.size(), 4u);
    BWAPI::Player enemy = fixture.view().enemy();
    ASSERT_NE(enemy, nullptr);
    EXPECT_EQ(Map::getPlayerBases(enemy).main, nullptr);
    EXPECT_EQ(Map::getHiddenBase(), nullptr);

    Base *last = Map::startLocations.back().main;
    for (const StartLocation &s : Map::startLocations)
        if (s.main != last)
            for (int dx = -1; dx <= 4; ++dx)
                for (int dy = -1; dy <= 3; ++dy) fixture.host().revealTile(0, s.main->depotTile + BWAPI::TilePosition(dx, dy));
    fixture.advance();
    fixture.advance();
    EXPECT_EQ(Map::getPlayerBases(enemy).main, last);
    EXPECT_EQ(last->owner, enemy);
    EXPECT_TRUE(Map::getEnemyBases(fixture.view().self()).count(last));
    // Our expansion candidates are ranked once both mains are known.
    EXPECT_FALSE(Map::getPlayerBases(fixture.view().self()).groundExpansions.empty());
}

// An enemy building seen near an unowned start location makes that main the enemy's; losing the
// building (with the base scouted and nothing else of the enemy's there) gives the base up again.
TEST(RealMapOwnership, EnemyBuildingsClaimBases)
{
    auto map = MapTest::realMap("FightingSpirit");
    if (!map) GTEST_SKIP() << "real maps not available";
    MapTest::GameFixture fixture(std::move(*map), 2, 0);
    fixture.host().revealAll(0);
    fixture.initializeMap();
    BWAPI::Player enemy = fixture.view().enemy();
    Base *target = nullptr;
    for (const StartLocation &s : Map::startLocations)
        if (!s.main->owner) target = s.main;
    ASSERT_NE(target, nullptr);

    // A Pylon beside the depot spot.
    auto &pylon = fixture.host().createBuilding(1, BWAPI::UnitTypes::Protoss_Pylon, target->depotTile + BWAPI::TilePosition(5, 0));
    fixture.host().refresh();
    auto record = std::make_shared<UnitImpl>(fixture.host().unitView(0, pylon));
    Map::inferBaseOwner(record);
    EXPECT_EQ(target->owner, enemy);
    EXPECT_EQ(Map::getPlayerBases(enemy).main, target);
    EXPECT_EQ(Map::getPlayerBases(enemy).currentMain, target);
    EXPECT_TRUE(Map::getEnemyBases(fixture.view().self()).count(target));

    // A depot nearer the centre than none becomes the base's depot.
    auto &nexus = fixture.host().createBuilding(1, BWAPI::UnitTypes::Protoss_Nexus, target->depotTile);
    fixture.host().refresh();
    auto depot = std::make_shared<UnitImpl>(fixture.host().unitView(0, nexus));
    Map::inferBaseOwner(depot);
    EXPECT_EQ(target->depot, depot);

    // Losing the Pylon keeps the base while the Nexus stands; losing the Nexus too gives it up.
    fixture.advance();
    fixture.advance();
    ASSERT_GE(target->lastScouted, 0);
    Units::enemyUnits = {record, depot};
    Map::onBuildingLost(record);
    EXPECT_EQ(target->owner, enemy);
    Units::enemyUnits.erase(record);
    fixture.host().killUnit(nexus);
    fixture.host().refresh();
    Map::onBuildingLost(depot);
    EXPECT_EQ(target->owner, nullptr);
    EXPECT_EQ(target->depot, nullptr);
    EXPECT_FALSE(Map::getEnemyBases(fixture.view().self()).count(target));
    EXPECT_EQ(Map::getPlayerBases(enemy).main, target);   // the main is never forgotten
    EXPECT_EQ(Map::getPlayerBases(enemy).currentMain, nullptr);
    Units::enemyUnits.clear();

    // Neutral and own non-depot buildings claim nothing.
    Base *other = nullptr;
    for (Base *b : Map::bases)
        if (!b->owner && !b->isStartLocation()) other = b;
    ASSERT_NE(other, nullptr);
    auto &ownPylon = fixture.host().createBuilding(0, BWAPI::UnitTypes::Protoss_Pylon, other->depotTile + BWAPI::TilePosition(5, 0));
    fixture.host().refresh();
    Map::inferBaseOwner(std::make_shared<UnitImpl>(fixture.host().unitView(0, ownPylon)));
    EXPECT_EQ(other->owner, nullptr);
}

// Destination is recognised by its hash and gets no natural wall.
TEST(RealMapOverride, DestinationChosenByHash)
{
    auto map = MapTest::realMap("Destination");
    if (!map) GTEST_SKIP() << "real maps not available";
    MapTest::GameFixture fixture(std::move(*map));
    fixture.initializeMap();
    ASSERT_NE(dynamic_cast<Destination *>(Map::mapSpecificOverride.get()), nullptr);
    for (const StartLocation &s : Map::startLocations)
    {
        const auto wall = Map::mapSpecificOverride->getWallLayout(s.main->depotTile.x, s.main->depotTile.y);
        ASSERT_TRUE(wall.has_value());
        EXPECT_EQ(wall->forge, BWAPI::TilePositions::Invalid);
        EXPECT_EQ(wall->gateway, BWAPI::TilePositions::Invalid);
        EXPECT_EQ(wall->pylon, BWAPI::TilePositions::Invalid);
    }
    EXPECT_FALSE(Map::mapSpecificOverride->hasBackdoorNatural());
}

// Every start location gets its natural (the nearest other base with gas, nearer to this main than
// to any other), the main choke on the way there (a ramp where main and natural lie at different
// heights) and the natural's own choke out to the rest of the map.
TEST_P(RealMapTest, EveryStartLocationHasNaturalAndChokes)
{
    auto map = MapTest::realMap(GetParam());
    if (!map) GTEST_SKIP() << "real maps not available";
    MapTest::GameFixture fixture(std::move(*map));
    fixture.initializeMap();
    const auto ground = [](BWAPI::Position a, BWAPI::Position b) {
        return PathFinding::getGroundDistance(1, a.x, a.y, b.x, b.y, BWAPI::UnitTypes::Protoss_Probe);
    };
    for (const StartLocation &s : Map::startLocations)
    {
        ASSERT_NE(s.natural, nullptr) << s.main->depotTile;
        EXPECT_FALSE(s.natural->isStartLocation()) << s.main->depotTile;
        EXPECT_GT(s.natural->gasLeft, 0);
        EXPECT_FALSE(s.natural->minerals.empty());
        const int toNatural = ground(s.main->centre, s.natural->centre);
        ASSERT_GT(toNatural, 0) << s.main->depotTile;
        for (const StartLocation &other : Map::startLocations)
        {
            if (other.main != s.main) { EXPECT_LT(toNatural, ground(other.main->centre, s.natural->centre)) << s.main->depotTile; }
        }

        ASSERT_NE(s.mainChoke, nullptr) << s.main->depotTile;
        const auto path = PathFinding::getChokePath(1, s.main->centre.x, s.main->centre.y, s.natural->centre.x,
                                                    s.natural->centre.y, BWAPI::UnitTypes::Protoss_Dragoon);
        EXPECT_NE(std::find(path.begin(), path.end(), s.mainChoke->chokePoint), path.end()) << s.main->depotTile;
        const BWAPI::Game &game = fixture.view();
        if (game.getGroundHeight(s.main->depotTile.x, s.main->depotTile.y) !=
            game.getGroundHeight(s.natural->depotTile.x, s.natural->depotTile.y))
        {
            EXPECT_TRUE(s.mainChoke->ramp) << s.main->depotTile;
        }

        ASSERT_NE(s.naturalChoke, nullptr) << s.main->depotTile;
        EXPECT_NE(s.naturalChoke, s.mainChoke);
        const auto areas = s.naturalChoke->chokePoint->GetAreas();
        EXPECT_TRUE(areas.first == s.natural->area || areas.second == s.natural->area) << s.main->depotTile;
    }
}

// The maps whose mains sit on a plateau above their naturals leave them by a ramp.
TEST(RealMapChokes, PlateauMainsLeaveByARamp)
{
    for (const char *name : {"CircuitBreaker", "Destination", "FightingSpirit", "Icarus", "LaMancha11", "NeoMoonGlaive", "Roadrunner"})
    {
        auto map = MapTest::realMap(name);
        if (!map) GTEST_SKIP() << "real maps not available";
        MapTest::GameFixture fixture(std::move(*map));
        fixture.initializeMap();
        for (const StartLocation &s : Map::startLocations)
        {
            ASSERT_NE(s.mainChoke, nullptr) << name;
            EXPECT_TRUE(s.mainChoke->ramp) << name << " " << s.main->depotTile;
            EXPECT_LT(s.mainChoke->width, 128) << name;
        }
    }
}
