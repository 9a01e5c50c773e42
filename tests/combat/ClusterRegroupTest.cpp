/*
 * Checks how a regrouping cluster chooses between containing static defence, holding a choke,
 * standing its ground and fleeing, and what its units then do. The first tests feed the decision
 * functions with made-up answers, histories and fight values and need no game. The later ones
 * place units on a host map, call regroup() or one of the actions directly, and read the pending
 * moves and the accepted attack commands. Simulations there run against a frozen clock, and loops
 * over several cases remove their units before the next case starts.
 */
#include "SquadTestSupport.h"

#include "combat/CombatSim.h"
#include "combat/CombatSimClock.h"
#include "combat/UnitCluster.h"
#include "map/Base.h"
#include "map/Choke.h"
#include "map/Map.h"
#include "map/PlayerBases.h"
#include "shell/FrameCounter.h"
#include "shell/Geo.h"

#include <BWAPI/Game.h>
#include <BWAPI/Unit.h>
#include <BWAPI/UnitCommandType.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

using namespace BWAPI;

namespace
{
    using SubActivity = UnitCluster::SubActivity;
    using EnemySet = std::set<std::shared_ptr<UnitImpl>>;
    using DetectorSet = std::set<std::shared_ptr<MyUnitImpl>>;

    // Builds a result from the four values that the verdicts compare: ours before and after the
    // fight, then the enemy's. The choke stays unset unless a test adds one.
    CombatSimResult values(int myB, int myA, int enB, int enA)
    {
        CombatSimResult r;
        r.myValueBefore = myB;
        r.myValueAfter = myA;
        r.enemyValueBefore = enB;
        r.enemyValueAfter = enA;
        return r;
    }

    const char *nameOf(SubActivity s)
    {
        switch (s)
        {
        case SubActivity::None: return "None";
        case SubActivity::ContainStaticDefense: return "ContainStaticDefense";
        case SubActivity::ContainChoke: return "ContainChoke";
        case SubActivity::StandGround: return "StandGround";
        case SubActivity::Flee: return "Flee";
        }
        // Reached just by a value outside the enumeration; the switch has no default so that a
        // compiler can warn about a state added later.
        return "?";
    }

    // ---- The regrouping state machine -------------------------------------------------------

    TEST(RegroupTransitions, FollowTheTableAndAskOnlyWhatTheyNeed)
    {
        struct Case
        {
            SubActivity from;
            // The answers the four tests would give if asked. Many rows set an answer to true that
            // must not be asked for, so that asking it anyway would lead to another state.
            bool anyStatic, containStatic, containChoke, standGround;
            SubActivity to;
            const char *asked; // s: any static defence, d: contain it, c: contain choke, g: stand ground
        };
        const bool T = true, F = false;
        using S = SubActivity;
        // Read a row as a walk through the questions: from None with static defence around (s)
        // that cannot be contained (d) but a choke that can (c), the answer is ContainChoke and g
        // is never asked. Flee follows the same order as None, so a fleeing cluster may take up
        // any of the other states again.
        const Case cases[] = {
            {S::None, T, T, T, T, S::ContainStaticDefense, "sd"},
            {S::None, F, T, T, T, S::ContainChoke, "sc"},
            {S::None, T, F, T, T, S::ContainChoke, "sdc"},
            {S::None, T, F, F, T, S::StandGround, "sdcg"},
            {S::None, F, F, F, F, S::Flee, "scg"},
            // Once containing static defence, only that test is repeated; the choke is not tried.
            {S::ContainStaticDefense, F, T, T, T, S::ContainStaticDefense, "d"},
            {S::ContainStaticDefense, T, F, T, T, S::Flee, "d"},
            {S::ContainChoke, T, T, T, T, S::ContainChoke, "c"},
            {S::ContainChoke, T, T, F, T, S::Flee, "c"},
            {S::StandGround, T, T, T, F, S::ContainChoke, "c"},
            {S::StandGround, T, T, F, T, S::StandGround, "cg"},
            {S::StandGround, T, T, F, F, S::Flee, "cg"},
            {S::Flee, T, T, F, F, S::ContainStaticDefense, "sd"},
            {S::Flee, F, F, T, F, S::ContainChoke, "sc"},
            {S::Flee, F, F, F, T, S::StandGround, "scg"},
            {S::Flee, T, F, F, F, S::Flee, "sdcg"},
        };
        for (const Case &c : cases)
        {
            // Each test adds its letter when it is called, so the string records both which
            // questions were asked and in what order.
            std::string asked;
            RegroupTests tests;
            tests.anyStaticDefense = [&] { asked += 's'; return c.anyStatic; };
            tests.canContainStaticDefense = [&] { asked += 'd'; return c.containStatic; };
            tests.canContainChoke = [&] { asked += 'c'; return c.containChoke; };
            tests.canStandGround = [&] { asked += 'g'; return c.standGround; };
            const SubActivity to = nextSubActivity(c.from, tests);
            SCOPED_TRACE(std::string(nameOf(c.from)) + " -> " + nameOf(c.to));
            EXPECT_EQ(to, c.to) << nameOf(to);
            // The right state is not enough: a question asked twice, out of turn or without need
            // also fails.
            EXPECT_EQ(asked, c.asked);
        }
    }

