/*
 * Checks how a cluster of units decides between attacking, regrouping and moving, first on
 * hand-made simulation results and then through a whole squad on a test map. The decision tests
 * feed results frame by frame into the cluster's history and read back both the returned decision
 * and the recorded one, which may differ. The storm tests check a multiplier and its log file in a
 * temporary directory. The squad tests place real units, build clusters and run updates, with a
 * frozen clock where the number of simulations matters.
 */
#include "SquadTestSupport.h"

#include "combat/AttackBaseSquad.h"
#include "combat/AttackDecision.h"
#include "combat/CombatSim.h"
#include "combat/CombatSimClock.h"
#include "combat/General.h"
#include "map/Base.h"
#include "map/Choke.h"
#include "map/Map.h"
#include "map/PathFinding.h"
#include "map/PlayerBases.h"
#include "shell/Config.h"
#include "shell/FrameCounter.h"
#include "units/Units.h"

#include <BWAPI/Game.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

using namespace BWAPI;
namespace U = BWAPI::UnitTypes;

namespace
{

    // Results of consecutive frames: each is stamped with the frame it is decided in.
    class DecisionTest : public SquadHostTest
    {
    protected:
        // The cluster starts close to home at 0.1, where the loss table expects a threshold factor
        // of 1.2 - 0.4 * 0.1 = 1.16. Frames start at 100, and the helpers below count on from
        // there.
        void SetUp() override
        {
            SquadHostTest::SetUp();
            zealot = mine(U::Protoss_Zealot, {600, 600});
            cluster = std::make_shared<UnitCluster>(zealot);
            cluster->percentToEnemyMain = 0.1;
            currentFrame = 100;
        }

        // Works on a copy of the result, so the shared constants stay unchanged while the decision
        // may write its aggression and threshold into the copy. The frame advances after the call,
        // which makes successive calls consecutive frames; the hold-on rules depend on that, since
        // a gap in the frames restarts the history.
        template <typename Decide>
        bool next(CombatSimResult result, Decide decide)
        {
            result.frame = currentFrame;
            const bool decision = decide(result);
            ++currentFrame;
            return decision;
        }

        bool attacking(const CombatSimResult &r, AttackDecision::Surroundings s = {})
        {
            return next(r, [&](CombatSimResult &x) { return AttackDecision::decideWhileAttacking(*cluster, x, 0.0, s); });
        }
        bool regrouping(const CombatSimResult &r, AttackDecision::Surroundings s = {})
        {
            return next(r, [&](CombatSimResult &x) { return AttackDecision::decideWhileRegrouping(*cluster, x, 0.0, 0.0, s); });
        }
        bool moving(const CombatSimResult &r, AttackDecision::Surroundings s = {})
        {
            return next(r, [&](CombatSimResult &x) { return AttackDecision::decideWhileMoving(*cluster, x, 0.0, 0.0, s); });
        }

        // Pairs the weighed result with the decision recorded for it, which is not necessarily the
        // one returned. Needs at least one decision since the history was last cleared, because
        // back() on an empty container is undefined.
        const std::pair<CombatSimResult, bool> &newest() const { return cluster->recentSimResults.back(); }

        std::shared_ptr<MyUnitImpl> zealot;
        std::shared_ptr<UnitCluster> cluster;
    };

    // The first four numbers are our value before and after the fight, then the enemy's. Here
    // nobody loses anything; in the second result we lose all 50 while the enemy loses 20 of 40.
    const CombatSimResult favourable = simResult(100, 100, 40, 40);
    const CombatSimResult losing = simResult(50, 0, 40, 20);

