// The recognizer's scan over a table, the commit of its result to the opponent record, the
// thresholds read from "recognizers.json" and the worker-rush test every matchup uses.
#include "SquadTestSupport.h"

#include "map/Map.h"
#include "shell/Config.h"
#include "shell/FrameCounter.h"
#include "strategy/EnemyStrategyRecognizer.h"
#include "strategy/Opponent.h"
#include "strategy/PvP.h"
#include "strategy/RecognizerThresholds.h"
#include "strategy/StrategyNames.h"
#include "units/Units.h"

#include <BWAPI/Game.h>

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

using namespace BWAPI;
using EnemyStrategyRecognizer::recognizeEnemyStrategy;

namespace
{
    // Abstract states for the walk cases: the scan handles strategies as plain numbers, so its
    // rules can be tested without the names of a matchup.
    enum State
    {
        S0,
        A,
        B,
        C
    };

    // A table whose predicates answer as told and count how often they were asked.
    struct CountingTable
    {
        // One table entry: in state `from`, if the predicate holds, the state becomes `to`. `cont`
        // tells whether the scan then goes on from the new state or ends there.
        struct Row
        {
            int from;
            bool cont;
            int to;
            bool holds;
        };

        explicit CountingTable(const std::vector<Row> &rows) : asked(rows.size(), 0)
        {
            // Each predicate keeps `this` and its row index, so a copied or moved table would go
            // on counting in the original object; build it in place and leave it there. `holds` is
            // copied, so the rows need not outlive the constructor.
            for (std::size_t i = 0; i < rows.size(); ++i)
                table.push_back({rows[i].from, rows[i].cont, rows[i].to, [this, i, holds = rows[i].holds] {
                                     ++asked[i];
                                     return holds;
                                 }});
        }

        std::vector<int> asked;
        StrategyTransitions table;
    };

    struct WalkCase
    {
        const char *name;
        std::vector<CountingTable::Row> rows;
        int start;
        int end;
        std::vector<int> asked;  // evaluations of each row
    };

    // A scan makes at most ten steps. In the last case S0, A and B follow each other in a ring:
    // nine steps are three full rounds back to S0 and the tenth leads to A, so the rows are asked
    // 4, 3 and 3 times. Rows whose `from` is not the current state are passed over without a call,
    // which is why their counts stay 0.
    const WalkCase walkCases[] = {
        {"no entry holds: the state stays", {{S0, false, A, false}, {S0, true, B, false}}, S0, S0, {1, 1}},
        {"a stopping entry ends the scan", {{S0, false, A, true}, {A, false, B, true}}, S0, A, {1, 0}},
        {"a continuing entry scans again from the new state", {{S0, true, A, true}, {A, false, B, true}}, S0, B, {1, 1}},
        {"entries of other states are never asked", {{A, false, B, true}, {S0, false, C, true}, {B, false, C, true}}, S0, C, {0, 1, 0}},
        {"the first entry that holds wins", {{S0, false, A, false}, {S0, false, B, true}, {S0, false, C, true}}, S0, B, {1, 1, 0}},
        {"a rescan starts at the table's top", {{A, false, C, true}, {S0, true, A, true}}, S0, C, {1, 1}},
        {"a guard ends the scan without a change", {{S0, false, S0, true}, {S0, true, A, true}}, S0, S0, {1, 0}},
        {"a continuing entry back to its own state stops after ten steps", {{S0, true, S0, true}}, S0, S0, {10}},
        {"a continuing cycle stops after ten steps", {{S0, true, A, true}, {A, true, S0, true}}, S0, S0, {5, 5}},
        {"ten steps end where the tenth led", {{S0, true, A, true}, {A, true, B, true}, {B, true, S0, true}}, S0, A, {4, 3, 3}},
    };

    class RecognizerWalk : public testing::TestWithParam<WalkCase>
    {
    };

    // Runs the scan and the commit against the global opponent record. Both lists start empty, so
    // a test can compare a whole list, and frame 700 differs from the initial changeFrame of 0, so
    // an unwanted commit shows in either place.
    class RecognizerCommit : public testing::Test
    {
    protected:
        void SetUp() override
        {
            Opponent::gameRecord = {{"enemyStrategy", nlohmann::json::array()}, {"myStrategy", nlohmann::json::array()}};
            currentFrame = 700;
        }
        void TearDown() override
        {
            Opponent::gameRecord = nlohmann::json::object();
            currentFrame = 0;
        }

