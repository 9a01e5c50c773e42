// The PvT recognizer table on sightings laid out by hand: Marine rushes, proxies, the opening's
// ordinary paths and the mid game's mech and bio, each through the scan of a whole frame.
#include "SquadTestSupport.h"

#include "map/Map.h"
#include "map/PlayerBases.h"
#include "plays/Director.h"
#include "shell/Config.h"
#include "shell/FrameCounter.h"
#include "strategy/PvT.h"
#include "strategy/StrategyNames.h"
#include "units/Units.h"

#include <BWAPI/Game.h>

#include <gtest/gtest.h>

using namespace BWAPI;
namespace UT = BWAPI::UnitTypes;
using Status = Director::WorkerScoutStatus;

namespace
{
    // The tables, frame, scout status and thresholds used here are global, so whatever one test
    // leaves behind reaches the next unless SetUp and TearDown clear it. A sighting
    // (enemyUnitTimings) and a unit held now (enemyUnitsByType) are kept apart, which lets a test
    // describe Marines that were seen once but are no longer there.
    class PvTRecognizer : public SquadHostTest
    {
    protected:
        PvTRecognizer() { enemyRace = Races::Terran; }
        void SetUp() override
        {
            SquadHostTest::SetUp();
            PvT::resetRecognizerForTests();
            clearSightings();
            Director::workerScoutStatus = Status::Unstarted;
        }
        void TearDown() override
        {
            clearSightings();
            Director::workerScoutStatus = Status::Unstarted;
            // Emptied before the reset below, because a changed Config takes hold at a reset. In
            // the other order one test's thresholds could carry over into the next.
            Config::recognizers = nlohmann::json::object();
            PvT::resetRecognizerForTests();
            SquadHostTest::TearDown();
        }
        // Clears both tables but leaves the frame and the scout status alone, so a test that calls
        // it midway goes on under the same clock and scout.
        void clearSightings()
        {
            Units::enemyUnitTimings.clear();
            Units::enemyUnitsByType.clear();
        }

        // A sighting of an enemy unit of the type started at `start`.
        void sight(UnitType type, int start) { Units::enemyUnitTimings[type].push_back({start, start}); }
        // Adds start frames only. No unit exists for them, so rules that count living units see
        // nothing.
        void sightAll(UnitType type, std::initializer_list<int> starts)
        {
            for (int s : starts) sight(type, s);
        }
        // Enemy units the registry holds now, sighted as well.
        std::shared_ptr<UnitImpl> known(UnitType type, Position at, int start = 0)
        {
            // One call feeds both tables: the unit counts as alive and adds one sighting. With the
            // default start of 0 it falls before every "started before" limit.
            auto unit = theirs(type, at);
            Units::enemyUnitsByType[type].insert(unit);
            sight(type, start);
            return unit;
        }
        void knownMany(UnitType type, int count)
        {
            // Lays the units out ten to a row, 20 pixels apart: with a count of 12, the last (i =
            // 11) stands at (1020, 1020).
            for (int i = 0; i < count; ++i) known(type, Position(1000 + 20 * (i % 10), 1000 + 20 * (i / 10)));
        }
        // Runs one whole scan from the given state and returns where it ends. The engine is not
        // involved, so scans do not build on each other, but the frame stays set: a predicate
        // called afterwards is judged at that same frame.
        int scanAt(int frame, int state)
        {
            currentFrame = frame;
            return EnemyStrategyRecognizer::recognizeEnemyStrategy(PvT::transitions(), state);
        }
        static std::string name(int state) { return StrategyNames::name(StrategyNames::pvtEnemy, state); }
        // Four tiles right of and three below the centre of our main, at 32 pixels a tile.
        Position nearOurMain() { return Map::getMyMain()->centre + Position(128, 96); }
    };
}