    // Calls the rule directly, without history, so each row depends on its own numbers alone. In
    // the rows for the final rule we lose 20 percent and the enemy 40, a difference of 0.2. With d
    // = 1.2 the limit is 0.2 / (1.2 * 0.95) = 0.175 at aggression 0.95, which is passed, and 0.2 /
    // (1.2 * 0.8) = 0.208 at 0.8, which is not.
    TEST_F(DecisionTest, LossRuleTable)
    {
        struct Case
        {
            const char *name;
            CombatSimResult result;
            bool undetected;
            int vanguardDistance;
            double p;
            double aggression;
            bool attack;
            double thresholdFactor;
        };
        // The threshold factor tells which rule decided: 1.0 where an earlier rule settled the
        // matter, 1.2 - 0.4 * p where the final rule was reached. The rows for an undetected enemy
        // differ in distance, 400 against 600, as well as in losses.
        const std::vector<Case> cases = {
            {"we have nothing to lose", simResult(0, 0, 100, 100), false, 0, 0.1, 1.0, true, 1.0},
            {"no loss for us even if the enemy loses nothing", simResult(100, 100, 40, 40), false, 0, 0.1, 1.0, true, 1.0},
            {"a clearly winning trade at full aggression", simResult(100, 94, 40, 0), false, 0, 0.1, 1.0, true, 1.0},
            {"losing everything", simResult(50, 0, 40, 20), false, 0, 0.1, 1.0, false, 1.16},
            {"undetected enemy far off, small loss", simResult(100, 90, 100, 100), true, 600, 0.1, 1.0, true, 1.0},
            {"undetected enemy close, no net gain", simResult(100, 50, 100, 60), true, 400, 0.1, 1.0, false, 1.0},
            {"undetected enemy far off, large loss goes on to the trade rule", simResult(100, 70, 100, 0), true, 600, 0.1, 1.0,
             true, 1.0},
            {"below full aggression the share rule decides", simResult(100, 60, 100, 0), false, 0, 0.5, 0.9, true, 1.0},
            {"the final rule: loss difference above 0.2 / (d a)", simResult(100, 80, 1000, 600), false, 0, 0.0, 0.95, true, 1.2},
            {"the final rule falls short at lower aggression", simResult(100, 80, 1000, 600), false, 0, 0.0, 0.8, false, 1.2},
            {"no aggression never passes the final rule", simResult(100, 80, 1000, 100), false, 0, 0.0, 0.0, false, 1.2},
        };
        for (const Case &c : cases)
        {
            SCOPED_TRACE(c.name);
            CombatSimResult r = c.result;
            r.enemyHasUndetected = c.undetected;
            cluster->vanguardDistToTarget = c.vanguardDistance;
            cluster->percentToEnemyMain = c.p;
            const AttackDecision::Verdict v = AttackDecision::shouldAttack(r, *cluster, c.aggression);
            EXPECT_EQ(v.attack, c.attack);
            EXPECT_NEAR(v.thresholdFactor, c.thresholdFactor, 1e-9);
        }
    }

    // The second expectation comes to 0.875 * 0.9 = 0.7875 and the third to 0.75 * 0.5 = 0.375.
    // The first and last pin the two cases without any reduction: still near home, and nothing
    // left behind.
    TEST(AttackAggression, FallsWithReinforcementsBehindOnceAwayFromHome)
    {
        EXPECT_DOUBLE_EQ(AttackDecision::positionAggression(0.19, 0.1, 0.5), 1.0);
        EXPECT_DOUBLE_EQ(AttackDecision::positionAggression(0.5, 0.25, 0.1), (1 - 0.5 * 0.5 * 0.5) * 0.9);
        EXPECT_DOUBLE_EQ(AttackDecision::positionAggression(0.5, 0.25, 0.5), (1 - 0.5 * 0.5) * 0.5);
        EXPECT_DOUBLE_EQ(AttackDecision::positionAggression(0.5, 0.0, 0.0), 1.0);
    }

    // A moving cluster follows the gate at once, whatever the rows before it left in the history,
    // and the refusal itself is what gets recorded.
    TEST_F(DecisionTest, GatesStopAMovingClusterAndRecordTheRefusal)
    {
        struct Case
        {
            const char *name;
            bool ratioGate;
            bool exchangeGate;
            CombatSimResult result;
            bool attack;
        };
        // The ratio rows sit on both sides of the limit: 81 * 1.25 = 101.25 exceeds our 100, while
        // 79 * 1.25 = 98.75 does not. In the exchange rows we lose nothing, so the gain is the
        // enemy's loss: 0 is too little and 10 is enough.
        const std::vector<Case> cases = {
            {"no gates", false, false, simResult(100, 100, 81, 81), true},
            {"ratio gate: enemy x 1.25 above ours", true, false, simResult(100, 100, 81, 81), false},
            {"ratio gate: enemy x 1.25 below ours", true, false, simResult(100, 100, 79, 79), true},
            {"ratio gate ignores an empty enemy side", true, false, simResult(100, 100, 0, 0), true},
            {"exchange gate: gain below the minimum", false, true, simResult(100, 100, 40, 40), false},
            {"exchange gate: gain above the minimum", false, true, simResult(100, 100, 40, 30), true},
        };
        for (const Case &c : cases)
        {
            SCOPED_TRACE(c.name);
            Config::settings.attackRatioGate.enabled = c.ratioGate;
            Config::settings.exchangeGate.enabled = c.exchangeGate;
            EXPECT_EQ(moving(c.result), c.attack);
            EXPECT_EQ(newest().second, c.attack);
        }
    }