    // History of choke decisions, oldest first, with our simulated unit count per entry.
    SimResultHistory history(const std::vector<std::pair<int, bool>> &runs, int myUnitCount = 5)
    {
        // Expands runs into single entries, so {{5, true}, {1, false}} becomes five trues followed
        // by one false. The newest entry is at the back, where the verdict looks first.
        SimResultHistory h;
        for (const auto &[count, decision] : runs)
            for (int i = 0; i < count; ++i)
            {
                CombatSimResult r;
                r.myUnitCount = myUnitCount;
                h.emplace_back(r, decision);
            }
        return h;
    }

    TEST(ChokeContainVerdict, HoldsWhileUnsettledAndReturnsOnlyOnASettledRun)
    {
        struct Case
        {
            const char *name;
            SubActivity current;
            SimResultHistory history; // the newest entry is this frame's decision
            bool expected;
        };
        using S = SubActivity;
        SimResultHistory lostUnitLately = history({{54, true}, {6, true}});
        // Of 60 entries, index 1 is the 59th newest, so it is still inside the window that is
        // searched for losses. In the next history there are 61 entries and index 0 has just
        // dropped out.
        lostUnitLately[1].first.myUnitCount = 4; // within the newest 60
        SimResultHistory lostUnitLongAgo = history({{1, true}, {60, true}});
        lostUnitLongAgo[0].first.myUnitCount = 4; // the 61st newest
        // Changing over takes both a run of six equal decisions and a majority in the window. With
        // 14 trues and then 10 falses the run is long enough, but 14 against 10 keeps the hold;
        // with 10 falses and then 8 trues, 8 against 10 keeps the cluster fleeing. This stops it
        // from switching back and forth on single results.
        const Case cases[] = {
            {"first try takes the decision", S::None, history({{1, false}}), false},
            {"first try takes the decision (true)", S::None, history({{1, true}}), true},
            {"holding: a single false after trues", S::ContainChoke, history({{5, true}, {1, false}}), true},
            {"holding: five falls are still unsettled", S::ContainChoke, history({{10, true}, {5, false}}), true},
            {"holding: six falses with more trues in the window", S::ContainChoke, history({{14, true}, {10, false}}), true},
            {"holding: six falses, trues outnumbered", S::ContainChoke, history({{6, false}}), false},
            {"holding: only the newest 24 count", S::ContainChoke, history({{10, true}, {20, false}}), false},
            {"fleeing: six trues bring it back", S::Flee, history({{6, true}}), true},
            {"standing: six trues bring it back", S::StandGround, history({{6, true}}), true},
            {"fleeing: five trues are not enough", S::Flee, history({{5, true}}), false},
            {"fleeing: trues outnumbered in the window", S::Flee, history({{10, false}, {8, true}}), false},
            {"fleeing: the newest decision is false", S::Flee, history({{8, true}, {1, false}}), false},
            {"fleeing: a unit lost within the newest 60", S::Flee, lostUnitLately, false},
            {"fleeing: a unit lost before the newest 60", S::Flee, lostUnitLongAgo, true},
            {"containing static defence never switches", S::ContainStaticDefense, history({{24, true}}), false},
        };
        for (const Case &c : cases)
        {
            SCOPED_TRACE(c.name);
            // The newest decision is passed separately, but it is already the last entry of the
            // history as well. The 5 matches the unit count that history() gives its entries, so
            // just the two edited histories contain a differing count.
            EXPECT_EQ(chokeContainVerdict(c.current, c.history.back().second, c.history, 5), c.expected);
        }
    }

