// The PvP recognizer table on sightings laid out by hand: the proxy, two-Gateway, Dark Templar
// suspicion and all-in cases, each through the scan of a whole frame.
#include "SquadTestSupport.h"

#include "../shell/ShellTestSupport.h"

#include "map/Map.h"
#include "plays/Director.h"
#include "shell/Config.h"
#include "shell/FrameCounter.h"
#include "strategy/OpponentEconomicModelState.h"
#include "strategy/PvP.h"
#include "units/Units.h"

#include <BWAPI/Game.h>

#include <gtest/gtest.h>

using namespace BWAPI;
namespace UT = BWAPI::UnitTypes;
using Status = Director::WorkerScoutStatus;

namespace
{
    class PvPRecognizer : public SquadHostTest
    {
    protected:
        // The race is set in the constructor because the test framework runs it before SetUp, so
        // the value is in place by the time SquadHostTest::SetUp runs.
        PvPRecognizer() { enemyRace = Races::Protoss; }
        // Sightings, scout status, economic model and the recognizer's own memory are static, so
        // each test starts from none of them. With the model off, verdicts rest on the sightings a
        // test lays out; the one test that needs the model switches it on itself.
        void SetUp() override
        {
            SquadHostTest::SetUp();
            PvP::resetRecognizerForTests();
            Units::enemyUnitTimings.clear();
            Units::enemyUnitsByType.clear();
            Director::workerScoutStatus = Status::Unstarted;
            OpponentEconomicModel::switchOff();
        }
        void TearDown() override
        {
            Units::enemyUnitTimings.clear();
            Units::enemyUnitsByType.clear();
            Director::workerScoutStatus = Status::Unstarted;
            OpponentEconomicModel::switchOff();
            PvP::resetRecognizerForTests();
            SquadHostTest::TearDown();
        }

        // A sighting of an enemy unit of the type started at `start`, first seen at `seen`.
        void sight(UnitType type, int start, int seen = -1) { Units::enemyUnitTimings[type].push_back({start, seen < 0 ? start : seen}); }
        // Each unit counts as seen in the frame it was started. Entries keep the order given, and
        // some rules look at the second or eighth entry, so starts should be listed from earliest
        // to latest.
        void sightAll(UnitType type, std::initializer_list<int> starts)
        {
            for (int s : starts) sight(type, s);
        }
        // An enemy unit the registry holds now, sighted as well.
        std::shared_ptr<UnitImpl> known(UnitType type, Position at, int start = 0)
        {
            // The sighting is stamped with currentFrame as first seen, so the frame must be set
            // before this call wherever the moment of sighting matters. The start frame is
            // independent of it and defaults to 0.
            auto unit = theirs(type, at);
            Units::enemyUnitsByType[type].insert(unit);
            sight(type, start, currentFrame);
            return unit;
        }
        // The whole frame's scan from `state`, as the engine runs it.
        int scan(int state)
        {
            // The flag is set before the scan because the state can move through several entries
            // within one scan, while a predicate may need to know where it began. The result is
            // returned and not kept: a test that wants to go on from it passes it back in.
            PvP::wasOneZealotCoreAtScanStart = state == PvP::OneZealotCore;
            return EnemyStrategyRecognizer::recognizeEnemyStrategy(PvP::transitions(), state);
        }
        // currentFrame stays at this value afterwards, so a predicate asked directly later in the
        // test is judged at the frame of the last scan. Frames may also go backwards between
        // calls.
        int scanAt(int frame, int state)
        {
            currentFrame = frame;
            return scan(state);
        }
        // The offset is four build tiles right and three down, at 32 pixels a tile: close to our
        // depot and far from the enemy's.
        Position nearOurMain() { return Map::getMyMain()->centre + Position(128, 96); }
    };
}

TEST_F(PvPRecognizer, TheTableHasItsEightyOneEntriesAndMidGameIsFinal)
{
    EXPECT_EQ(PvP::transitions().size(), 81u);
    // No entry leaves MidGame, so a scan that reaches it, or starts in it, stays there.
    for (const StrategyTransition &entry : PvP::transitions()) EXPECT_NE(entry.from, PvP::MidGame);
}