        // The frame's scan and the commit of its result, as an engine runs them.
        void recognize(const StrategyTransitions &table)
        {
            // The scan is an argument, so it finishes before the commit starts: it sees the old
            // strategy, and the commit gets both the old one and the one where the chain ended.
            EnemyStrategyRecognizer::commitEnemyStrategy(enemyStrategy, changeFrame, recognizeEnemyStrategy(table, enemyStrategy),
                                                         StrategyNames::pvpEnemy);
        }

        int enemyStrategy = PvP::Unknown;
        int changeFrame = 0;
    };
}

TEST_P(RecognizerWalk, EndsInTheStateTheTableLeadsTo)
{
    const WalkCase &c = GetParam();
    CountingTable t(c.rows);
    EXPECT_EQ(recognizeEnemyStrategy(t.table, c.start), c.end) << c.name;
    EXPECT_EQ(t.asked, c.asked) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Tables, RecognizerWalk, testing::ValuesIn(walkCases));

TEST_F(RecognizerCommit, AChainRecordsOnlyWhereItEnds)
{
    // Unknown leads to TwoGate, which continues, and TwoGate to ZealotAllIn, which stops. TwoGate
    // held only within the scan, so the record gets one entry, with the final name and the current
    // frame.
    CountingTable t({{PvP::Unknown, true, PvP::TwoGate, true}, {PvP::TwoGate, false, PvP::ZealotAllIn, true}});
    recognize(t.table);
    EXPECT_EQ(enemyStrategy, PvP::ZealotAllIn);
    EXPECT_EQ(changeFrame, 700);
    EXPECT_EQ(Opponent::gameRecord["enemyStrategy"], nlohmann::json::parse(R"([[700,"ZealotAllIn"]])"));
}

TEST_F(RecognizerCommit, AChainBackToTheStartRecordsNothing)
{
    // The strategy changes twice inside the scan but ends where it began. The commit compares only
    // the two ends, so changeFrame keeps its 0 as well.
    CountingTable t({{PvP::Unknown, true, PvP::ProxyRush, true}, {PvP::ProxyRush, false, PvP::Unknown, true}});
    recognize(t.table);
    EXPECT_EQ(enemyStrategy, PvP::Unknown);
    EXPECT_EQ(changeFrame, 0);
    EXPECT_TRUE(Opponent::gameRecord["enemyStrategy"].empty());

    // This entry leads back to its own state until the step limit ends the scan, which again
    // leaves nothing to record.
    CountingTable loop({{PvP::Unknown, true, PvP::Unknown, true}});
    recognize(loop.table);
    EXPECT_TRUE(Opponent::gameRecord["enemyStrategy"].empty());
}

TEST_F(RecognizerCommit, OurStrategyIsRecordedOnlyWhenItChanges)
{
    int ours = 2;
    // The same value returns false and must write nothing; the single entry expected below would
    // otherwise have a second one beside it.
    EXPECT_FALSE(EnemyStrategyRecognizer::commitOurStrategy(ours, 2, StrategyNames::pvpOur));
    EXPECT_TRUE(EnemyStrategyRecognizer::commitOurStrategy(ours, 3, StrategyNames::pvpOur));
    EXPECT_EQ(ours, 3);
    EXPECT_EQ(Opponent::gameRecord["myStrategy"], nlohmann::json::parse(R"([[700,"AntiZealotRush"]])"));
}

namespace
{
    struct OverrideCase
    {
        const char *document;
        // Empty when the document gives no usable override, so that the caller can keep its
        // default.
        std::optional<int> proxyWindow;
    };

    // The limits of int are accepted and one step beyond either is refused. The larger numbers
    // would pass if they were merely narrowed to 32 bits: 4294967296 would become 0 and
    // 18446744073709551615 would become -1. A whole number written as 4000.0 is a float to the
    // parser and is refused too. Names must match in case, and a document or section that is not
    // an object yields no override instead of an error.
    const OverrideCase overrideCases[] = {
        {R"({"PvP":{"proxyWindow":4000}})", 4000},
        {R"({"PvP":{"proxyWindow":-7}})", -7},
        {R"({"PvP":{"proxyWindow":2147483647}})", INT_MAX},
        {R"({"PvP":{"proxyWindow":-2147483648}})", INT_MIN},
        {R"({"PvP":{"proxyWindow":2147483648}})", std::nullopt},
        {R"({"PvP":{"proxyWindow":4294967296}})", std::nullopt},
        {R"({"PvP":{"proxyWindow":18446744073709551615}})", std::nullopt},
        {R"({"PvP":{"proxyWindow":-2147483649}})", std::nullopt},
        {R"({"PvP":{"proxyWindow":4000.0}})", std::nullopt},
        {R"({"PvP":{"proxyWindow":"4000"}})", std::nullopt},
        {R"({"PvP":{"proxyWindow":true}})", std::nullopt},
        {R"({"PvP":{"proxyWindow":null}})", std::nullopt},
        {R"({"PvP":{"proxyWindow":[4000]}})", std::nullopt},
        {R"({"PvP":{"proxyWindow":{"v":4000}}})", std::nullopt},
        {R"({"PvP":{"proxywindow":4000}})", std::nullopt},
        {R"({"PvT":{"proxyWindow":4000}})", std::nullopt},
        {R"({"PvP":3})", std::nullopt},
        {R"([{"PvP":{"proxyWindow":4000}}])", std::nullopt},
        {R"("PvP")", std::nullopt},
    };

