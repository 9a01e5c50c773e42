// The PvP recognizer in whole games against the scripted Protoss openings on real maps. Each
// opponent's strategy must be named by the frame its table entry allows, and no strategy the
// opponent does not play may ever be named, neither by the engine nor in the opponent record.
//
// Our module sees the whole map here: the recognizer is judged on turning sightings into a
// strategy, and sightings are as good as they can be. The recognizer runs in a stand-in engine
// that does only what a matchup engine does for it: scan, commit and report.
#include "../shell/ShellTestSupport.h"

#include "host/Dynamics.h"
#include "host/HostGame.h"
#include "host/MapLoader.h"
#include "host/Opponents.h"
#include "plays/Director.h"
#include "shell/FrameCounter.h"
#include "shell/KestrimbardAIModule.h"
#include "strategy/Opponent.h"
#include "strategy/PvP.h"
#include "strategy/StrategyEngine.h"

#include <BWAPI/Game.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <set>
#include <string>
#include <vector>

namespace
{
    constexpr int us = 0, enemy = 1;

    class RecognizingEngine final : public StrategyEngine
    {
    public:
        void initialize(Plays &, bool, const std::string &) override { Opponent::setEnemyStrategy(enemyStrategyName()); }
        void updatePlays(Plays &) override
        {
            PvP::wasOneZealotCoreAtScanStart = enemyStrategy == PvP::OneZealotCore;
            const int newEnemy = EnemyStrategyRecognizer::recognizeEnemyStrategy(PvP::transitions(), enemyStrategy);
            EnemyStrategyRecognizer::commitEnemyStrategy(enemyStrategy, enemyStrategyChangeFrame, newEnemy, StrategyNames::pvpEnemy);
        }
        void updateProduction(Plays &, PrioritizedProductionGoals &, MineralReservations &) override {}
        std::string enemyStrategyName() const override { return StrategyNames::name(StrategyNames::pvpEnemy, enemyStrategy); }
        std::string ourStrategyName() const override { return "Unknown"; }
        bool isEnemyRushing() const override { return StrategyNames::isRushOneToThree(enemyStrategy); }
        bool isEnemyProxy() const override { return StrategyNames::isProxyTwo(enemyStrategy); }

        int enemyStrategy = PvP::Unknown;
        int enemyStrategyChangeFrame = 0;
    };

    struct Expectation
    {
        const char *opponent;
        const char *strategy;       // must be named...
        int byFrame;                // ...by this frame
        std::set<std::string> plays; // every name it may be given ("Unknown" always)
    };

    // The frames are the last ones whose scan the table lets name the strategy: a proxy before 5000,
    // a worker rush, a Zealot rush and an early Zealot all-in before 6000; one Gateway and a Core at
    // 4001 at the latest; a second Nexus started before 6000, a Robotics Facility before 7500, four
    // Gateways before 10000, Templar Archives before 10000, a second cannon before 5000 (all seen as
    // they are started).
    const Expectation expectations[] = {
        {"protoss-proxy-gateways", "ProxyRush", 4999, {"ProxyRush"}},
        // The Forge at home is seen before the Pylon in our main.
        {"protoss-cannon-rush", "ProxyRush", 4999, {"EarlyForge", "ProxyRush"}},
        {"protoss-worker-rush", "WorkerRush", 5999, {"WorkerRush"}},
        {"protoss-rush", "ZealotRush", 5999, {"ZealotRush"}},
        // Two Gateways with no gas yet are, by the table, a Zealot all-in until the Assimilator shows.
        {"protoss-two-gateway", "TwoGate", 5999, {"TwoGate", "ZealotAllIn"}},
        // No Zealot: the economic model may tell that none can have been made.
        {"protoss-one-gate-core", "OneZealotCore", 4001, {"OneZealotCore", "NoZealotCore"}},
        {"protoss-nexus-first", "FastExpansion", 6000, {"FastExpansion"}},
        {"protoss-zealot-all-in", "ZealotAllIn", 5999, {"ZealotAllIn"}},
        {"protoss-dragoon-all-in", "DragoonAllIn", 9999, {"OneZealotCore", "NoZealotCore", "DragoonAllIn"}},
        {"protoss-cannon-turtle", "Turtle", 5000, {"EarlyForge", "Turtle"}},
        {"protoss-early-robo", "EarlyRobo", 7500, {"OneZealotCore", "NoZealotCore", "EarlyRobo"}},
        {"protoss-dark-templar", "DarkTemplarRush", 9999, {"OneZealotCore", "NoZealotCore", "DarkTemplarRush"}},
    };