TEST_F(PvPRecognizer, NothingSightedIsOneGateCoreAfterFrame4000AndScannedOnAtOnce)
{
    // Templar Archives going up: the OneZealotCore entries are asked in the same frame.
    sight(UT::Protoss_Templar_Archives, 3900);
    // At 4000 the Archives alone change nothing, as Unknown is not left on their account. One
    // frame later Unknown becomes OneZealotCore, and the same scan goes on from there to
    // DarkTemplarRush.
    EXPECT_EQ(scanAt(4000, PvP::Unknown), PvP::Unknown);
    EXPECT_EQ(scanAt(4001, PvP::Unknown), PvP::DarkTemplarRush);
    Units::enemyUnitTimings.clear();
    EXPECT_EQ(scanAt(4001, PvP::Unknown), PvP::OneZealotCore);
}

TEST_F(PvPRecognizer, AnEarlySecondGatewayIsAZealotRushBeforeItIsTwoGates)
{
    sightAll(UT::Protoss_Gateway, {1500, 2200});
    EXPECT_EQ(scanAt(2500, PvP::Unknown), PvP::ZealotRush);
    // From frame 6000 a Zealot rush is taken for two Gateways.
    EXPECT_EQ(scanAt(5999, PvP::ZealotRush), PvP::ZealotRush);
    // Only the departure from ZealotRush is pinned, not the final state, since the scan may go on
    // through further entries in the same frame.
    EXPECT_NE(scanAt(6000, PvP::ZealotRush), PvP::ZealotRush);
}

TEST_F(PvPRecognizer, TwoGatewaysWithTheCoreAtTheSameFrameAreTwoGates)
{
    sightAll(UT::Protoss_Gateway, {1800, 2500});
    sight(UT::Protoss_Cybernetics_Core, 2500);
    EXPECT_EQ(scanAt(3000, PvP::Unknown), PvP::TwoGate);

    // The Core a frame earlier makes it one Gateway and a Core.
    Units::enemyUnitTimings[UT::Protoss_Cybernetics_Core][0].startFrame = 2499;
    EXPECT_EQ(scanAt(3000, PvP::Unknown), PvP::OneZealotCore);
}

TEST_F(PvPRecognizer, TwoGatewaysWithoutGasAreAZealotAllInUntilTheGasShows)
{
    sightAll(UT::Protoss_Gateway, {1800, 2500});
    EXPECT_EQ(scanAt(3000, PvP::Unknown), PvP::ZealotAllIn);
    // The Assimilator was started at 2600 but came into view at 3004. Until then the recognizer
    // has no entry for it and the all-in stands, however early the gas really was.
    sight(UT::Protoss_Assimilator, 2600, 3004);
    EXPECT_EQ(scanAt(3004, PvP::ZealotAllIn), PvP::TwoGate);
}

TEST_F(PvPRecognizer, ZealotAllInMidGameNeedsEightEarlyZealotsAndFiveAlive)
{
    // The first eight starts, up to 6900, lie before 7000; the last two do not. The units added by
    // known() below are appended as sightings from 5000, so they raise the number of entries
    // without changing which one is eighth.
    sightAll(UT::Protoss_Zealot, {3000, 3500, 4000, 4500, 5000, 5500, 6000, 6900, 7100, 7200});
    currentFrame = 7000;
    for (int i = 0; i < 4; ++i) known(UT::Protoss_Zealot, Position(1500, 1500 + 30 * i), 5000);
    EXPECT_FALSE(PvP::isZealotAllIn());
    known(UT::Protoss_Zealot, Position(1500, 1700), 5000);
    EXPECT_TRUE(PvP::isZealotAllIn());
    // The eighth started too late.
    Units::enemyUnitTimings[UT::Protoss_Zealot][7].startFrame = 7000;
    EXPECT_FALSE(PvP::isZealotAllIn());
}

TEST_F(PvPRecognizer, AZealotAllInLeavesWhenItsEvidenceGoes)
{
    // Four Zealots started before 5000 while the frame is early.
    sightAll(UT::Protoss_Zealot, {2800, 3400, 4000, 4600});
    // With gas on record the no-gas reason for an all-in is gone, so the four early Zealots alone
    // have to hold the state at 5000.
    sight(UT::Protoss_Assimilator, 2000);
    EXPECT_TRUE(PvP::isZealotAllIn() || currentFrame >= 6000);
    EXPECT_EQ(scanAt(5000, PvP::ZealotAllIn), PvP::ZealotAllIn);
    // From 6000 the mid branch asks for eight: the all-in is taken for two Gateways.
    EXPECT_EQ(scanAt(6000, PvP::ZealotAllIn), PvP::TwoGate);
}