    // Ten attacks and then ten refusals, all within the 48-frame window. At the ninth refusal the
    // attacks still lead 10 to 9 and the cluster stays; the tenth makes it 10 to 10, and a tie is
    // not enough to stay.
    TEST_F(DecisionTest, AttackingClusterHoldsOnThroughSixRefusalsThenFollowsTheMajority)
    {
        for (int i = 0; i < 10; ++i) ASSERT_TRUE(attacking(favourable));
        std::vector<bool> decisions;
        for (int i = 0; i < 10; ++i) decisions.push_back(attacking(losing));
        // Five refusals in a row are ridden out; from the sixth the 48-frame majority (10 attacks) rules.
        EXPECT_EQ(decisions, (std::vector<bool>{true, true, true, true, true, true, true, true, true, false}));
        // The refusals themselves were recorded, not the held-on decision.
        EXPECT_FALSE(newest().second);
    }

    // Covers the exceptions to holding on: no earlier entry, an enemy that has grown, and a gap in
    // the frames.
    TEST_F(DecisionTest, AttackingClusterLetsGoAtOnceWhenTheEnemyGrowsOrWithoutHistory)
    {
        EXPECT_FALSE(attacking(losing)) << "a single entry is no history to hold on to";

        for (int i = 0; i < 3; ++i) attacking(simResult(100, 100, 100, 100));
        // Growth is measured against the frame before, and exactly 20 percent, from 100 to 120, is
        // still allowed. The next limit is therefore 120 * 1.2 = 144, which 145 exceeds.
        EXPECT_TRUE(attacking(simResult(50, 0, 120, 100))) << "20 percent more enemy is still the same fight";
        EXPECT_FALSE(attacking(simResult(50, 0, 145, 100))) << "more than 20 percent over the previous frame";

        cluster->recentSimResults.clear();
        for (int i = 0; i < 3; ++i) attacking(favourable);
        ++currentFrame; // a frame without a decision starts the history afresh
        EXPECT_FALSE(attacking(losing));
    }

    // Going in takes two things: twelve favourable frames in a row and a unit count that has not
    // grown within them. The fifth argument of simResult is our unit count.
    TEST_F(DecisionTest, RegroupingClusterGoesInAfterTwelveFavourableFramesOnceNoUnitsAreJoining)
    {
        std::vector<bool> decisions;
        for (int i = 0; i < 12; ++i) decisions.push_back(regrouping(simResult(100, 100, 40, 40, 5)));
        // One true in the list, and that one at the end, means the first eleven favourable frames
        // were all held back.
        EXPECT_EQ(std::count(decisions.begin(), decisions.end(), true), 1);
        EXPECT_TRUE(decisions.back());

        // Twelve in a row, but the cluster is still growing within the window.
        cluster->recentSimResults.clear();
        // The count rises from 4 to 5 on the thirteenth frame, so the cluster waits for the
        // newcomers. The weighing itself was favourable, and that is what the history keeps.
        for (int i = 0; i < 12; ++i) regrouping(simResult(100, 100, 40, 40, 4));
        EXPECT_FALSE(regrouping(simResult(100, 100, 40, 40, 5)));
        EXPECT_TRUE(newest().second);

        EXPECT_FALSE(regrouping(losing));
    }

