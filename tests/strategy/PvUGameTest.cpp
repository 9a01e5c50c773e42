// Whole games of the engine for an unknown race against the passive opponent on real maps: the
// opening it chose is built, the worker scout finds the enemy main, the bases stay saturated,
// Zealots keep coming, and the history records the opening with "RandomUnknown".
#include "../shell/ShellTestSupport.h"

#include "economy/Workers.h"
#include "host/Dynamics.h"
#include "host/HostGame.h"
#include "host/MapLoader.h"
#include "host/Opponents.h"
#include "map/Base.h"
#include "map/Map.h"
#include "map/PlayerBases.h"
#include "placement/BuildingPlacement.h"
#include "plays/Director.h"
#include "plays/ForgeFastExpand.h"
#include "shell/KestrimbardAIModule.h"
#include "strategy/Opponent.h"
#include "strategy/PvU.h"
#include "units/MyUnitImpl.h"
#include "units/Units.h"

#include <BWAPI/Game.h>
#include <BWAPI/Player.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

using namespace BWAPI;

namespace
{
    // Plays one game per map and seed, then judges how it ended. The fixture swaps the engine
    // factory before the module starts, and the test body then lets the module act, the opponent
    // act and the host advance, in that order, frame by frame. The scout's success and the Zealot
    // count at frame 8000 are sampled inside the loop, while bases, buildings and the record are
    // read after it. The module is told of the end last, so that the history on disk can be
    // compared with the record in memory.
    struct GameCase
    {
        const char *map;
        Race enemyRace;
        std::uint32_t seed;
    };

    class PvUGame : public testing::TestWithParam<GameCase>
    {
    protected:
        // The engine for an unknown race alone: no matchup engine takes over when the race shows.
        void SetUp() override
        {
            ShellTest::resetShellState();
            // The factory is static and outlives the test, so it is kept here before the next line
            // replaces it, and TearDown puts it back.
            saved = Director::createEngineForRace;
            Director::createEngineForRace = [](Race) { return std::unique_ptr<StrategyEngine>(std::make_unique<PvU>()); };
        }
        void TearDown() override
        {
            Director::createEngineForRace = saved;
            // The host game is a local of the test body and already destroyed at this point, so
            // the global must not go on pointing at its view.
            BroodwarPtr = nullptr;
            ShellTest::resetShellState();
        }

        std::function<std::unique_ptr<StrategyEngine>(Race)> saved;
    };

    // Has to lie above 8000, or the loop would end before the Zealot count is sampled and the
    // check on it would fail.
    constexpr int frameLimit = 12000;

    // An invalid tile counts as no building; the short circuit keeps its coordinates out of the
    // lookup.
    bool myBuildingOn(TilePosition tile) { return tile.isValid() && Units::myBuildingAt(tile.x, tile.y); }

    // What the module has, for the messages of failed checks.
    std::string describe()
    {
        std::ostringstream out;
        out << "frame " << BroodwarPtr->getFrameCount() << ", scout " << Director::workerScoutStatusName() << ", plays";
        for (const auto &play : Director::plays) out << " " << play->label;
        // The cast gives null when the main army play is of another class, and the state is then
        // left out of the message.
        if (const auto *ffe = dynamic_cast<ForgeFastExpand *>(Director::getMainArmyPlay(Director::plays)))
            out << " (state " << ffe->state << ")";
        std::map<std::string, int> counts;
        for (const auto &unit : Units::myUnits) ++counts[unit->type.getName()];
        out << ", units";
        for (const auto &[name, n] : counts) out << " " << name << "=" << n;
        return out.str();
    }
}