    TEST(StaticDefenseContainable, TakesFightsWeWinOrHardlyLose)
    {
        struct Case
        {
            const char *name;
            CombatSimResult result;
            bool expected;
        };
        // Two readings are weighed, value and share. Losing 200 to take 250 is 20% against 25% and
        // passes. Losing 200 to take 300 out of 10000 is 20% against 3% and fails despite the
        // gain. Losing 1000 to take 400 is 10% against 40% and passes despite the loss. The first
        // row has a value of zero, for which no share can be formed.
        const Case cases[] = {
            {"nothing of ours simulated", values(0, 0, 500, 500), true},
            {"no loss", values(1000, 1000, 500, 100), true},
            {"more value taken, relatively no worse", values(1000, 800, 1000, 750), true},
            {"more value taken but relatively far worse", values(1000, 800, 10000, 9700), false},
            {"less value taken but relatively far better", values(10000, 9000, 1000, 600), true},
            {"a losing fight", values(1000, 500, 1000, 800), false},
        };
        for (const Case &c : cases)
        {
            SCOPED_TRACE(c.name);
            EXPECT_EQ(isStaticDefenseContainable(c.result), c.expected);
        }
    }

    // ---- Fixtures with a host game -----------------------------------------------------------

    std::int64_t frozenClock() { return 0; }

    // Fixture for tests that need real units: it prepares the combat simulator on top of the host
    // game and offers short ways to read moves and attacks.
    class RegroupHostTest : public SquadHostTest
    {
    protected:
        void SetUp() override
        {
            SquadHostTest::SetUp();
            CombatSim::initialize();
            // With a clock that stands still no time ever seems to pass, so the outcome cannot
            // depend on how fast the machine runs the simulation.
            CombatSimClock::setSource(&frozenClock);
            currentFrame = 100; // past the first attack-animation window of new Dragoons
        }
        void TearDown() override
        {
            // The clock source is global, so the frozen one is taken out again before later tests
            // run.
            CombatSimClock::setSource(nullptr);
            SquadHostTest::TearDown();
        }

        Position ourMain() const { return Map::getMyMain()->centre; }
        Position enemyBase() const { return Map::getPlayerBases(BroodwarPtr->enemy()).main->centre; }

        static UnitsAndTargets pairsOf(const std::vector<std::pair<std::shared_ptr<MyUnitImpl>, std::shared_ptr<UnitImpl>>> &pairs)
        {
            return UnitsAndTargets(pairs.begin(), pairs.end());
        }

        static Position moveOf(const std::shared_ptr<MyUnitImpl> &unit)
        {
            // Invalid stands for no pending move. It is an ordinary pair of large coordinates and
            // could satisfy a comparison by accident, so callers check pendingMove first.
            return unit->pendingMove ? Position(unit->pendingMove->x, unit->pendingMove->y) : Positions::Invalid;
        }

        // Places the enemy unit at exactly `gap` pixels edge to edge to the right of ours.
        std::shared_ptr<UnitImpl> theirsAtGap(UnitType type, const std::shared_ptr<MyUnitImpl> &ours, int gap)
        {
            // Starts on top of our unit, where the two overlap, and steps right one pixel at a
            // time. At equal height the distance grows by one per step, so the first position that
            // is not below the gap meets it exactly, whatever the sizes of the two types.
            int x = ours->position.x;
            while (Geo::edgeToEdgeDistance(ours->type, ours->position.x, ours->position.y, type, x, ours->position.y) < gap) ++x;
            return theirs(type, {x, ours->position.y});
        }

        // Whether the unit was given an Attack_Unit command since the last clearCommands.
        bool attacked(const std::shared_ptr<UnitImpl> &unit) const
        {
            // The record holds the game's unit and the argument is our own record of it, so the
            // two are matched by id. The null check has to come before the id is read.
            for (const host::CommandRecord &r : game->commands())
                if (r.accepted && r.unit && r.unit->id == unit->id && r.command.type == UnitCommandTypes::Attack_Unit) return true;
            return false;
        }
    };

    TEST_F(RegroupHostTest, WithNothingThreateningAndNoActiveTargetTheClusterStandsWithoutSimulating)
    {
        auto dragoon = mine(UnitTypes::Protoss_Dragoon, {1000, 1000});
        auto ling = theirs(UnitTypes::Zerg_Zergling, {1600, 1000});
        UnitCluster cluster(dragoon);
        cluster.setActivity(UnitCluster::Activity::Regrouping);
        EnemySet enemies{ling};
        DetectorSet detectors;
        // The Zergling is 600 pixels away and threatens nobody, and the final argument says that
        // no target is active, so there is no fight to judge.
        cluster.regroup(pairsOf({{dragoon, nullptr}}), enemies, detectors, CombatSimResult{}, 1800, 1000, false);
        EXPECT_EQ(cluster.subActivity, SubActivity::StandGround);
        // A choke decision would have left an entry here, so the empty history shows that the
        // cluster stood still without making one.
        EXPECT_TRUE(cluster.recentChokeSimResults.empty());
    }