    // Above a supply of 380 the result is not weighed at all: even a lost fight is accepted and
    // recorded as an attack. The value -1 for aggression and threshold marks such an entry, since
    // no weighing produced them. At 380 exactly the normal rules apply again and refuse.
    TEST_F(DecisionTest, MaxedArmyWithoutReinforcementsGoesInUnweighed)
    {
        AttackDecision::Surroundings s;
        s.supplyUsed = 381;
        EXPECT_TRUE(regrouping(losing, s));
        EXPECT_TRUE(newest().second);
        EXPECT_EQ(newest().first.aggression, -1.0);
        EXPECT_EQ(newest().first.thresholdFactor, -1.0);

        s.supplyUsed = 380;
        EXPECT_FALSE(regrouping(losing, s));
    }

    // Reads the aggression back from the recorded entry, since the decision itself returns no more
    // than yes or no. The factors multiply: an attack starts from 1.2, so a natural at 700 gives
    // 1.2 * 1.6 = 1.92 and the storm guard gives 1.2 * 0.55 = 0.66.
    TEST_F(DecisionTest, AggressionRecordedForEachActivity)
    {
        struct Case
        {
            const char *name;
            UnitCluster::Activity activity;
            int naturalDistance;
            double storm;
            int supply;
            double aggression;
        };
        using A = UnitCluster::Activity;
        // A distance of -1 means there is no natural. While moving or attacking its effect fades
        // with distance: 2.0 up to 500, 1.6 at 700 and none from 800. While regrouping it is a
        // plain step, doubling 0.8 below 500 and doing nothing from 500 on. The storm multiplier
        // leaves a regrouping cluster at 0.8.
        const std::vector<Case> cases = {
            {"moving, no natural", A::Moving, -1, 1.0, 0, 1.0},
            {"moving, natural at 800", A::Moving, 800, 1.0, 0, 1.0},
            {"moving, natural at 700", A::Moving, 700, 1.0, 0, 1.6},
            {"moving, natural at 500", A::Moving, 500, 1.0, 0, 2.0},
            {"moving, natural at 100", A::Moving, 100, 1.0, 0, 2.0},
            {"moving under storm guard", A::Moving, -1, 0.55, 0, 0.55},
            {"attacking", A::Attacking, -1, 1.0, 0, 1.2},
            {"attacking, natural at 700", A::Attacking, 700, 1.0, 0, 1.2 * 1.6},
            {"attacking with a big army", A::Attacking, -1, 1.0, 340, 1.4},
            {"attacking under storm guard", A::Attacking, -1, 0.55, 0, 1.2 * 0.55},
            {"regrouping", A::Regrouping, -1, 0.55, 0, 0.8},
            {"regrouping, natural at 499", A::Regrouping, 499, 1.0, 0, 1.6},
            {"regrouping, natural at 500", A::Regrouping, 500, 1.0, 0, 0.8},
        };
        for (const Case &c : cases)
        {
            SCOPED_TRACE(c.name);
            AttackDecision::Surroundings s;
            s.naturalDistance = c.naturalDistance;
            s.stormMultiplier = c.storm;
            s.supplyUsed = c.supply;
            // Every row starts without history, so no hold-on or waiting rule carries over from
            // the row before.
            cluster->recentSimResults.clear();
            if (c.activity == A::Moving) moving(losing, s);
            else if (c.activity == A::Attacking) attacking(losing, s);
            else regrouping(losing, s);
            EXPECT_NEAR(newest().first.aggression, c.aggression, 1e-9);
        }
    }

    // The base is highest while containing a choke and lowest in flight. The 0.8 for fleeing
    // equals what the table above expects of a regrouping cluster whose sub-activity was never
    // set.
    TEST_F(DecisionTest, RegroupingBaseFollowsTheSubActivity)
    {
        struct Case
        {
            UnitCluster::SubActivity sub;
            double aggression;
        };
        for (const Case &c : {Case{UnitCluster::SubActivity::ContainChoke, 1.2}, Case{UnitCluster::SubActivity::StandGround, 1.0},
                              Case{UnitCluster::SubActivity::Flee, 0.8}})
        {
            cluster->subActivity = c.sub;
            regrouping(losing);
            EXPECT_NEAR(newest().first.aggression, c.aggression, 1e-9);
        }
    }