TEST_P(PvUGame, TheOpeningIsBuiltTheScoutFindsTheEnemyAndZealotsKeepComing)
{
    const GameCase game = GetParam();
    const std::filesystem::path folder = std::filesystem::path(KESTRIMBARD_SHARED_MAPS) / game.map;
    if (!std::filesystem::exists(folder)) GTEST_SKIP() << "real maps not available";
    // Set up before the module starts, because the history file is looked for below this folder at
    // the end.
    ShellTest::TempWorkDir dir;
    host::HostGame host(host::loadMapFolder(folder), {{"Kestrimbard", Races::Protoss, 0}, {"Passive", game.enemyRace, 1}},
                        game.seed);
    host.placeStartingUnits();
    host::installDynamics(host);
    host.refresh();
    auto opponent = host::makeOpponent("passive", *host.view(1));

    // The module works through this global, so it is set before the module is created and started.
    BroodwarPtr = host.view(0);
    KestrimbardAIModule module;
    module.onStart();
    opponent->onStart();
    ASSERT_NE(dynamic_cast<PvU *>(Director::strategyEngine()), nullptr);
    // The engine picks its opening in onStart. The test follows that choice instead of demanding
    // one, and checks the buildings that belong to it.
    const bool forgeExpand = dynamic_cast<PvU *>(Director::strategyEngine())->ourStrategy == PvU::ForgeFastExpand;
    const std::string opening = forgeExpand ? "ForgeFastExpand" : "TwoGateZealots";
    const WallLayout wall = BuildingPlacement::getWall();

    const Player enemy = host.view(0)->enemy();
    // Taken from the enemy's own view, so it is the true location to hold the module's finding
    // against.
    const TilePosition enemyStart = host.view(1)->self()->getStartLocation();
    bool enemyMainScouted = false;
    int zealotsAt8000 = -1;
    while (!host.isOver() && host.frame() < frameLimit)
    {
        module.onFrame();
        opponent->onFrame();
        host.advanceFrame();
        // Latched, because the status may have moved on by the last frame.
        if (Director::workerScoutStatus == Director::WorkerScoutStatus::EnemyBaseScouted) enemyMainScouted = true;
        // Stays -1 if the game ends before this frame, which the check for more than 0 below then
        // reports as a failure.
        if (host.frame() == 8000) zealotsAt8000 = Units::countAll(UnitTypes::Protoss_Zealot);
    }

    // The engine for an unknown race plays the whole game, also once the enemy's race has shown.
    EXPECT_NE(dynamic_cast<PvU *>(Director::strategyEngine()), nullptr);
    const Base *enemyMain = Map::getPlayerBases(enemy).main;
    ASSERT_NE(enemyMain, nullptr) << describe();
    EXPECT_EQ(enemyMain->depotTile, enemyStart);
    EXPECT_TRUE(enemyMainScouted) << describe();

    if (forgeExpand)
    {
        EXPECT_TRUE(myBuildingOn(wall.pylon) && myBuildingOn(wall.forge) && myBuildingOn(wall.gateway)) << describe();
        const Base *natural = Map::getPlayerBases(BroodwarPtr->self()).natural;
        ASSERT_NE(natural, nullptr);
        EXPECT_EQ(natural->owner, BroodwarPtr->self()) << describe();
        int wallCannons = 0;
        for (const TilePosition tile : wall.cannons) wallCannons += myBuildingOn(tile) ? 1 : 0;
        // Two cannons are enough, but a wall with fewer cannon tiles needs only those: one tile
        // asks for 1, none asks for 0.
        EXPECT_GE(wallCannons, std::min<int>(2, int(wall.cannons.size()))) << describe();
    }
    else
        EXPECT_GE(Units::countCompleted(UnitTypes::Protoss_Gateway), 2) << describe();

    // Saturated: every base of ours with a finished depot lacks at most a worker or two.
    for (Base *base : Map::getPlayerBases(BroodwarPtr->self()).ownedBases)
        if (base->depot && base->depot->completed && base->depot->gameUnit)
        {
            // Bases without a finished depot are passed over, so a Nexus still warping in cannot
            // fail the check.
            EXPECT_LE(Workers::availableMineralAssignments(base, 2), 2) << base->depotTile << " " << describe();
        }

    EXPECT_GT(zealotsAt8000, 0) << describe();
    // Strictly more than at frame 8000: with 4 counted then, at least 5 are needed now.
    EXPECT_GT(Units::countAll(UnitTypes::Protoss_Zealot), zealotsAt8000) << describe();

    const auto &record = Opponent::gameRecord;
    // The whole array is compared, so a second entry would fail as well as a wrong name.
    EXPECT_EQ(record["myStrategy"], nlohmann::json::parse("[[0,\"" + opening + "\"]]"));
    EXPECT_EQ(record["enemyStrategy"], nlohmann::json::parse(R"([[0,"RandomUnknown"]])"));
    // Comes before the file is opened, since the stored line is compared with the record of the
    // finished game.
    module.onEnd(false);
    std::ifstream history(dir.path() / ("bwapi-data/write/" + Opponent::historyFileBase() + ".json"));
    std::string line;
    // An assertion, because parsing an empty line below would throw.
    ASSERT_TRUE(std::getline(history, line));
    const auto stored = nlohmann::json::parse(line);
    EXPECT_EQ(stored["myStrategy"], record["myStrategy"]);
    EXPECT_EQ(stored["enemyStrategy"], record["enemyStrategy"]);
}

INSTANTIATE_TEST_SUITE_P(Maps, PvUGame,
                         testing::Values(GameCase{"FightingSpirit", Races::Random, 3}, GameCase{"CircuitBreaker", Races::Random, 8}),
                         [](const auto &info) { return std::string(info.param.map); });
