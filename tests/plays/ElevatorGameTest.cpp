// The elevator on real maps: where its route search finds a way over the enemy main's cliff, a
// Shuttle carries Dragoons from below the cliff into the enemy main.
#include "PlayGame.h"

#include "combat/AttackBaseSquad.h"
#include "host/MapLoader.h"
#include "map/Base.h"
#include "map/Map.h"
#include "map/PathFinding.h"
#include "map/PlayerBases.h"
#include "plays/Elevator.h"
#include "strategy/Opponent.h"

#include <BWAPI/Player.h>
#include <BWEM/Map.h>

#include <gtest/gtest.h>

#include <filesystem>

using namespace BWAPI;

namespace
{
    std::filesystem::path realMap(const char *name) { return std::filesystem::path(KESTRIMBARD_SHARED_MAPS) / name; }

    // Pixels become walk tiles of 8 by 8 before the lookup: pixel (100, 50) is walk tile (12, 6).
    const BWEM::Area *areaAt(Position p) { return BWEM::Map::Instance().GetArea(WalkPosition(p.x / 8, p.y / 8)); }

    // True if the point's area is one of those listed for the base. A base without an entry gives
    // false instead of being added to the map.
    bool inMainOf(Base *main, Position p)
    {
        const auto areas = Map::baseAreas.find(main);
        return areas != Map::baseAreas.end() && areas->second.count(areaAt(p));
    }

    class ElevatorGame : public testing::TestWithParam<const char *>
    {
    };
}

TEST_P(ElevatorGame, ShuttleCarriesDragoonsUpIntoTheEnemyMain)
{
    const auto folder = realMap(GetParam());
    // The maps lie outside the test's own data, so a machine without them skips the test instead
    // of failing it.
    if (!std::filesystem::exists(folder)) GTEST_SKIP() << "real maps not available";
    PlayGame g(host::loadMapFolder(folder), "terran-expand", Races::Terran);
    g.run(2);
    Base *enemyMain = Map::getPlayerBases(BroodwarPtr->enemy()).main;
    ASSERT_NE(enemyMain, nullptr) << "two start locations: the other one is the enemy's";

    const auto elevator = std::make_shared<Elevator>(false, UnitTypes::Protoss_Dragoon);
    g.addPlay(elevator);
    // One frame is enough for the play to search its route. If it is complete after that, it found
    // none, and the squad checked below would not exist.
    g.run(1);
    if (elevator->status.complete) GTEST_SKIP() << "no elevator route at the enemy main of " << GetParam();
    ASSERT_NE(elevator->squad, nullptr);
    EXPECT_EQ(elevator->squad->label, "Elevator:Attack base @ (" + std::to_string(enemyMain->depotTile.x) + "," +
                                          std::to_string(enemyMain->depotTile.y) + ")");
    EXPECT_TRUE(elevator->squad->alwaysAttack);
    const Position pickup = elevator->pickupPosition, drop = elevator->dropPosition;
    EXPECT_TRUE(inMainOf(enemyMain, drop));
    EXPECT_FALSE(inMainOf(enemyMain, pickup));
    // Over the cliff: flying there is far shorter than walking round through the main's entrance.
    const int walk = PathFinding::getGroundDistance(pickup.x, pickup.y, drop.x, drop.y, UnitTypes::Protoss_Dragoon);
    const int fly = pickup.getApproxDistance(drop);
    EXPECT_TRUE(walk == -1 || walk > 4 * fly) << walk << " by ground, " << fly << " by air";

    // The Shuttle is handed over directly; the play asks the director for the Dragoons itself.
    const auto shuttle = g.spawn(UnitTypes::Protoss_Shuttle, pickup);
    ASSERT_NE(shuttle, nullptr);
    PlayGame::give(elevator, shuttle);
    // The Dragoons are created in the host without being given to the play. That unitCount reaches
    // 4 two frames later shows that its own request was filled.
    for (int i = 0; i < 4; ++i) g.game.createUnit(0, UnitTypes::Protoss_Dragoon, pickup);
    g.run(2);
    EXPECT_EQ(elevator->unitCount, 4);

    const int frames = g.runUntil([&] { return elevator->handedOver == 4; }, 4000);
    // A result of 0 or less is taken as the condition not having come true within 4000 frames. The
    // message then shows at which stage the units are stuck.
    ASSERT_GT(frames, 0) << "waiting " << elevator->waitingUnits.size() << ", loaded " << elevator->loadedUnits.size()
                         << ", dropped " << elevator->droppedUnits.size() << ", handed " << elevator->handedOver;
    for (const auto &unit : elevator->squad->getUnits())
    {
        EXPECT_EQ(unit->type, UnitTypes::Protoss_Dragoon);
        EXPECT_TRUE(inMainOf(enemyMain, unit->position)) << unit->position;
    }
    // The count must be in the game record, and its key must also be marked as written.
    EXPECT_EQ(Opponent::gameRecord.value("elevatoredUnits", 0), 4);
    EXPECT_TRUE(Opponent::writtenKeys.count("elevatoredUnits"));
}

// The whole test runs once for each map name, and each run can be skipped on its own.
INSTANTIATE_TEST_SUITE_P(TwoPlayerMaps, ElevatorGame, testing::Values("Destination", "HeartbreakRidge"));