    // Two rooms joined by a corridor: a real choke for the through-choke results.
    host::MapData twoRoomsMap(BWAPI::TilePosition ourStart, BWAPI::TilePosition enemyStart)
    {
        using Side = host::MapBuilder::Side;
        // The rooms cover tile columns 1 to 28 and 35 to 62, and the corridor fills the columns 29
        // to 34 between them along row 32. It is the one link between the rooms, so a ground path
        // from one to the other has to use it.
        return host::MapBuilder(64, 64)
            .name("Two rooms")
            .room(1, 1, 28, 62)
            .room(35, 1, 28, 62)
            .corridor({29, 32}, {34, 32}, 2)
            .startLocation(ourStart)
            .base(ourStart, Side::Left, Side::Top)
            .startLocation(enemyStart)
            .base(enemyStart, Side::Right, Side::Bottom)
            .build();
    }

    class ChokeDecisionTest : public DecisionTest
    {
    protected:
        host::MapData makeMap() override { return twoRoomsMap(ourStart, enemyStart); }

        // Both ends lie at height 1040, which is tile row 32, in column 12 of the left room and
        // column 50 of the right one, so the path leads straight through the corridor. Null would
        // mean that no narrow choke was found, hence the assertions in the tests.
        Choke *corridor() { return PathFinding::getNarrowChokeOnPath(400, 1040, 1600, 1040, U::Protoss_Dragoon); }
    };

    // At 0.8 of the way the factor is (1.2 - 0.32) * 0.8 = 0.704; at 0.7 the extra 0.8 does not
    // apply yet and it stays 0.92.
    TEST_F(ChokeDecisionTest, ChokeLowersThresholdDeepInEnemyTerritoryAndStopsAnAttack)
    {
        Choke *choke = corridor();
        ASSERT_NE(choke, nullptr);
        CombatSimResult r = losing;
        r.choke = choke;
        cluster->percentToEnemyMain = 0.8;
        EXPECT_NEAR(AttackDecision::shouldAttack(r, *cluster, 1.0).thresholdFactor, (1.2 - 0.32) * 0.8, 1e-9);
        cluster->percentToEnemyMain = 0.7;
        EXPECT_NEAR(AttackDecision::shouldAttack(r, *cluster, 1.0).thresholdFactor, 1.2 - 0.28, 1e-9);

        // An attacking cluster holding on lets go the frame its fight starts to pass the choke.
        cluster->percentToEnemyMain = 0.1;
        // The first losing result passes no choke and is ridden out. The second has the same
        // values and differs by its choke alone, so the choke is what ends the attack.
        for (int i = 0; i < 3; ++i) attacking(favourable);
        EXPECT_TRUE(attacking(losing));
        EXPECT_FALSE(attacking(r));
    }

    // Width and length are written straight into the choke found on the map, so one map serves all
    // the cases.
    TEST_F(ChokeDecisionTest, RegroupingThroughAChokeWeighsItsWidthAndLength)
    {
        Choke *choke = corridor();
        ASSERT_NE(choke, nullptr);
        struct Case
        {
            int width;
            int length;
            double base;
        };
        // Narrower than 128 costs aggression: 0.1 at 88 and 0.2 at 20, while 200 brings no bonus.
        // Length 64 costs 0.175, and 500, almost eight times as long, just twice that. The two add
        // up: 0.8 - 0.1 - 0.175 = 0.525 in the second case and 0.25 in the third.
        for (const Case &c : {Case{128, 0, 0.8}, Case{88, 64, 0.8 - 0.1 - 0.175}, Case{20, 500, 0.8 - 0.2 - 0.35},
                              Case{200, 0, 0.8}})
        {
            choke->width = c.width;
            choke->length = c.length;
            CombatSimResult r = losing;
            r.choke = choke;
            regrouping(r);
            EXPECT_NEAR(newest().first.aggression, c.base, 1e-9) << c.width << " " << c.length;
        }
    }

    // ---- the storm window ----

