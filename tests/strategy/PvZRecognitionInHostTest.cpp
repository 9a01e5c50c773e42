// The PvZ engine's recognizer in whole games against the scripted Zerg openings on real maps: each
// opponent's strategy must be named by the frame its table entry allows.
//
// The module scouts as in any game (with the whole map in view, every Hatchery would count as
// watched and gas without a Lair would always read as a Zergling all-in). The engine is the real
// one, playing its game.
#include "../shell/ShellTestSupport.h"

#include "host/Dynamics.h"
#include "host/HostGame.h"
#include "host/MapLoader.h"
#include "host/Opponents.h"
#include "plays/Director.h"
#include "shell/FrameCounter.h"
#include "shell/KestrimbardAIModule.h"
#include "strategy/Opponent.h"
#include "strategy/PvZ.h"

#include <BWAPI/Game.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <set>
#include <string>

namespace
{
    constexpr int us = 0, enemy = 1;

    struct Expectation
    {
        const char *opponent;
        std::set<std::string> strategies;  // one of them must be named...
        int byFrame;                       // ...by this frame
    };

    // A Zergling rush before 6000 (when the rush window closes), or, when the scout is late to see
    // the pool, the all-in its Zerglings make; the pool-first games as soon as the scout has seen
    // them or at 4001; colonies before 8000; a Spire before 12000; Lair tech whenever it is seen.
    // The expanding opponent starts its pool and second Hatchery at the same supply, so which came
    // first depends on its Drones; its Hatchery not at the natural can read as an all-in's.
    const Expectation expectations[] = {
        {"zerg-rush", {"ZerglingRush", "ZerglingAllIn"}, 5999},
        {"zerg-waves", {"PoolBeforeHatchery"}, 6000},
        {"zerg-expand", {"HatcheryBeforePool", "PoolBeforeHatchery"}, 6000},
        {"zerg-zergling-all-in", {"ZerglingAllIn"}, 9000},
        {"zerg-sunken-turtle", {"Turtle"}, 8000},
        {"zerg-mutalisks", {"MutaRush"}, 11999},
        {"zerg-lurkers", {"Lair"}, 12000},
    };

    void PrintTo(const Expectation &e, std::ostream *out) { *out << e.opponent; }

    const char *const maps[] = {"HeartbreakRidge", "FightingSpirit"};

    // The game must reach the frame: our depot is kept standing.
    void keepOurDepotStanding(host::HostGame &game)
    {
        for (const host::HostUnit &u : game.units())
            if (u.alive && u.owner == us && u.type.isResourceDepot())
            {
                host::HostUnit &depot = game.unit(u.id);
                depot.hitPoints = depot.type.maxHitPoints();
                depot.shields = depot.type.maxShields();
            }
    }

    class PvZRecognitionInHost : public testing::TestWithParam<std::tuple<Expectation, const char *>>
    {
    protected:
        void SetUp() override
        {
            ShellTest::resetShellState();
            PvZ::resetRecognizerForTests();
            Director::createEngineForRace = [](BWAPI::Race) { return std::unique_ptr<StrategyEngine>(std::make_unique<PvZ>()); };
        }
        void TearDown() override
        {
            Director::createEngineForRace = [](BWAPI::Race) { return std::unique_ptr<StrategyEngine>(); };
            BWAPI::BroodwarPtr = nullptr;
            PvZ::resetRecognizerForTests();
            ShellTest::resetShellState();
        }
    };
}

TEST_P(PvZRecognitionInHost, NamesTheOpponentsStrategyInTime)
{
    const auto &[expect, mapName] = GetParam();
    const std::filesystem::path folder = std::filesystem::path(KESTRIMBARD_SHARED_MAPS) / mapName;
    if (!std::filesystem::exists(folder)) GTEST_SKIP() << "real maps not available";
    ShellTest::TempWorkDir dir;
    host::HostGame game(host::loadMapFolder(folder), {{"Kestrimbard", BWAPI::Races::Protoss, 0}, {"Scripted", BWAPI::Races::Zerg, 1}}, 7);
    game.placeStartingUnits();
    host::installDynamics(game);
    game.refresh();
    auto opponent = host::makeOpponent(expect.opponent, *game.view(enemy));

    BWAPI::BroodwarPtr = game.view(us);
    KestrimbardAIModule module;
    module.onStart();
    opponent->onStart();
    auto *engine = dynamic_cast<PvZ *>(Director::strategyEngine());
    ASSERT_NE(engine, nullptr);

    int namedAt = -1;
    while (!game.isOver() && currentFrame <= expect.byFrame && namedAt < 0)
    {
        module.onFrame();
        if (expect.strategies.count(engine->enemyStrategyName())) namedAt = currentFrame;
        opponent->onFrame();
        game.advanceFrame();
        keepOurDepotStanding(game);
    }
    EXPECT_GE(namedAt, 0) << expect.opponent << " on " << mapName << " still " << engine->enemyStrategyName() << " at "
                          << currentFrame << ", record " << Opponent::gameRecord["enemyStrategy"].dump();
    std::printf("%s on %s: named at frame %d, record %s\n", expect.opponent, mapName, namedAt,
                Opponent::gameRecord["enemyStrategy"].dump().c_str());
    module.onEnd(false);
}

INSTANTIATE_TEST_SUITE_P(Openings, PvZRecognitionInHost, testing::Combine(testing::ValuesIn(expectations), testing::ValuesIn(maps)),
                         [](const testing::TestParamInfo<PvZRecognitionInHost::ParamType> &info) {
                             std::string name = std::string(std::get<0>(info.param).opponent) + "_" + std::get<1>(info.param);
                             for (char &c : name)
                                 if (c == '-') c = '_';
                             return name;
                         });