    TEST_F(RegroupHostTest, StandingGroundFacesTheNearestEnemyInAnArcAtMost480Away)
    {
        struct Case
        {
            int enemyDistance;
            int expectedX; // the Dragoon steps toward the enemy until it is on the arc
        };
        // The radius of the arc is the enemy's distance, but at most 480. At 400 the Dragoon is
        // already on it and stays at 1000; at 600 it goes to 1600 - 480 = 1120, and at 900 to 1900
        // - 480 = 1420.
        for (const Case c : {Case{400, 1000}, Case{600, 1120}, Case{900, 1420}})
        {
            SCOPED_TRACE(c.enemyDistance);
            auto dragoon = mine(UnitTypes::Protoss_Dragoon, {1000, 1000});
            auto ling = theirs(UnitTypes::Zerg_Zergling, {1000 + c.enemyDistance, 1000});
            // The Mutalisk is the nearest enemy by far, at 100 pixels. If it were faced, the
            // radius would shrink to 100 and the Dragoon would stay at 1000 in all three cases.
            auto flyer = theirs(UnitTypes::Zerg_Mutalisk, {1100, 1000}); // flyers are not faced
            UnitCluster cluster(dragoon);
            EnemySet enemies{ling, flyer};
            // The target lies off to one side at y = 1600, so a result on y = 1000 shows that the
            // line faces the enemy and not the target.
            cluster.standGround(enemies, 1800, 1600);
            ASSERT_NE(dragoon->pendingMove, nullptr);
            EXPECT_TRUE(dragoon->pendingMove->direct);
            EXPECT_EQ(moveOf(dragoon), Position(c.expectedX, 1000));
            for (const auto &u : std::vector<std::shared_ptr<UnitImpl>>{dragoon, ling, flyer})
            {
                // The units of the next case stand on the same spots, so these are removed first;
                // a Dragoon left behind would block the new one.
                hostOf(u).alive = false;
                u->gameUnit = nullptr;
            }
            game->refresh();
        }
    }

    TEST_F(RegroupHostTest, ALosingClusterFleesHomeWhileItsCannonsKeepShooting)
    {
        auto zealot = mine(UnitTypes::Protoss_Zealot, {1000, 1000});
        auto cannon = mine(UnitTypes::Protoss_Photon_Cannon, {1072, 1072});
        // Within the Cannon's reach, which is 224 pixels, so it can fire without having to move.
        auto ling = theirs(UnitTypes::Zerg_Zergling, {1130, 1072});
        updateRecords();
        UnitCluster cluster(zealot);
        cluster.addUnit(cannon);
        EnemySet enemies{ling};
        DetectorSet detectors;
        // The squad's own simulation says we lose half our value; there is an active target.
        cluster.regroup(pairsOf({{zealot, nullptr}, {cannon, ling}}), enemies, detectors, values(1000, 500, 100, 100),
                        1800, 1000, true);
        // The given values lose 500 of our 1000 for nothing in return, which is too bad a trade to
        // stand and fight.
        EXPECT_EQ(cluster.subActivity, SubActivity::Flee);
        ASSERT_NE(zealot->pendingMove, nullptr);
        // The retreat goes to the centre of our main. The Cannon belongs to the same cluster but
        // cannot walk, so it goes on with the target it was paired with.
        EXPECT_EQ(moveOf(zealot), ourMain());
        EXPECT_TRUE(attacked(cannon));
        EXPECT_FALSE(attacked(zealot));
    }