    class ThresholdOverride : public testing::TestWithParam<OverrideCase>
    {
    };

    // The thresholds are kept after their first read, so each test has to start with a reset or it
    // would see the values an earlier test loaded.
    class PvPThresholds : public testing::Test
    {
    protected:
        void SetUp() override { PvP::resetRecognizerForTests(); }
        void TearDown() override
        {
            // The document is emptied before the reset, so the next read finds no overrides and
            // later tests get the defaults.
            Config::recognizers = nlohmann::json::object();
            PvP::resetRecognizerForTests();
        }
    };
}

TEST_P(ThresholdOverride, OnlyAnIntegerThatFitsOverrides)
{
    const OverrideCase &c = GetParam();
    EXPECT_EQ(RecognizerThresholds::overrideOf(nlohmann::json::parse(c.document), "PvP", "proxyWindow"), c.proxyWindow)
        << c.document;
}

INSTANTIATE_TEST_SUITE_P(Documents, ThresholdOverride, testing::ValuesIn(overrideCases));

TEST_F(PvPThresholds, AnIntegerMemberChangesItsThresholdAndNothingElse)
{
    // Two members are integers and take effect. 1500.5 is not an integer, "speed" is not a
    // threshold name, and the thresholds the document leaves out keep their defaults, 640 and 2
    // among them.
    Config::recognizers = nlohmann::json::parse(R"({"PvP":{"proxyWindow":4000,"proxyMainDist":1500.5,"speed":3,"midGameFrom":9000}})");
    const PvP::RecognizerThresholds &t = PvP::recognizerThresholds();
    EXPECT_EQ(t.proxyWindow, 4000);
    EXPECT_EQ(t.proxyMainDist, 1500);
    EXPECT_EQ(t.midGameFrom, 9000);
    EXPECT_EQ(t.proxyNaturalDist, 640);
    EXPECT_EQ(t.workerRushMinWorkers, 2);
}

TEST_F(PvPThresholds, AreReadOnceUntilReset)
{
    Config::recognizers = nlohmann::json::parse(R"({"PvP":{"earlyRoboBy":100}})");
    EXPECT_EQ(PvP::recognizerThresholds().earlyRoboBy, 100);
    // Emptying the document does not touch the values already read: 100 stays until the reset, and
    // only the read after it returns the default of 7500.
    Config::recognizers = nlohmann::json::object();
    EXPECT_EQ(PvP::recognizerThresholds().earlyRoboBy, 100);
    PvP::resetRecognizerForTests();
    EXPECT_EQ(PvP::recognizerThresholds().earlyRoboBy, 7500);
}