TEST_F(PvTRecognizer, TheTableHasItsThirtyNineEntriesAndTheMidGameOnlyAlternates)
{
    const auto &table = PvT::transitions();
    // An ASSERT, because the loops below index the table up to entry 36. Adding or removing an
    // entry also shifts the fixed positions 25, 29 and 33.
    ASSERT_EQ(table.size(), 39u);
    for (const StrategyTransition &entry : table)
    {
        if (entry.from == PvT::MidGameMech) { EXPECT_EQ(entry.to, PvT::MidGameBio); }
        if (entry.from == PvT::MidGameBio) { EXPECT_EQ(entry.to, PvT::MidGameMech); }
    }
    // Two Factories, a fast expansion and an ordinary opening leave the same four ways, in order.
    for (std::size_t first : {25u, 29u, 33u})
        for (std::size_t i = 0; i < 4; ++i)
        {
            EXPECT_EQ(table[first + i].to, table[25 + i].to) << first + i;
            // Only the fourth way of each group lets the scan go on from its target in the same
            // frame; the first three end it. Entries 25 to 28 are the yardstick for the other two
            // groups.
            EXPECT_EQ(table[first + i].continueEvaluating, i == 3) << first + i;
        }
}

TEST_F(PvTRecognizer, SightingTable)
{
    struct Case
    {
        const char *name;
        std::vector<std::pair<UnitType, int>> sightings;
        int frame;
        int from;
        int to;
    };
    // Many rows come in pairs on either side of a limit: a second Marine at 3499 is a rush and at
    // 3500 is not; an empty record is Unknown at 4000 and Normal at 4001. Changing a threshold's
    // default means moving both rows of its pair.
    const Case cases[] = {
        {"one early Marine alone", {{UT::Terran_Marine, 1000}}, 2000, PvT::Unknown, PvT::Unknown},
        {"a second Marine before 3500", {{UT::Terran_Marine, 1000}, {UT::Terran_Marine, 3499}}, 3600, PvT::Unknown, PvT::MarineRush},
        {"a second Marine at 3500 is no rush", {{UT::Terran_Marine, 1000}, {UT::Terran_Marine, 3500}}, 3600, PvT::Unknown, PvT::Unknown},
        {"a second Barracks before 2300", {{UT::Terran_Barracks, 1200}, {UT::Terran_Barracks, 2299}}, 2400, PvT::Unknown, PvT::MarineRush},
        {"two Barracks and no tech", {{UT::Terran_Barracks, 1200}, {UT::Terran_Barracks, 2500}}, 3000, PvT::Unknown, PvT::MarineRush},
        {"two Barracks with gas", {{UT::Terran_Barracks, 1200}, {UT::Terran_Barracks, 2500}, {UT::Terran_Refinery, 2000}}, 3000,
         PvT::Unknown, PvT::Unknown},
        {"two Barracks with a Factory", {{UT::Terran_Barracks, 1200}, {UT::Terran_Barracks, 2500}, {UT::Terran_Factory, 2800}}, 3000,
         PvT::Unknown, PvT::Unknown},
        {"a Command Center before 7000", {{UT::Terran_Command_Center, 0}, {UT::Terran_Command_Center, 3000}}, 3500, PvT::Unknown,
         PvT::FastExpansion},
        {"two Factories, scanned on", {{UT::Terran_Factory, 2500}, {UT::Terran_Factory, 3000}, {UT::Terran_Refinery, 1800}}, 3500,
         PvT::Unknown, PvT::TwoFactory},
        {"nothing by 4000", {}, 4000, PvT::Unknown, PvT::Unknown},
        {"nothing by 4001", {}, 4001, PvT::Unknown, PvT::Normal},
        {"a late second Command Center is the mid game", {{UT::Terran_Command_Center, 0}, {UT::Terran_Command_Center, 7500}}, 8001,
         PvT::Unknown, PvT::MidGameMech},
        {"a Marine rush is over at 6000", {{UT::Terran_Marine, 1000}, {UT::Terran_Marine, 2000}}, 6000, PvT::MarineRush, PvT::Normal},
        {"a blocked scout released after 5000", {{UT::Terran_Refinery, 1800}}, 5001, PvT::BlockScouting, PvT::Normal},
        {"eight Marines before 7000 but few alive", {{UT::Terran_Marine, 1000}, {UT::Terran_Marine, 1500}, {UT::Terran_Marine, 2000},
                                                     {UT::Terran_Marine, 2500}, {UT::Terran_Marine, 3000}, {UT::Terran_Marine, 3500},
                                                     {UT::Terran_Marine, 4000}, {UT::Terran_Marine, 4500}},
         7000, PvT::Normal, PvT::Normal},
    };
    for (const Case &c : cases)
    {
        // Sightings pile up in the global lists, so without this a row would also be judged on the
        // rows before it.
        clearSightings();
        for (const auto &[type, start] : c.sightings) sight(type, start);
        EXPECT_EQ(name(scanAt(c.frame, c.from)), name(c.to)) << c.name;
    }
}