    void PrintTo(const Expectation &e, std::ostream *out) { *out << e.opponent; }

    const char *const maps[] = {"HeartbreakRidge", "FightingSpirit"};

    // Our module cannot defend yet: its depot is kept standing so that the game goes on.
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

    std::set<std::string> recordedNames()
    {
        std::set<std::string> names;
        for (const auto &element : Opponent::gameRecord["enemyStrategy"]) names.insert(element[1].get<std::string>());
        return names;
    }

    class PvPRecognitionInHost : public testing::TestWithParam<std::tuple<Expectation, const char *>>
    {
    protected:
        void SetUp() override
        {
            ShellTest::resetShellState();
            PvP::resetRecognizerForTests();
            Director::createEngineForRace = [](BWAPI::Race) { return std::make_unique<RecognizingEngine>(); };
        }
        void TearDown() override
        {
            Director::createEngineForRace = [](BWAPI::Race) { return std::unique_ptr<StrategyEngine>(); };
            BWAPI::BroodwarPtr = nullptr;
            PvP::resetRecognizerForTests();
            ShellTest::resetShellState();
        }
    };
}

TEST_P(PvPRecognitionInHost, NamesTheOpponentsStrategyInTimeAndNothingElse)
{
    const auto &[expect, mapName] = GetParam();
    const std::filesystem::path folder = std::filesystem::path(KESTRIMBARD_SHARED_MAPS) / mapName;
    if (!std::filesystem::exists(folder)) GTEST_SKIP() << "real maps not available";
    ShellTest::TempWorkDir dir;
    host::HostGame game(host::loadMapFolder(folder),
                        {{"Kestrimbard", BWAPI::Races::Protoss, 0}, {"Scripted", BWAPI::Races::Protoss, 1}}, 7);
    game.placeStartingUnits();
    host::installDynamics(game);
    game.revealAll(us);
    game.refresh();
    auto opponent = host::makeOpponent(expect.opponent, *game.view(enemy));

    BWAPI::BroodwarPtr = game.view(us);
    KestrimbardAIModule module;
    module.onStart();
    opponent->onStart();
    auto *engine = dynamic_cast<RecognizingEngine *>(Director::strategyEngine());
    ASSERT_NE(engine, nullptr);

    std::set<std::string> allowed = expect.plays;
    allowed.insert("Unknown");
    int namedAt = -1;
    while (!game.isOver() && currentFrame <= expect.byFrame)
    {
        module.onFrame();
        const std::string name = engine->enemyStrategyName();
        ASSERT_TRUE(allowed.count(name)) << expect.opponent << " named " << name << " at " << currentFrame;
        if (namedAt < 0 && name == expect.strategy) namedAt = currentFrame;
        opponent->onFrame();
        game.advanceFrame();
        keepOurDepotStanding(game);
    }
    EXPECT_GE(namedAt, 0) << expect.opponent << " on " << mapName << " still " << engine->enemyStrategyName() << " at "
                          << currentFrame;
    for (const std::string &name : recordedNames()) EXPECT_TRUE(allowed.count(name)) << "recorded " << name;
    std::printf("%s on %s: %s at frame %d, record %s\n", expect.opponent, mapName, expect.strategy, namedAt,
                Opponent::gameRecord["enemyStrategy"].dump().c_str());
    module.onEnd(false);
}

INSTANTIATE_TEST_SUITE_P(Openings, PvPRecognitionInHost, testing::Combine(testing::ValuesIn(expectations), testing::ValuesIn(maps)),
                         [](const testing::TestParamInfo<PvPRecognitionInHost::ParamType> &info) {
                             std::string name = std::string(std::get<0>(info.param).opponent) + "_" + std::get<1>(info.param);
                             for (char &c : name)
                                 if (c == '-') c = '_';
                             return name;
                         });