    TEST_F(RegroupHostTest, UnderStaticFireNobodyShootsAndTheThreatenedBackOff)
    {
        for (const bool oneUnderFire : {true, false})
        {
            SCOPED_TRACE(oneUnderFire);
            // attacked() searches the whole command list, so attacks from the previous round have
            // to be wiped first.
            game->clearCommands();
            // The Sunken is 224 pixels from the exposed Dragoon between centres, hence closer edge
            // to edge, and about 600 in the second round. The other Dragoon is out of its reach in
            // both rounds, with a Zergling of its own 100 pixels away.
            auto sunken = theirs(UnitTypes::Zerg_Sunken_Colony, {1504, 1008});
            // Subterranean Spines reach 224; within 224 + 16 the Sunken is this Dragoon's threat.
            auto exposed = mine(UnitTypes::Protoss_Dragoon, {oneUnderFire ? 1280 : 900, 1008});
            auto shooter = mine(UnitTypes::Protoss_Dragoon, {1000, 1400});
            auto ling = theirs(UnitTypes::Zerg_Zergling, {1100, 1400});
            updateRecords();
            UnitCluster cluster(exposed);
            cluster.addUnit(shooter);
            cluster.updatePositions(1900, 1200);
            EnemySet enemies{sunken, ling};
            // Called directly and not through regroup(), so the test depends on what the action
            // does and not on the choice that leads to it.
            cluster.containStaticDefense(enemies, 1900, 1200);

            // The second Dragoon is not threatened itself, yet it holds its fire as soon as one
            // member is under static fire. With nobody under fire it shoots at its Zergling.
            EXPECT_EQ(attacked(shooter), !oneUnderFire);
            if (oneUnderFire)
            {
                ASSERT_NE(exposed->pendingMove, nullptr);
                EXPECT_TRUE(exposed->pendingMove->direct);
                EXPECT_LT(moveOf(exposed).x, exposed->position.x); // away from the Sunken
            }
            for (const auto &u : std::vector<std::shared_ptr<UnitImpl>>{sunken, exposed, shooter, ling})
            {
                hostOf(u).alive = false;
                u->gameUnit = nullptr;
            }
            game->refresh();
        }
    }

    TEST_F(RegroupHostTest, AnOutrangingUnitThreatensOnlyBetweenOurRangeAndItsOwnPlus32)
    {
        // Zealot range 15, Hydralisk 128: a threat at 16..160 edge to edge.
        struct Case
        {
            int gap;
            bool attacks;
            bool backsOff;
        };
        // At 15 the Zealot can hit and does. From 16 it is outranged, and it backs off up to and
        // including 128 + 32 = 160. At 161 the Hydralisk is too far away to matter and the Zealot
        // may go on.
        for (const Case c : {Case{15, true, false}, Case{16, false, true}, Case{160, false, true}, Case{161, false, false}})
        {
            SCOPED_TRACE(c.gap);
            game->clearCommands();
            auto zealot = mine(UnitTypes::Protoss_Zealot, {1000, 1000});
            auto hydra = theirsAtGap(UnitTypes::Zerg_Hydralisk, zealot, c.gap);
            updateRecords();
            UnitCluster cluster(zealot);
            // The target is passed here and again to the action, and both must name the same
            // point, or the cluster's stored distances would belong to another goal.
            cluster.updatePositions(1900, 1000);
            EnemySet enemies{hydra};
            cluster.containStaticDefense(enemies, 1900, 1000); // the target lies beyond the Hydralisk
            EXPECT_EQ(attacked(zealot), c.attacks);
            if (!c.attacks)
            {
                ASSERT_NE(zealot->pendingMove, nullptr);
                // Compares two truths: whether the move leads left, away from the Hydralisk, and
                // whether it should. At 161 any move that does not go left is accepted.
                EXPECT_EQ(moveOf(zealot).x < zealot->position.x, c.backsOff) << moveOf(zealot);
            }
            for (const auto &u : std::vector<std::shared_ptr<UnitImpl>>{zealot, hydra})
            {
                hostOf(u).alive = false;
                u->gameUnit = nullptr;
            }
            game->refresh();
        }
    }

