// The PvT engine in whole games against the scripted Terran openings on real maps: each opponent's
// strategy must be named by the frame its table entry allows, and no strategy the opponent does
// not play may ever be named, neither by the engine nor in the opponent record. Our module sees
// the whole map, so sightings are as good as they can be, and plays as it would.
#include "../shell/ShellTestSupport.h"

#include "host/Dynamics.h"
#include "host/HostGame.h"
#include "host/MapLoader.h"
#include "host/Opponents.h"
#include "plays/Director.h"
#include "shell/FrameCounter.h"
#include "shell/KestrimbardAIModule.h"
#include "strategy/Opponent.h"
#include "strategy/PvT.h"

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
        const char *strategy;        // must be named...
        int byFrame;                 // ...by this frame
        std::set<std::string> plays; // every name it may be given ("Unknown" always)
        const char *orStrategy = nullptr; // named in time in its place, where the map's timing allows either
    };

    // Marine rushes, proxies and worker rushes before 6000; a second Command Center before 4001;
    // two Factories seen before the ordinary opening is named at 4001; an ordinary opening at 4001.
    const Expectation expectations[] = {
        {"terran-rush", "MarineRush", 5999, {"MarineRush"}},
        {"terran-bunker-rush", "MarineRush", 5999, {"MarineRush", "ProxyRush"}},
        // The SCVs building the proxy can stand in our main's areas: by the table a worker rush.
        {"terran-proxy-barracks", "ProxyRush", 5999, {"ProxyRush", "MarineRush", "WorkerRush"}},
        {"terran-worker-rush", "WorkerRush", 5999, {"WorkerRush", "Normal"}},
        {"terran-cc-first", "FastExpansion", 4001, {"FastExpansion"}},
        {"terran-two-factory", "TwoFactory", 6000, {"TwoFactory"}},
        // Where its second Marine starts before 3500, by the table a Marine rush; where the walk to
        // its minerals makes it later, an ordinary opening at 4001.
        {"terran-waves", "MarineRush", 5999, {"MarineRush", "Normal"}, "Normal"},
        {"terran-wraiths", "Normal", 4001, {"Normal", "TwoFactory"}},
    };

    void PrintTo(const Expectation &e, std::ostream *out) { *out << e.opponent; }

    const char *const maps[] = {"HeartbreakRidge", "FightingSpirit"};

    std::set<std::string> recordedNames()
    {
        std::set<std::string> names;
        for (const auto &element : Opponent::gameRecord["enemyStrategy"]) names.insert(element[1].get<std::string>());
        return names;
    }

    class PvTRecognitionInHost : public testing::TestWithParam<std::tuple<Expectation, const char *>>
    {
    protected:
        void SetUp() override
        {
            ShellTest::resetShellState();
            PvT::resetRecognizerForTests();
        }
        void TearDown() override
        {
            BWAPI::BroodwarPtr = nullptr;
            PvT::resetRecognizerForTests();
            ShellTest::resetShellState();
        }
    };
}

TEST_P(PvTRecognitionInHost, NamesTheOpponentsStrategyInTimeAndNothingElse)
{
    const auto &[expect, mapName] = GetParam();
    const std::filesystem::path folder = std::filesystem::path(KESTRIMBARD_SHARED_MAPS) / mapName;
    if (!std::filesystem::exists(folder)) GTEST_SKIP() << "real maps not available";
    ShellTest::TempWorkDir dir;
    host::HostGame game(host::loadMapFolder(folder),
                        {{"Kestrimbard", BWAPI::Races::Protoss, 0}, {"Scripted", BWAPI::Races::Terran, 1}}, 7);
    game.placeStartingUnits();
    host::installDynamics(game);
    game.revealAll(us);
    game.refresh();
    auto opponent = host::makeOpponent(expect.opponent, *game.view(enemy));

    BWAPI::BroodwarPtr = game.view(us);
    KestrimbardAIModule module;
    module.onStart();
    opponent->onStart();
    auto *engine = dynamic_cast<PvT *>(Director::strategyEngine());
    ASSERT_NE(engine, nullptr);

    std::set<std::string> allowed = expect.plays;
    allowed.insert("Unknown");
    int namedAt = -1;
    while (!game.isOver() && currentFrame <= expect.byFrame)
    {
        module.onFrame();
        const std::string name = engine->enemyStrategyName();
        ASSERT_TRUE(allowed.count(name)) << expect.opponent << " named " << name << " at " << currentFrame;
        if (namedAt < 0 && (name == expect.strategy || (expect.orStrategy && name == expect.orStrategy))) namedAt = currentFrame;
        opponent->onFrame();
        game.advanceFrame();
    }
    EXPECT_GE(namedAt, 0) << expect.opponent << " on " << mapName << " still " << engine->enemyStrategyName() << " at "
                          << currentFrame;
    for (const std::string &name : recordedNames()) EXPECT_TRUE(allowed.count(name)) << "recorded " << name;
    std::printf("%s on %s: %s at frame %d, record %s, ours %s\n", expect.opponent, mapName, expect.strategy, namedAt,
                Opponent::gameRecord["enemyStrategy"].dump().c_str(), Opponent::gameRecord["myStrategy"].dump().c_str());
    module.onEnd(false);
}

INSTANTIATE_TEST_SUITE_P(Openings, PvTRecognitionInHost, testing::Combine(testing::ValuesIn(expectations), testing::ValuesIn(maps)),
                         [](const testing::TestParamInfo<PvTRecognitionInHost::ParamType> &info) {
                             std::string name = std::string(std::get<0>(info.param).opponent) + "_" + std::get<1>(info.param);
                             for (char &c : name)
                                 if (c == '-') c = '_';
                             return name;
                         });