TEST_F(PvTRecognizer, AMarineAllInNeedsItsMarinesAlive)
{
    sightAll(UT::Terran_Marine, {1000, 1500, 2000, 2500, 3000, 3500, 4000});
    // These five start at frame 0 and are the only ones alive, one more than the four that would
    // not be enough.
    knownMany(UT::Terran_Marine, 5);  // five more sightings, twelve in all
    currentFrame = 7000;
    EXPECT_TRUE(PvT::isMarineRush());
    // From 8000 twelve must have started before 9000.
    currentFrame = 8000;
    // Exactly twelve starts is enough: seven from the list and five at frame 0.
    EXPECT_TRUE(PvT::isMarineRush());
    // Takes away one of the five sightings at frame 0, leaving eleven. The units alive are still
    // five, so the start count alone turns the answer.
    Units::enemyUnitTimings[UT::Terran_Marine].pop_back();
    EXPECT_FALSE(PvT::isMarineRush());
    // The twelfth again, on the last frame that still counts.
    sight(UT::Terran_Marine, 8999);
    EXPECT_TRUE(PvT::isMarineRush());
    auto &alive = Units::enemyUnitsByType[UT::Terran_Marine];
    alive.erase(alive.begin());
    EXPECT_FALSE(PvT::isMarineRush());  // four alive is not more than four
}

TEST_F(PvTRecognizer, ABarracksNearOurMainIsAProxyUntilGasShows)
{
    Map::getPlayerBases(BroodwarPtr->enemy()).natural = nullptr;
    known(UT::Terran_Barracks, nearOurMain(), 1200);
    EXPECT_EQ(name(scanAt(2000, PvT::Unknown)), "ProxyRush");
    EXPECT_TRUE(PvT::isProxyRush());
    // The limit itself is already outside: 6000 is the default proxyWindow.
    currentFrame = 6000;
    EXPECT_FALSE(PvT::isProxyRush());  // the window is over

    currentFrame = 2000;
    // Five tiles below the centre of the enemy main, so the gas is at home. The Barracks near us
    // is still known; the Refinery outweighs it.
    known(UT::Terran_Refinery, Map::getPlayerBases(BroodwarPtr->enemy()).main->centre + Position(0, 160), 1500);
    EXPECT_FALSE(PvT::isProxyRush());
    // A proxy already named gives way to the gas at home.
    EXPECT_NE(scanAt(2000, PvT::ProxyRush), PvT::ProxyRush);
}

TEST_F(PvTRecognizer, ABuildingAtTheEnemyMainIsNoProxy)
{
    // Same type, start and scan frame as the proxy near our main, but five tiles from the enemy's
    // own centre. The answer is Unknown, not Normal, because frame 2000 is too early for an
    // ordinary opening.
    known(UT::Terran_Barracks, Map::getPlayerBases(BroodwarPtr->enemy()).main->centre - Position(160, 0), 1200);
    EXPECT_EQ(name(scanAt(2000, PvT::Unknown)), "Unknown");
}

TEST_F(PvTRecognizer, AScoutThatFindsNoBarracksInTheEnemyMainSaysProxy)
{
    Director::workerScoutStatus = Status::EnemyBaseScouted;
    // The Depot shows that something was seen, yet no Barracks is among it.
    sight(UT::Terran_Supply_Depot, 900);
    EXPECT_FALSE(scanAt(2400, PvT::Unknown) == PvT::ProxyRush);
    EXPECT_EQ(name(scanAt(2401, PvT::Unknown)), "ProxyRush");
    // A Barracks at home, or a second Command Center, explains the production.
    sight(UT::Terran_Command_Center, 0);
    sight(UT::Terran_Command_Center, 2000);
    // Still frame 2401, where the same scout had just led to a proxy, so the Command Centers alone
    // change the answer.
    EXPECT_FALSE(PvT::isProxyRush());
    clearSightings();
    sight(UT::Terran_Barracks, 1500);
    EXPECT_FALSE(PvT::isProxyRush());
    // A scout still on its way knows nothing yet.
    clearSightings();
    Director::workerScoutStatus = Status::MovingToEnemyBase;
    EXPECT_FALSE(PvT::isProxyRush());
}