TEST_F(PvPThresholds, EveryNameOfTheRecordIsRead)
{
    // Every threshold named in a document, each with its own value: none keeps its default.
    const char *const names[] = {"fastExpansionNexusBy", "workerRushWindow", "workerRushMinWorkers", "zealotFirstBy", "zealotSecondBy",
                                 "gatewaySecondBy", "proxyWindow", "proxyMainDist", "proxyNaturalDist", "proxyFirstPylonBy",
                                 "proxyFirstProdBy", "proxySecondPylonBy", "zealotAllInEarlyWindow", "zealotAllInEarlyZealotsBy",
                                 "zealotAllInEarlyZealotCount", "zealotAllInMidWindow", "zealotAllInMidZealotsBy",
                                 "zealotAllInMidZealotCount", "zealotAllInMidLiveZealots", "zealotAllInLateZealotsBy",
                                 "zealotAllInLateZealotCount", "dragoonAllInWindow", "dragoonAllInGateCount", "earlyRoboBy",
                                 "dtRushArchivesBy", "dtRushFirstDtBy", "turtleCannon2By", "turtleCannon3By", "turtleCannon4By",
                                 "turtleCannon5By", "dtSuspectCoreAgeBy", "dtSuspectWindow", "midGameFrom"};
    nlohmann::json pvp = nlohmann::json::object();
    // Values count up from 1 in the order of `names`, so slot i of the record must hold i + 1. A
    // name that is not read, or is stored in the wrong field, shows up at its own index.
    int value = 1;
    for (const char *name : names) pvp[name] = value++;
    Config::recognizers = {{"PvP", pvp}};
    const PvP::RecognizerThresholds &t = PvP::recognizerThresholds();
    const int *fields = &t.fastExpansionNexusBy;
    // The loop reads the record as a row of ints from its first field, so it must consist of
    // exactly 33 of them. A new threshold needs its name at the matching place in `names` and a
    // higher count both here and in the loop.
    static_assert(sizeof(PvP::RecognizerThresholds) == 33 * sizeof(int));
    for (int i = 0; i < 33; ++i) EXPECT_EQ(fields[i], i + 1) << names[i];
}

namespace
{
    // Our main in the left room, the enemy's in the right one, a corridor between.
    class WorkerRush : public SquadHostTest
    {
    protected:
        // Set in the constructor because the test framework runs that before SetUp(), so the race
        // is known by the time the fixture is set up.
        WorkerRush() { enemyRace = Races::Protoss; }
        host::MapData makeMap() override
        {
            using Side = host::MapBuilder::Side;
            // The rooms cover tile columns 0 to 27 and 36 to 63. The corridor's ends lie on the
            // last column of the left room and the first of the right one, so it joins them across
            // the gap of eight columns.
            return host::MapBuilder(64, 64)
                .name("Rooms")
                .room(0, 0, 28, 64)
                .room(36, 0, 28, 64)
                .corridor({27, 32}, {36, 32}, 4)
                .startLocation(ourStart)
                .base(ourStart, Side::Left, Side::Top)
                .startLocation(enemyStart)
                .base(enemyStart, Side::Right, Side::Bottom)
                .build();
        }
        // Places n enemy Probes in a row, 24 pixels apart, going right from `at`.
        void probes(int n, Position at)
        {
            for (int i = 0; i < n; ++i) theirs(UnitTypes::Protoss_Probe, at + Position(24 * i, 0));
        }
        // Five tiles below the centre of our main. The main must exist, as the pointer is used
        // unchecked.
        Position inOurMain() { return Map::getMyMain()->centre + Position(0, 160); }
    };
}

TEST_F(WorkerRush, CountsProbesInOurMainBeforeTheWindow)
{
    ASSERT_NE(Map::getMyMain(), nullptr);
    probes(3, inOurMain());
    currentFrame = 100;
    EXPECT_TRUE(EnemyStrategyRecognizer::isEnemyWorkerRush(6000, 2));
    EXPECT_FALSE(EnemyStrategyRecognizer::isEnemyWorkerRush(6000, 3));  // strictly more than the minimum
    // The window excludes its end: with 6000, frame 5999 still counts and frame 6000 does not.
    currentFrame = 5999;
    EXPECT_TRUE(EnemyStrategyRecognizer::isEnemyWorkerRush(6000, 2));
    currentFrame = 6000;
    EXPECT_FALSE(EnemyStrategyRecognizer::isEnemyWorkerRush(6000, 2));
}

TEST_F(WorkerRush, AZealotWithTheProbesIsAnAttack)
{
    // These three Probes alone would be a rush with a minimum of 2, as the test above shows, so
    // the false result comes from the Zealot.
    probes(3, inOurMain());
    theirs(UnitTypes::Protoss_Zealot, inOurMain() + Position(0, 64));
    currentFrame = 100;
    EXPECT_FALSE(EnemyStrategyRecognizer::isEnemyWorkerRush(6000, 2));
}

TEST_F(WorkerRush, ProbesOutsideOurMainDoNotCount)
{
    // Three Probes exist but only two stand in our main, which is not more than the minimum of 2.
    // The one added at the end makes it three there and turns the answer.
    probes(2, inOurMain());
    // Across the corridor, in the other room.
    probes(1, Position(40 * 32, 30 * 32));
    currentFrame = 100;
    EXPECT_FALSE(EnemyStrategyRecognizer::isEnemyWorkerRush(6000, 2));
    probes(1, inOurMain() + Position(0, 48));
    EXPECT_TRUE(EnemyStrategyRecognizer::isEnemyWorkerRush(6000, 2));
}
