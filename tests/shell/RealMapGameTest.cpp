// The module played in-process against a rushing opponent on every real map: the world model is
// built at start and follows the game frame after frame.
#include "ShellTestSupport.h"

#include "host/Dynamics.h"
#include "host/HostGame.h"
#include "host/MapLoader.h"
#include "host/Opponents.h"
#include "map/Map.h"
#include "map/Walkability.h"
#include "shell/KestrimbardAIModule.h"
#include "units/Units.h"

#include <BWAPI/Game.h>
#include <BWAPI/Player.h>
#include <BWAPI/Unit.h>

#include <gtest/gtest.h>

#include <filesystem>

namespace
{
    const char *const realMaps[] = {"CircuitBreaker", "Destination", "ElectricCircuit", "EmpireoftheSun", "FightingSpirit",
                                    "HeartbreakRidge", "Icarus", "LaMancha11", "NeoMoonGlaive", "Roadrunner"};

    class RealMapGame : public testing::TestWithParam<const char *>
    {
    protected:
        void SetUp() override { ShellTest::resetShellState(); }
        void TearDown() override
        {
            // The game is a local of the test body and is already destroyed here, so the global
            // would otherwise dangle into the next test.
            BWAPI::BroodwarPtr = nullptr;
            ShellTest::resetShellState();
        }
    };

    // Long enough for the rush to reach us on the largest map.
    constexpr int frameLimit = 7000;
}

TEST_P(RealMapGame, WorldModelFollowsTheGame)
{
    const std::filesystem::path folder = std::filesystem::path(KESTRIMBARD_SHARED_MAPS) / GetParam();
    if (!std::filesystem::exists(folder)) GTEST_SKIP() << "real maps not available";
    // Declared before the game and the module, so it is destroyed after both and relative paths
    // resolve inside the temporary directory for as long as they live.
    ShellTest::TempWorkDir dir;
    host::HostGame game(host::loadMapFolder(folder),
                        {{"Kestrimbard", BWAPI::Races::Protoss, 0}, {"Rusher", BWAPI::Races::Zerg, 1}}, 11);
    game.placeStartingUnits();
    host::installDynamics(game);
    game.refresh();
    auto opponent = host::makeOpponent("zerg-rush", *game.view(1));

    // The global carries our side's view only. The opponent was handed view 1 directly, which lets
    // both players run in one process.
    BWAPI::BroodwarPtr = game.view(0);
    KestrimbardAIModule module;
    module.onStart();
    opponent->onStart();
    ASSERT_EQ(Map::startLocations.size(), game.map().startLocations.size());
    for (const StartLocation &s : Map::startLocations) EXPECT_NE(s.natural, nullptr) << s.main->depotTile;

    const BWAPI::Player self = game.view(0)->self();
    const BWAPI::Player enemy = game.view(0)->enemy();
    // Read from the opponent's own view, so the expected tile does not depend on what our side has
    // scouted.
    const BWAPI::TilePosition enemyStart = game.view(1)->self()->getStartLocation();
    int enemySeenAt = -1;
    // Ends at game over, at the frame limit, or 100 frames after the first sighting: an enemy
    // recorded at frame 4000 stops the loop at 4100, leaving time to check the world model during
    // contact.
    while (!game.isOver() && game.frame() < frameLimit && (enemySeenAt < 0 || game.frame() < enemySeenAt + 100))
    {
        module.onFrame();
        opponent->onFrame();
        game.advanceFrame();
        if (enemySeenAt < 0 && !Units::enemyUnits.empty()) enemySeenAt = game.frame();
        // The enemy main is only ever the true one.
        if (const Base *main = Map::getPlayerBases(enemy).main) { ASSERT_EQ(main->depotTile, enemyStart) << game.frame(); }
    }

    Base *myMain = Map::getMyMain();
    ASSERT_NE(myMain, nullptr);
    EXPECT_EQ(myMain->owner, self);
    const BWAPI::TilePosition t = myMain->depotTile;
    // One tile in from the depot's top left corner lies under the Nexus: depot tile (10, 20)
    // checks (11, 21). The game has advanced since the module's last pass, so the last seen frame
    // may lag slightly behind.
    EXPECT_GE(Map::lastSeenFrame[size_t(Map::tileIndex(t.x + 1, t.y + 1))], game.frame() - 3);
    EXPECT_FALSE(Walkability::isWalkable(t.x + 1, t.y + 1)) << "our Nexus stands there";
    // With two start locations, the one that is not ours must be the enemy's. With more, the enemy
    // main may still be unknown, so nothing is asserted.
    if (Map::startLocations.size() == 2) { EXPECT_NE(Map::getPlayerBases(enemy).main, nullptr) << "by elimination"; }
    EXPECT_GE(enemySeenAt, 0) << "the rush reached us within " << frameLimit << " frames";
    // Every enemy unit we see, as of the module's own last frame, has its record.
    module.onFrame();
    for (const BWAPI::Unit u : game.view(0)->enemy()->getUnits()) EXPECT_TRUE(Units::unitIdToEnemyUnit.count(u->getID())) << u->getType();
    module.onEnd(false);
}

// No name generator is given, so cases are numbered by array position: suffix /0 is
// CircuitBreaker.
INSTANTIATE_TEST_SUITE_P(Maps, RealMapGame, testing::ValuesIn(realMaps));