TEST_F(PvTRecognizer, AProxyOutnumberedByOurDragoonsIsLeftFrom6000)
{
    Director::workerScoutStatus = Status::EnemyBaseScouted;
    for (int i = 0; i < 3; ++i) mine(UT::Protoss_Dragoon, Position(300 + 40 * i, 300));
    knownMany(UT::Terran_Marine, 3);
    // Three Dragoons against three living Marines: equal numbers do not outnumber, so the proxy
    // stays.
    EXPECT_EQ(scanAt(6500, PvT::ProxyRush), PvT::ProxyRush);
    // Removes the living unit only; its sighting remains. Two Marines now face three Dragoons.
    Units::enemyUnitsByType[UT::Terran_Marine].erase(Units::enemyUnitsByType[UT::Terran_Marine].begin());
    // Back to Unknown, and in the same scan on to an ordinary opening.
    EXPECT_EQ(name(scanAt(6500, PvT::ProxyRush)), "Normal");
}

TEST_F(PvTRecognizer, ABlockedScoutWithoutAProvenWallIsBlockScouting)
{
    // This map has no main choke: the wall cannot be proven.
    Director::workerScoutStatus = Status::ScoutingBlocked;
    EXPECT_FALSE(PvT::isWallIn());
    EXPECT_EQ(name(scanAt(3000, PvT::Unknown)), "BlockScouting");
    // Our side therefore answers a blocked scout as it would a rush.
    EXPECT_TRUE(PvT::isRushSet(PvT::BlockScouting));
}

TEST_F(PvTRecognizer, TheMidGameTurnsBioOnceBioOutnumbersMech)
{
    knownMany(UT::Terran_Marine, 12);
    knownMany(UT::Terran_Medic, 4);
    // Sixteen bio units against seven tanks turn the game bio, but an eighth tank turns it back.
    // Heads are not compared one to one, or sixteen against eight would still be bio.
    knownMany(UT::Terran_Siege_Tank_Siege_Mode, 7);
    EXPECT_EQ(name(scanAt(9000, PvT::MidGameMech)), "MidGameBio");
    // The other tank form on purpose: sieged and unsieged tanks are counted together.
    known(UT::Terran_Siege_Tank_Tank_Mode, Position(1500, 1500));
    EXPECT_EQ(name(scanAt(9000, PvT::MidGameMech)), "MidGameMech");
    EXPECT_EQ(name(scanAt(9000, PvT::MidGameBio)), "MidGameMech");
}

TEST_F(PvTRecognizer, SiegeTanksMakeTheMidGameByTheirNumbers)
{
    sight(UT::Terran_Siege_Tank_Siege_Mode, 6000);
    knownMany(UT::Terran_Siege_Tank_Tank_Mode, 3);
    currentFrame = 7999;
    EXPECT_FALSE(PvT::isMidGameMech());
    currentFrame = 10000;
    EXPECT_FALSE(PvT::isMidGameMech());  // three is not more than four
    // Three tanks are alive; the sighting at 6000 has no unit behind it. One frame later the bar
    // drops from more than four to more than two, and the same three pass.
    currentFrame = 10001;
    EXPECT_TRUE(PvT::isMidGameMech());   // late, more than two will do
}

TEST_F(PvTRecognizer, ThresholdsComeFromTheRecognizersFile)
{
    // Three cases in one text: a number is taken over, a value of the wrong type leaves the
    // default of 4000, and a key under another matchup leaves PvT's window at 6000.
    Config::recognizers = nlohmann::json::parse(R"({"PvT": {"marineFirstBy": 2000, "normalOpeningBy": "soon"}, "PvP": {"proxyWindow": 1}})");
    PvT::resetRecognizerForTests();
    EXPECT_EQ(PvT::recognizerThresholds().marineFirstBy, 2000);
    EXPECT_EQ(PvT::recognizerThresholds().normalOpeningBy, 4000);
    EXPECT_EQ(PvT::recognizerThresholds().proxyWindow, 6000);
    // The number of thresholds that can be set from the file; it changes whenever one is added or
    // removed.
    EXPECT_EQ(PvT::recognizerThresholdFields().size(), 25u);
    // With the default limit of 3500 the second Marine would make this a rush; with 2000 it starts
    // too late. Frame 3000 is also too early for Normal, so Unknown remains.
    sightAll(UT::Terran_Marine, {1000, 2500});
    EXPECT_EQ(name(scanAt(3000, PvT::Unknown)), "Unknown");
}