    // Dragoons regrouping in front of a Sunken Colony that guards the way to the enemy's base: they
    // choose to contain it, close in along the navigation grid and settle outside its reach
    // instead of walking into it or running home.
    TEST_F(RegroupHostTest, ContainingDragoonsSettleJustOutsideTheSunkensReach)
    {
        // The enemy's main is used because it has navigation grids, which the approach follows; a
        // free point on the map would have none.
        const Position target = enemyBase();
        auto sunken = theirs(UnitTypes::Zerg_Sunken_Colony, {1280, 1280});
        std::vector<std::shared_ptr<MyUnitImpl>> dragoons;
        for (int i = 0; i < 3; ++i) dragoons.push_back(mine(UnitTypes::Protoss_Dragoon, {700 + 40 * i, 700 + 30 * (i % 2)}));
        updateRecords();
        UnitCluster cluster(dragoons.front());
        for (const auto &d : dragoons) cluster.addUnit(d);
        // The cluster starts in the regrouping state but with no choice made yet, so it has to
        // arrive at containing the Sunken by its own tests.
        cluster.setActivity(UnitCluster::Activity::Regrouping);
        DetectorSet detectors;

        auto gapToSunken = [&](const std::shared_ptr<MyUnitImpl> &d) { return d->getDistance(sunken); };
        // Starts at the largest int so that the first Dragoon's distance replaces it.
        int closestStart = INT_MAX;
        for (const auto &d : dragoons) closestStart = std::min(closestStart, gapToSunken(d));

        // One round is a full frame: refresh the positions, decide, issue the moves, let the game
        // run, then clear the flags so that the units can be commanded again. The decision has to
        // come after the positions, as it works from them.
        for (int frame = 0; frame < 240; ++frame)
        {
            cluster.updatePositions(target.x, target.y);
            UnitsAndTargets pairs;
            for (const auto &d : cluster.units) pairs.emplace_back(d, nullptr);
            EnemySet enemies{sunken};
            cluster.regroup(pairs, enemies, detectors, CombatSimResult{}, target.x, target.y, false);
            // Checked in each frame and not just at the end, because a short switch to fleeing or
            // holding a choke would still finish in a plausible place.
            ASSERT_EQ(cluster.subActivity, SubActivity::ContainStaticDefense) << "frame " << frame;
            for (const auto &d : dragoons) d->issueMoveOrders();
            advance();
            for (const auto &d : dragoons) d->commandThisFrame = false;
        }

        int closest = INT_MAX;
        for (const auto &d : dragoons)
        {
            // 224 is the reach of the Sunken, and the distance is taken from edge to edge, so each
            // Dragoon must end outside it.
            EXPECT_GT(gapToSunken(d), 224) << "inside the Sunken's range";
            closest = std::min(closest, gapToSunken(d));
        }
        EXPECT_LT(closest, closestStart - 100) << "the cluster did not close in";
        // Together with the check above this gives a band: the nearest Dragoon has to settle more
        // than 224 and less than 432 pixels away.
        EXPECT_LT(closest, 224 + 48 + 160) << "the cluster stopped far short";
        // The command list is not cleared during the run, so this covers all 240 frames.
        for (const auto &d : dragoons) EXPECT_FALSE(attacked(d));
    }

    // Two rooms joined by a corridor 3 tiles wide: one narrow choke between the bases.
    class ChokeHoldTest : public RegroupHostTest
    {
    protected:
        host::MapData makeMap() override
        {
            using Side = host::MapBuilder::Side;
            // The rooms take up columns 0 to 27 and 36 to 63, and the corridor on row 32 is the
            // one link between them. The bases are in opposite rooms, so the way from one to the
            // other has to pass it.
            return host::MapBuilder(64, 64)
                .name("Corridor")
                .room(0, 0, 28, 64)
                .room(36, 0, 28, 64)
                .corridor({28, 32}, {35, 32}, 3)
                .startLocation(ourStart)
                .base(ourStart, Side::Left, Side::Top)
                .startLocation(enemyStart)
                .base(enemyStart, Side::Right, Side::Bottom)
                .build();
        }

        const Choke &theChoke() const
        {
            // EXPECT is used because an ASSERT can only stand in a function that returns nothing.
            EXPECT_EQ(Map::chokes.size(), 1u);
            return *Map::chokes.begin()->second;
        }

        // A copy of the corridor's choke moved into open ground with the given geometry, so distances
        // can be chosen freely.
        Choke chokeAt(Position centre, int width, Position ourEnd, Position farEnd) const
        {
            // A copy, so the map keeps its own choke unchanged. Just the centre, the width and the
            // two ends are replaced; all other fields still describe the corridor, so these tests
            // must not rely on them fitting the new place.
            Choke choke = theChoke();
            choke.centre = centre;
            choke.width = width;
            choke.end1 = ourEnd;
            choke.end2 = farEnd;
            return choke;
        }
    };

    class ChokeHoldAgainstTerranTest : public ChokeHoldTest
    {
    public:
        // The race is set in the constructor because the test framework runs it before SetUp(),
        // where the game is created.
        ChokeHoldAgainstTerranTest() { enemyRace = Races::Terran; }
    };