    class StormWindowTest : public SquadHostTest
    {
    protected:
        // The log is written to a path relative to the working directory, so the test moves into a
        // directory of its own. The process id in its name keeps test processes running at the
        // same time apart. The remembered log state outlives a test and is reset; otherwise a
        // state already logged by an earlier test would produce no line here.
        void SetUp() override
        {
            SquadHostTest::SetUp();
            previous = std::filesystem::current_path();
            dir = std::filesystem::temp_directory_path() / ("storm-window-" + std::to_string(::getpid()));
            std::filesystem::create_directories(dir / "bwapi-data" / "write");
            std::filesystem::current_path(dir);
            AttackDecision::stormWindowLogged = {};
        }
        // The working directory is restored first, so that the process is no longer standing in
        // the directory being removed.
        void TearDown() override
        {
            std::filesystem::current_path(previous);
            std::filesystem::remove_all(dir);
            SquadHostTest::TearDown();
        }

        // A file that does not exist yields an empty list, which is how the tests see that nothing
        // was logged.
        std::vector<std::string> lines()
        {
            std::vector<std::string> result;
            std::ifstream in("bwapi-data/write/kestrimbard_htpipe.txt");
            for (std::string line; std::getline(in, line);) result.push_back(line);
            return result;
        }

        // Leaves a timing entry without creating a unit, which is enough for the type to count as
        // seen.
        void seen(UnitType type) { Units::enemyUnitTimings[type].push_back({0, 0}); }

        // The last-seen frame is set by hand because the tests move the frame counter without
        // running the unit registry.
        void depotSeenAt(int frame)
        {
            auto hatchery = theirs(U::Zerg_Hatchery, {40 * 32, 20 * 32});
            hatchery->lastSeenFrame = frame;
            Units::enemyUnitsByType[U::Zerg_Hatchery].insert(hatchery);
        }

        std::filesystem::path previous;
        std::filesystem::path dir;
    };

    // With the enemy's storm unit seen, the guard lowers the multiplier to 0.55 and the window
    // setting alone to 0.8. The call with both settings off logs nothing.
    TEST_F(StormWindowTest, StormTechClosesTheWindow)
    {
        seen(U::Protoss_High_Templar);
        EXPECT_EQ(AttackDecision::stormWindowMultiplier(), 1.0) << "both settings off";

        Config::settings.stormGuard.enabled = true;
        currentFrame = 5000;
        EXPECT_DOUBLE_EQ(AttackDecision::stormWindowMultiplier(), 0.55);
        currentFrame = 5001;
        EXPECT_DOUBLE_EQ(AttackDecision::stormWindowMultiplier(), 0.55);
        // Two calls in the same state leave one line, stamped with the frame of the first: the log
        // records changes of state, not calls.
        EXPECT_EQ(lines(), (std::vector<std::string>{"HTPIPE SWIN frame=5000 state=CLOSED(storm online)"}));

        Config::settings.stormGuard.enabled = false;
        Config::settings.stormWindow.enabled = true;
        EXPECT_DOUBLE_EQ(AttackDecision::stormWindowMultiplier(), 0.8);
    }

    // The boost needs frame 13000 or later and a depot seen at most 2000 frames ago. At 12999 the
    // depot is fresh but the game too young; at 13000 it was seen exactly 2000 frames ago, and
    // both conditions hold for this one frame.
    TEST_F(StormWindowTest, LateGameWithEnemyDepotInSightBoosts)
    {
        Config::settings.stormWindow.enabled = true;
        depotSeenAt(11000);
        currentFrame = 12999;
        EXPECT_EQ(AttackDecision::stormWindowMultiplier(), 1.0);
        EXPECT_TRUE(lines().empty());

        currentFrame = 13000;
        EXPECT_DOUBLE_EQ(AttackDecision::stormWindowMultiplier(), 1.3);
        EXPECT_DOUBLE_EQ(AttackDecision::stormWindowMultiplier(), 1.3);
        currentFrame = 13001;
        EXPECT_EQ(AttackDecision::stormWindowMultiplier(), 1.0) << "depot last seen 2001 frames ago";
        currentFrame = 14000;
        EXPECT_EQ(AttackDecision::stormWindowMultiplier(), 1.0);
        // The stale state at 14000 repeats the one at 13001 and adds no third line.
        EXPECT_EQ(lines(), (std::vector<std::string>{"HTPIPE SWIN frame=13000 state=OPEN(boost)",
                                                     "HTPIPE SWIN frame=13001 state=STALE(no modulation)"}));
    }