TEST_F(PvPRecognizer, ABuildingFarFromTheEnemyMainIsAProxyUnlessTheEnemyExpanded)
{
    ASSERT_NE(Map::getPlayerBases(BroodwarPtr->enemy()).main, nullptr);
    // This map has two bases only: the one taken for the enemy's natural would be ours.
    Map::getPlayerBases(BroodwarPtr->enemy()).natural = nullptr;
    known(UT::Protoss_Pylon, nearOurMain(), 1400);
    EXPECT_EQ(scanAt(1800, PvP::Unknown), PvP::ProxyRush);

    // The first entry stands for the Nexus the enemy starts with, so it takes a second one to
    // count as an expansion. The Pylon near our main is still there and no longer suffices.
    sightAll(UT::Protoss_Nexus, {0, 3000});
    EXPECT_NE(scanAt(1800, PvP::Unknown), PvP::ProxyRush);
}

TEST_F(PvPRecognizer, ABuildingNearTheEnemyMainIsNoProxy)
{
    known(UT::Protoss_Pylon, Map::getPlayerBases(BroodwarPtr->enemy()).main->centre - Position(160, 0), 1400);
    EXPECT_EQ(scanAt(1800, PvP::Unknown), PvP::Unknown);
}

TEST_F(PvPRecognizer, AKnownAssimilatorRulesOutAProxy)
{
    known(UT::Protoss_Pylon, nearOurMain(), 1400);
    known(UT::Protoss_Assimilator, Map::getPlayerBases(BroodwarPtr->enemy()).main->centre + Position(0, 160), 1500);
    EXPECT_FALSE(PvP::isProxyRush());
    // A proxy already named: early on it is examined afresh (gas before a second Gateway), from
    // frame 5000 the gas makes it two Gateways.
    EXPECT_EQ(scanAt(1800, PvP::ProxyRush), PvP::OneZealotCore);
    EXPECT_EQ(scanAt(5000, PvP::ProxyRush), PvP::TwoGate);
}

TEST_F(PvPRecognizer, AScoutThatFindsNoPylonInTheEnemyMainSaysProxy)
{
    Director::workerScoutStatus = Status::EnemyBaseScouted;
    EXPECT_EQ(scanAt(1300, PvP::Unknown), PvP::Unknown);
    EXPECT_EQ(scanAt(1400, PvP::Unknown), PvP::ProxyRush);
    // A scout still on its way knows nothing yet.
    Director::workerScoutStatus = Status::MovingToEnemyBase;
    EXPECT_EQ(scanAt(1400, PvP::Unknown), PvP::Unknown);
}

TEST_F(PvPRecognizer, ScoutEvidenceOfProductionAndPylons)
{
    Director::workerScoutStatus = Status::MonitoringEnemyChoke;
    // One Pylon on record settles the no-Pylon rule and leaves the later ones to be tried in turn:
    // production must show by 2200 and a second Pylon by 4000, each firing one frame after its
    // limit.
    sight(UT::Protoss_Pylon, 900);
    EXPECT_FALSE(scanAt(2200, PvP::Unknown) == PvP::ProxyRush);
    EXPECT_EQ(scanAt(2201, PvP::Unknown), PvP::ProxyRush);  // no Gateway, no Forge
    sight(UT::Protoss_Gateway, 1500);
    EXPECT_EQ(scanAt(4000, PvP::Unknown), PvP::Unknown);
    EXPECT_EQ(scanAt(4001, PvP::Unknown), PvP::ProxyRush);  // one Pylon only
    // currentFrame is still 4001 and the sightings are unchanged, so the scout's status alone
    // makes the difference.
    Director::workerScoutStatus = Status::ScoutingCompleted;
    EXPECT_FALSE(PvP::isProxyRush());  // the second-Pylon rule wants the scout there
}

TEST_F(PvPRecognizer, AProxyWhoseEvidenceGoesEarlyIsExaminedAgainInTheSameFrame)
{
    sight(UT::Protoss_Forge, 1000);
    EXPECT_EQ(scanAt(4000, PvP::ProxyRush), PvP::EarlyForge);
    // From 5000 it cannot return that way.
    EXPECT_EQ(scanAt(5000, PvP::ProxyRush), PvP::ProxyRush);
    // The frame and sightings are the same as in the check above; a scout that failed is what lets
    // the proxy be left for two Gateways.
    Director::workerScoutStatus = Status::ScoutingFailed;
    EXPECT_EQ(scanAt(5000, PvP::ProxyRush), PvP::TwoGate);
}