    // A Zealot on our end of a choke 100 wide, 40 from its centre, with nothing in reach lines up
    // max(50, 40) + the reach of the enemy's melee behind the centre: it backs away by up to 96.
    TEST_F(ChokeHoldAgainstTerranTest, AZealotOnOurEndBacksOffByTheMarinesReach)
    {
        const Choke choke = chokeAt({600, 400}, 100, {560, 400}, {640, 400});
        auto zealot = mine(UnitTypes::Protoss_Zealot, {560, 400});
        UnitCluster cluster(zealot);
        cluster.containChoke(choke, pairsOf({{zealot, nullptr}}), choke.end1);
        ASSERT_NE(zealot->pendingMove, nullptr);
        EXPECT_TRUE(zealot->pendingMove->direct);
        EXPECT_EQ(moveOf(zealot), Position(560 - 96, 400)); // n = 40 - 178 = -138, capped at 96
    }

    TEST_F(ChokeHoldTest, AgainstZerglingsTheLineStandsCloser)
    {
        const Choke choke = chokeAt({600, 400}, 100, {560, 400}, {640, 400});
        auto zealot = mine(UnitTypes::Protoss_Zealot, {560, 400});
        UnitCluster cluster(zealot);
        cluster.containChoke(choke, pairsOf({{zealot, nullptr}}), choke.end1);
        ASSERT_NE(zealot->pendingMove, nullptr);
        EXPECT_EQ(moveOf(zealot), Position(560 - 25, 400)); // n = 40 - (50 + 15)
    }

    TEST_F(ChokeHoldTest, MembersFarFromTheChokeWalkToItsCentre)
    {
        const Choke &choke = theChoke();
        struct Case
        {
            int offset; // pixels left of the choke's centre
            bool walksToCentre;
        };
        // Both spots lie in the left room. At 420 the Dragoon is still on its way and walks to the
        // centre by the normal path; at 200 it is close enough to be given a direct move to its
        // place in the line.
        for (const Case c : {Case{420, true}, Case{200, false}})
        {
            SCOPED_TRACE(c.offset);
            auto dragoon = mine(UnitTypes::Protoss_Dragoon, {choke.centre.x - c.offset, choke.centre.y});
            UnitCluster cluster(dragoon);
            // Which of the two ends is the left one is not fixed, so it is picked by comparing
            // their x. Handing over the wrong end would place the line on the enemy's side.
            cluster.containChoke(choke, pairsOf({{dragoon, nullptr}}), choke.end1.x < choke.end2.x ? choke.end1 : choke.end2);
            ASSERT_NE(dragoon->pendingMove, nullptr);
            if (c.walksToCentre)
            {
                EXPECT_FALSE(dragoon->pendingMove->direct);
                EXPECT_EQ(moveOf(dragoon), choke.centre);
            }
            else
                EXPECT_TRUE(dragoon->pendingMove->direct);
            hostOf(dragoon).alive = false;
            dragoon->gameUnit = nullptr;
            game->refresh();
        }
    }

    // A ranged enemy that has come through to our side of the choke engages every melee member,
    // even one whose own target is elsewhere; on the far side it engages nobody.
    TEST_F(ChokeHoldTest, ARangedEnemyThroughTheChokeEngagesEveryMeleeMember)
    {
        const Choke choke = chokeAt({600, 400}, 100, {560, 400}, {640, 400});
        for (const bool through : {true, false})
        {
            SCOPED_TRACE(through);
            game->clearCommands();
            // Both Zealots stand back from our end, out of contact by themselves.
            auto near = mine(UnitTypes::Protoss_Zealot, {480, 440});
            auto other = mine(UnitTypes::Protoss_Zealot, {500, 330});
            // Hydralisks: on our side beyond L (40) from the centre and nearer our end, or on the far side.
            auto hydra = theirs(UnitTypes::Zerg_Hydralisk, {through ? 530 : 700, 400});
            auto far = theirs(UnitTypes::Zerg_Hydralisk, {760, 300});
            updateRecords();
            // Matters just in the round without a breakthrough: there the Hydralisk must not reach
            // the first Zealot, or that Zealot would have a reason of its own to fight. With a
            // breakthrough the condition holds whatever the range is.
            ASSERT_FALSE(near->isInEnemyWeaponRange(hydra, Positions::Invalid, -16) && !through);
            UnitCluster cluster(near);
            cluster.addUnit(other);
            cluster.containChoke(choke, pairsOf({{near, hydra}, {other, far}}), choke.end1);
            EXPECT_EQ(attacked(near), through);
            // The second Zealot is paired with the distant Hydralisk, so it may still have to
            // walk. An attack command and a plain move both count as engaging, while a direct move
            // means that it is keeping its place in the line.
            EXPECT_EQ(attacked(other) || (other->pendingMove && !other->pendingMove->direct), through);
            for (const auto &u : std::vector<std::shared_ptr<UnitImpl>>{near, other, hydra, far})
            {
                hostOf(u).alive = false;
                u->gameUnit = nullptr;
            }
            game->refresh();
        }
    }