    // ---- the squad ----

    class AttackSquadTest : public SquadHostTest
    {
    protected:
        // The simulator is initialized after the base fixture has set up the game it runs in.
        void SetUp() override
        {
            SquadHostTest::SetUp();
            CombatSim::initialize();
        }

        Base *enemyMain() { return Map::getPlayerBases(BroodwarPtr->enemy()).currentMain; }

        // Clusters are built here because the tests reach for the first one before any update has
        // run. The squad stays registered, so a test that makes several has to remove each before
        // the next.
        std::shared_ptr<AttackBaseSquad> squadWith(const std::vector<std::shared_ptr<MyUnitImpl>> &units)
        {
            auto squad = std::make_shared<AttackBaseSquad>(enemyMain(), "");
            General::addSquad(squad);
            for (const auto &unit : units) squad->addUnit(unit);
            squad->updateClusters();
            return squad;
        }
    };

    // Also covers the index from base to squad: a later squad for the same base replaces the
    // earlier one, and removing the replaced squad must not clear the entry that now belongs to
    // its successor.
    TEST_F(AttackSquadTest, LabelTargetAndIndex)
    {
        Base *base = enemyMain();
        ASSERT_NE(base, nullptr);
        const AttackBaseSquad plain(base, "");
        const AttackBaseSquad prefixed(base, "Elevator");
        const std::string tile = "(" + std::to_string(base->depotTile.x) + "," + std::to_string(base->depotTile.y) + ")";
        EXPECT_EQ(plain.label, "Attack base @ " + tile);
        EXPECT_EQ(prefixed.label, "Elevator:Attack base @ " + tile);
        EXPECT_EQ(plain.targetPosition, base->centre);
        EXPECT_FALSE(plain.alwaysAttack);

        auto first = std::make_shared<AttackBaseSquad>(base, "");
        auto second = std::make_shared<AttackBaseSquad>(base, "");
        General::addSquad(first);
        General::addSquad(second);
        EXPECT_EQ(General::attackBaseSquads[base], second);
        General::removeSquad(first);
        EXPECT_EQ(General::attackBaseSquads[base], second);
    }

    // Without a registered squad there is no reference, both before the first is added and after
    // the last is removed.
    TEST_F(AttackSquadTest, AttackReferenceIsTheVanguardOfTheSquadAtTheEnemyBase)
    {
        EXPECT_FALSE(General::attackReference());
        auto zealot = mine(U::Protoss_Zealot, {600, 600});
        auto squad = squadWith({zealot});
        const auto reference = General::attackReference();
        ASSERT_TRUE(reference);
        EXPECT_EQ(reference->vanguard, zealot);
        EXPECT_EQ(reference->target, enemyMain()->centre);

        General::removeSquad(squad);
        EXPECT_FALSE(General::attackReference());
    }

    // The Zergling stands 700 pixels away, too far to count. Starting as attacking makes the
    // switch to moving visible, and the empty history shows that no fight was weighed.
    TEST_F(AttackSquadTest, NoEnemyNearMovesOn)
    {
        auto zealot = mine(U::Protoss_Zealot, {600, 600});
        theirs(U::Zerg_Zergling, {600 + 700, 600});
        auto squad = squadWith({zealot});
        auto cluster = *squad->clusters.begin();
        cluster->setActivity(UnitCluster::Activity::Attacking);
        squad->update();
        EXPECT_EQ(cluster->activity, UnitCluster::Activity::Moving);
        EXPECT_TRUE(cluster->recentSimResults.empty());
    }