TEST_F(PvPRecognizer, ASuspicionOnRecordWritesALinePerStretchAndNeverFires)
{
    ShellTest::TempWorkDir dir;
    Config::settings.dtSuspect = "record";
    Config::settings.dtSuspectMode = 1;
    sight(UT::Protoss_Gateway, 1200);
    sight(UT::Protoss_Cybernetics_Core, 2600);
    int state = PvP::OneZealotCore;
    // The Core from 2600 is 2400 frames old at 5000, so the loop starts ten frames short of that.
    // State is fed back each time, as the engine does, which would expose a suspicion that fired
    // even once. The Facility's start of 9000 is too late for EarlyRobo, so its sighting lifts the
    // suspicion without changing the strategy.
    for (int frame = 4990; frame <= 7100; ++frame)
    {
        // A Robotics Facility in sight between 6001 and 6999 lifts the suspicion.
        if (frame == 6001) sight(UT::Protoss_Robotics_Facility, 9000);
        if (frame == 7000) Units::enemyUnitTimings.erase(UT::Protoss_Robotics_Facility);
        state = scanAt(frame, state);
        ASSERT_EQ(state, PvP::OneZealotCore) << frame;
    }
    // One line is written at the start of each stretch and none while it lasts: the first at 5000,
    // the second at 7000 when the Facility is gone from the record.
    EXPECT_EQ(ShellTest::readLines("bwapi-data/write/kestrimbard_dt_suspect.txt"),
              (std::vector<std::string>{"5000,suspected", "7000,suspected"}));
}

TEST_F(PvPRecognizer, ASuspicionOnFiresAndHoldsTheDarkTemplarRush)
{
    Config::settings.dtSuspect = "on";
    Config::settings.dtSuspectMode = 2;
    sight(UT::Protoss_Cybernetics_Core, 2600);
    EXPECT_EQ(scanAt(4999, PvP::OneZealotCore), PvP::OneZealotCore);
    EXPECT_EQ(scanAt(5000, PvP::OneZealotCore), PvP::DarkTemplarRush);
    // The rush is left and, the suspicion holding, taken again from OneZealotCore in the same scan.
    EXPECT_EQ(scanAt(5001, PvP::DarkTemplarRush), PvP::DarkTemplarRush);
    // Off: nothing suspected, nothing written.
    Config::settings.dtSuspectMode = 0;
    EXPECT_EQ(scanAt(5002, PvP::DarkTemplarRush), PvP::OneZealotCore);
}

TEST_F(PvPRecognizer, SuspicionTable)
{
    struct Case
    {
        const char *name;
        int coreStart;
        int frame;
        bool robo;
        bool holds;
    };
    // The Core must be at least 2400 frames old: 5000 - 2600 = 2400 holds and 4999 - 2600 = 2399
    // does not. A start of 0 means the start is unknown, so it fails even though the subtraction
    // would give 5000.
    const Case cases[] = {
        {"a Core 2400 frames old", 2600, 5000, false, true},
        {"a Core younger than that", 2600, 4999, false, false},
        {"the last frame of the window", 2600, 24000, false, true},
        {"past the window", 2600, 24001, false, false},
        {"a Robotics Facility seen", 2600, 5000, true, false},
        {"a Core with no start frame", 0, 5000, false, false},
    };
    for (const Case &c : cases)
    {
        Units::enemyUnitTimings.clear();
        sight(UT::Protoss_Cybernetics_Core, c.coreStart);
        if (c.robo) sight(UT::Protoss_Robotics_Facility, 4000);
        currentFrame = c.frame;
        EXPECT_EQ(PvP::darkTemplarSuspicionHolds(), c.holds) << c.name;
    }
}