    TEST_F(ChokeHoldTest, AHoldingClusterTakesTheEndFartherFromTheTarget)
    {
        const Choke &choke = theChoke();
        // The test needs the ends of the choke, and on a choke that was not analysed they would
        // have no meaning.
        ASSERT_TRUE(choke.analysed);
        auto zealot = mine(UnitTypes::Protoss_Zealot, {choke.centre.x - 150, choke.centre.y});
        UnitCluster cluster(zealot);
        cluster.setActivity(UnitCluster::Activity::Regrouping);
        // From this state the choke is the one question asked, so neither static defence nor
        // standing ground can interfere.
        cluster.subActivity = SubActivity::ContainChoke;
        CombatSimResult squadResult;
        // The squad's result tells the cluster which choke the fight is about. Its values stay at
        // their defaults, since the test is about the side that is held and not about the verdict.
        squadResult.choke = &choke;
        EnemySet enemies;
        DetectorSet detectors;
        const Position target = enemyBase(); // beyond the choke, on the right
        cluster.regroup(pairsOf({{zealot, nullptr}}), enemies, detectors, squadResult, target.x, target.y, false);
        EXPECT_EQ(cluster.subActivity, SubActivity::ContainChoke);
        // One call adds one decision to the history, which the later verdicts count.
        EXPECT_EQ(cluster.recentChokeSimResults.size(), 1u);
        // The Zealot is on the left of both ends and heads to its spot on the left end's side.
        ASSERT_NE(zealot->pendingMove, nullptr);
        // The target is on the right, so the end farther from it is the left one, whichever name
        // it has.
        const Position ourEnd = choke.end1.x < choke.end2.x ? choke.end1 : choke.end2;
        const Position move = moveOf(zealot);
        // The Zealot may already stand well, so the move is just required not to take it farther
        // from our end than it is now.
        EXPECT_LE(Geo::approxDistance(move.x - ourEnd.x, move.y - ourEnd.y),
                  Geo::approxDistance(zealot->position.x - ourEnd.x, zealot->position.y - ourEnd.y));
    }

    TEST_F(ChokeHoldTest, ChokeFightReadingsAndTheFactorUsed)
    {
        struct Case
        {
            const char *name;
            CombatSimResult result;
            double percentToEnemyMain;
            bool throughChoke;
            bool expected;
            double factor;
        };
        // The last three rows use the same trade, 40% of ours against 30% of theirs, so just the
        // place and the choke decide. A quarter of the way to the enemy gives the factor 1.1 and
        // it passes, three quarters give 0.9 and it fails. Through a choke the 1.1 is multiplied
        // by 1.2 to give 1.32, and the trade fails although the factor is higher.
        const Case cases[] = {
            {"nothing of ours simulated", values(0, 0, 100, 100), 0.5, false, true, 1.0},
            {"no loss", values(1000, 1000, 100, 0), 0.5, false, true, 1.0},
            {"a much better trade", values(100, 80, 100, 40), 0.5, false, true, 1.0},
            {"near home the factor lowers the bar", values(1000, 600, 1000, 700), 0.25, false, true, 1.1},
            {"far from home it raises the bar", values(1000, 600, 1000, 700), 0.75, false, false, 0.9},
            {"a through-choke fight near home with a high share needs a near-even trade", values(1000, 600, 1000, 700),
             0.25, true, false, 1.32},
        };
        UnitCluster cluster(mine(UnitTypes::Protoss_Zealot, {500, 500}));
        for (const Case &c : cases)
        {
            SCOPED_TRACE(c.name);
            CombatSimResult r = c.result;
            // A set choke pointer is what marks the fight as one through a choke; null means open
            // ground. The table entry is const, so the pointer goes into a copy.
            r.choke = c.throughChoke ? &theChoke() : nullptr;
            // Set by hand, so that the place on the map can be chosen freely while the Zealot
            // itself stays where it is.
            cluster.percentToEnemyMain = c.percentToEnemyMain;
            double factor = 1.0;
            EXPECT_EQ(isChokeFightFavourable(r, cluster, factor), c.expected);
            // The factor is computed in floating point, so it is compared within a small
            // tolerance. It is checked in each row, because a right verdict could also come from a
            // wrong factor.
            EXPECT_NEAR(factor, c.factor, 1e-9);
        }
    }
}