    // Twelve Zerglings in a block of four by three, 100 to 148 pixels to the right, are more than
    // one Zealot can beat. Both rounds record the refusal; the flag changes just the activity that
    // follows from it.
    TEST_F(AttackSquadTest, AlwaysAttackOverridesALosingDecisionButRecordsIt)
    {
        auto zealot = mine(U::Protoss_Zealot, {600, 600});
        for (int i = 0; i < 12; ++i) theirs(U::Zerg_Zergling, {700 + 16 * (i % 4), 560 + 24 * (i / 4)});
        for (const bool always : {false, true})
        {
            SCOPED_TRACE(always);
            auto squad = squadWith({zealot});
            squad->alwaysAttack = always;
            auto cluster = *squad->clusters.begin();
            squad->update();
            ASSERT_FALSE(cluster->recentSimResults.empty());
            EXPECT_FALSE(cluster->recentSimResults.back().second);
            EXPECT_EQ(cluster->activity == UnitCluster::Activity::Attacking, always);
            // Takes the squad out so that the next round starts with a fresh cluster and an empty
            // history.
            General::removeSquad(squad);
        }
    }

    // Time that never advances makes any measured duration zero, so a simulation cannot be cut
    // short for taking too long.
    std::int64_t frozenClock() { return 0; }

    // The two rooms of the choke decisions with the enemy's base beyond the corridor; simulations
    // always run their full length.
    class SquadAtChokeTest : public AttackSquadTest
    {
    protected:
        host::MapData makeMap() override { return twoRoomsMap(ourStart, enemyStart); }
        void SetUp() override
        {
            AttackSquadTest::SetUp();
            CombatSimClock::setSource(&frozenClock);
            currentFrame = 100;
        }
        // The clock source is shared by the whole process and has to be put back, or later tests
        // would run with the frozen one.
        void TearDown() override
        {
            CombatSimClock::setSource(nullptr);
            AttackSquadTest::TearDown();
        }
    };

    // A regrouping cluster held back at a choke weighs every frame twice, whatever its regrouping
    // mode: once with the squad's simulation and once with the contain-choke test, both over the
    // same units (an idle Drone stays out). Without static defence the static-defence test never
    // simulates, and standing ground adds none of its own.
    TEST_F(SquadAtChokeTest, ARegroupingClusterAtAChokeSimulatesOnceForTheSquadAndOnceForTheChoke)
    {
        using S = UnitCluster::SubActivity;
        // The Dragoons stand in the left room, which ends at pixel 928, and the Zerglings in the
        // right one, which starts at 1120, so the fight has to pass the corridor.
        const std::vector<std::shared_ptr<MyUnitImpl>> dragoons{mine(U::Protoss_Dragoon, {800, 1000}),
                                                                mine(U::Protoss_Dragoon, {800, 1060})};
        for (int i = 0; i < 8; ++i) theirs(U::Zerg_Zergling, {1250 + 20 * (i % 2), 980 + 24 * (i / 2)});
        theirs(U::Zerg_Drone, {1300, 1040});

        // A new squad for each starting mode gives empty histories, so the sizes checked below
        // count from zero.
        for (const S from : {S::None, S::ContainChoke, S::StandGround, S::Flee})
        {
            SCOPED_TRACE(int(from));
            auto squad = squadWith(dragoons);
            ASSERT_EQ(squad->clusters.size(), 1u);
            auto cluster = *squad->clusters.begin();
            cluster->setActivity(UnitCluster::Activity::Regrouping);
            cluster->subActivity = from;
            for (std::size_t frame = 1; frame <= 4; ++frame)
            {
                squad->update();
                ASSERT_EQ(cluster->activity, UnitCluster::Activity::Regrouping);
                // One entry more per update in each history proves one simulation of each kind per
                // frame. These are assertions that stop the test, because back() below needs a
                // filled container.
                ASSERT_EQ(cluster->recentSimResults.size(), frame);
                ASSERT_EQ(cluster->recentChokeSimResults.size(), frame);
                const CombatSimResult &squadSim = cluster->recentSimResults.back().first;
                const CombatSimResult &chokeSim = cluster->recentChokeSimResults.back().first;
                EXPECT_NE(squadSim.choke, nullptr);
                EXPECT_EQ(chokeSim.choke, squadSim.choke);
                EXPECT_EQ(squadSim.myUnitCount, 2);
                // Eight and not nine: the Drone behind the Zerglings is left out of both
                // simulations.
                EXPECT_EQ(squadSim.enemyUnitCount, 8);
                EXPECT_EQ(chokeSim.myUnitCount, 2);
                EXPECT_EQ(chokeSim.enemyUnitCount, 8);
                ++currentFrame;
            }
            General::removeSquad(squad);
        }
    }
}