TEST_F(PvPRecognizer, SightingPredicateTable)
{
    struct Case
    {
        const char *name;
        std::vector<std::pair<UnitType, int>> sightings;
        int frame;
        int from;
        int to;
    };
    // Several rows sit on either side of a limit: a Robotics Facility at 7499 is early and one at
    // 7500 is not, and 13999 is still too soon for mid game. In the row with four Gateways after
    // the Facility, the fourth starts at 8000 and the Facility at 7000, so the tech came first and
    // it is no Dragoon all-in.
    const Case cases[] = {
        {"a Nexus-first expansion", {{UT::Protoss_Nexus, 0}, {UT::Protoss_Nexus, 2000}}, 3000, PvP::Unknown, PvP::FastExpansion},
        {"a late second Nexus is not fast", {{UT::Protoss_Nexus, 0}, {UT::Protoss_Nexus, 6000}, {UT::Protoss_Gateway, 1500}, {UT::Protoss_Assimilator, 1800}},
         6500, PvP::Unknown, PvP::OneZealotCore},
        {"a Forge first", {{UT::Protoss_Forge, 1500}}, 2000, PvP::Unknown, PvP::EarlyForge},
        {"a Forge and two early cannons", {{UT::Protoss_Forge, 1500}, {UT::Protoss_Photon_Cannon, 2500}, {UT::Protoss_Photon_Cannon, 4900}},
         5000, PvP::Unknown, PvP::Turtle},
        {"two Gateways with no gas by then", {{UT::Protoss_Gateway, 1500}, {UT::Protoss_Gateway, 4000}}, 5000, PvP::OneZealotCore, PvP::ZealotAllIn},
        {"an early Robotics Facility", {{UT::Protoss_Gateway, 1500}, {UT::Protoss_Robotics_Facility, 7499}}, 7600, PvP::OneZealotCore, PvP::EarlyRobo},
        {"a Robotics Facility at 7500 is not early", {{UT::Protoss_Gateway, 1500}, {UT::Protoss_Robotics_Facility, 7500}}, 7600, PvP::OneZealotCore,
         PvP::OneZealotCore},
        {"four Gateways and no tech", {{UT::Protoss_Cybernetics_Core, 2500}, {UT::Protoss_Gateway, 1500}, {UT::Protoss_Gateway, 4000}, {UT::Protoss_Gateway, 4200}, {UT::Protoss_Gateway, 4400}},
         5000, PvP::OneZealotCore, PvP::DragoonAllIn},
        {"four Gateways after the Robotics Facility",
         {{UT::Protoss_Cybernetics_Core, 2500}, {UT::Protoss_Gateway, 1500}, {UT::Protoss_Gateway, 4000}, {UT::Protoss_Gateway, 4200},
          {UT::Protoss_Gateway, 8000}, {UT::Protoss_Robotics_Facility, 7000}},
         8500, PvP::OneZealotCore, PvP::EarlyRobo},
        {"Templar Archives", {{UT::Protoss_Templar_Archives, 5000}}, 6000, PvP::TwoGate, PvP::DarkTemplarRush},
        {"a Dark Templar after the window", {{UT::Protoss_Dark_Templar, 12000}}, 12500, PvP::FastExpansion, PvP::FastExpansion},
        {"mid game with tech", {{UT::Protoss_Observer, 9000}}, 14000, PvP::EarlyRobo, PvP::MidGame},
        {"mid game not before 14000", {{UT::Protoss_Nexus, 0}, {UT::Protoss_Nexus, 9000}}, 13999, PvP::TwoGate, PvP::TwoGate},
    };
    for (const Case &c : cases)
    {
        Units::enemyUnitTimings.clear();
        for (const auto &[type, start] : c.sightings) sight(type, start);
        // Names are compared in place of numbers so that a failing row prints the strategies by
        // name.
        EXPECT_EQ(StrategyNames::name(StrategyNames::pvpEnemy, scanAt(c.frame, c.from)), StrategyNames::name(StrategyNames::pvpEnemy, c.to))
            << c.name;
    }
}

TEST_F(PvPRecognizer, NoZealotCoreOnSightingFiresOnlyInTheFrameOfTheSighting)
{
    // Early enough that the economic model allows no Zealot at all.
    OpponentEconomicModel::initialize();
    // The frame is set before update() so that the model works out its ranges for 1500. The
    // asserts below make sure the upper bound for Zealots really is zero, since the rest of the
    // test depends on it.
    currentFrame = 1500;
    OpponentEconomicModel::update();
    ASSERT_TRUE(OpponentEconomicModel::isActive());
    ASSERT_EQ(OpponentEconomicModel::unitCountRange(UT::Protoss_Zealot).second, 0);

    // The Core was first seen at 1499, one frame before the scan, so its moment has passed. The
    // Assimilator below is seen at 1500, the scan's own frame, and fires.
    sight(UT::Protoss_Cybernetics_Core, 1400, 1499);
    EXPECT_EQ(scan(PvP::OneZealotCore), PvP::OneZealotCore);
    Units::enemyUnitTimings.clear();
    sight(UT::Protoss_Assimilator, 1200, 1500);
    EXPECT_EQ(scan(PvP::OneZealotCore), PvP::NoZealotCore);
    // Only a scan that began in OneZealotCore takes it.
    PvP::wasOneZealotCoreAtScanStart = false;
    // The predicate is asked directly because scan() would set the flag again from the state it is
    // given.
    EXPECT_FALSE(PvP::isNoZealotCoreOnSighting());
}
