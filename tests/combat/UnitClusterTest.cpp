/*
 * Checks how a cluster keeps its members, geometry, vanguard, activity and simulation history up
 * to date. Adding and removing units changes the centre and area at once by cheap formulas, while
 * updatePositions() recomputes everything from the living members and measures distances to the
 * target. Many expectations therefore depend on whether a refresh has run yet. Tests kill a unit
 * by setting its record's gameUnit to null, which the cluster notices only at its next recompute.
 * A second fixture splits the map in two to cover members with no ground path to the target.
 */
#include "SquadTestSupport.h"

#include "combat/UnitCluster.h"
#include "map/Map.h"
#include "map/PlayerBases.h"
#include "shell/FrameCounter.h"

#include <BWAPI/Game.h>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace BWAPI;

namespace
{
    // The unit's extents left, right, up and down, plus one pixel each way for the centre: 23 *
    // 19.
    constexpr int zealotArea = (11 + 11 + 1) * (5 + 13 + 1); // 437

    using UnitClusterTest = SquadHostTest;

    TEST_F(UnitClusterTest, NewClusterKeepsItsStartingRadiiUntilTheFirstRefresh)
    {
        auto zealot = mine(UnitTypes::Protoss_Zealot, {1000, 1000});
        UnitCluster cluster(zealot);
        EXPECT_EQ(cluster.radius, 16);
        EXPECT_EQ(cluster.lineRadius, 16);
        EXPECT_EQ(cluster.area, zealotArea);
        EXPECT_EQ(cluster.center, Position(1000, 1000));
        EXPECT_EQ(cluster.vanguard, zealot);
        // -1 means not measured yet; only a refresh knows the target.
        EXPECT_EQ(cluster.vanguardDistToTarget, -1);
        EXPECT_EQ(cluster.activity, UnitCluster::Activity::Moving);

        cluster.updatePositions(1500, 1000);
        // The starting 16 gives way to a radius derived from the area: 437 / pi is about 139.1,
        // whose root is about 11.8, cut to 11. The line radius of a single Zealot stays 16.
        EXPECT_EQ(cluster.radius, 11); // trunc(sqrt(437 / pi))
        EXPECT_EQ(cluster.lineRadius, 16);
        EXPECT_EQ(cluster.vanguardDistToTarget, 500);
        // The refresh also leaves each measured distance on the unit itself, where squad rules can
        // read it later.
        EXPECT_EQ(zealot->targetDistanceScratch, 500);
    }

    TEST_F(UnitClusterTest, MembershipChangesMoveTheCentreIncrementally)
    {
        auto a = mine(UnitTypes::Protoss_Zealot, {1000, 1000});
        auto b = mine(UnitTypes::Protoss_Zealot, {1101, 1051});
        auto c = mine(UnitTypes::Protoss_Dragoon, {1200, 1100});
        UnitCluster cluster(a);
        cluster.addUnit(b);
        // The exact mean is (1050.5, 1025.5); the odd offsets of b are there to show the
        // truncation.
        EXPECT_EQ(cluster.center, Position(1050, 1025)); // truncated mean
        // A duplicate add must change nothing: counting b twice would pull the centre and double
        // its area.
        cluster.addUnit(b);
        EXPECT_EQ(cluster.units.size(), 2u);
        EXPECT_EQ(cluster.center, Position(1050, 1025));
        EXPECT_EQ(cluster.area, 2 * zealotArea);
        cluster.addUnit(c);
        // The new centre is built from the old truncated one, weighted by the old member count:
        // (3300 / 3, 3150 / 3) = (1100, 1050).
        EXPECT_EQ(cluster.center, Position((2 * 1050 + 1200) / 3, (2 * 1025 + 1100) / 3));

        // Not the vanguard: the centre goes back by the same formula, no recompute.
        const Position before = cluster.center;
        cluster.removeUnit(cluster.units.find(c), 1500, 1000);
        // Multiplies the centre back up by the old count of 3 and takes c out: (3300 - 1200) / 2 =
        // 1050 and (3150 - 1100) / 2 = 1025.
        EXPECT_EQ(cluster.center, Position((3 * before.x - 1200) / 2, (3 * before.y - 1100) / 2));
        EXPECT_EQ(cluster.area, 2 * zealotArea);
        // Still -1, which shows that no refresh ran although a target was passed in.
        EXPECT_EQ(cluster.vanguardDistToTarget, -1);

        // The vanguard: a full recompute picks the remaining member.
        cluster.removeUnit(cluster.units.find(a), 1500, 1000);
        EXPECT_EQ(cluster.vanguard, b);
        EXPECT_EQ(cluster.center, Position(1101, 1051));
        EXPECT_EQ(cluster.vanguardDistToTarget, b->targetDistanceScratch);
        // 11 instead of the starting 16 is the sign that this removal did go through the full
        // recompute.
        EXPECT_EQ(cluster.radius, 11);
    }

    TEST_F(UnitClusterTest, RemovingTheVanguardReturnsAUsablePositionWhenTheRecomputeDropsMembers)
    {
        auto a = mine(UnitTypes::Protoss_Zealot, {1000, 1000});
        auto b = mine(UnitTypes::Protoss_Zealot, {1100, 1000});
        auto c = mine(UnitTypes::Protoss_Zealot, {1200, 1000});
        UnitCluster cluster(a);
        cluster.addUnit(b);
        cluster.addUnit(c);
        cluster.updatePositions(1500, 1000);
        const auto vanguard = cluster.vanguard;
        // The others died since the last refresh: the recompute drops them, the member after the
        // vanguard among them.
        for (const auto &u : cluster.units)
            if (u != vanguard) u->gameUnit = nullptr;
        // The recompute inside this call may erase further members, so an iterator to the next
        // member taken before it could dangle. The returned iterator has to be valid for the set
        // as it is afterwards, here end().
        auto next = cluster.removeUnit(cluster.units.find(vanguard), 1500, 1000);
        EXPECT_TRUE(cluster.units.empty());
        EXPECT_EQ(next, cluster.units.end());
        EXPECT_EQ(cluster.area, 0);
    }

    TEST_F(UnitClusterTest, VanguardIsTheMemberNearestTheCentreWithin32OfTheLeader)
    {
        // Target straight to the right: ground distance is the horizontal gap on open ground.
        struct Case
        {
            int behind;       // how much farther from the target the central member stands
            bool centralLeads;
        };
        // With the target at x = 2000 the leader is 500 away. At 32 behind, the central Zealot is
        // 532 away and still eligible; the centre is then at x = 1389, 79 from it and 111 from the
        // leader, so it takes over. At 33 it is out of the running, however central it stands.
        for (const Case c : {Case{32, true}, Case{33, false}, Case{40, false}})
        {
            SCOPED_TRACE(c.behind);
            auto leader = mine(UnitTypes::Protoss_Zealot, {1500, 1000});
            auto central = mine(UnitTypes::Protoss_Zealot, {1500 - c.behind, 1000});
            // Pulls the centre back behind the other two, so that the central unit is nearer to it
            // than the leader.
            auto straggler = mine(UnitTypes::Protoss_Zealot, {1200, 1000});
            UnitCluster cluster(straggler);
            cluster.addUnit(leader);
            cluster.addUnit(central);
            cluster.updatePositions(2000, 1000);
            EXPECT_EQ(cluster.vanguard, c.centralLeads ? central : leader);
            EXPECT_EQ(cluster.vanguardDistToTarget, cluster.vanguard->targetDistanceScratch);
            for (auto &u : {leader, central, straggler}) u->gameUnit = nullptr; // out of the next case
        }
    }

    TEST_F(UnitClusterTest, CannonsNeverLeadWhileAnotherMemberCan)
    {
        // 200 from the target against the Zealot's 800, so distance alone would choose the cannon.
        auto cannon = mine(UnitTypes::Protoss_Photon_Cannon, {1800, 1008});
        auto zealot = mine(UnitTypes::Protoss_Zealot, {1200, 1000});
        UnitCluster cluster(cannon);
        cluster.addUnit(zealot);
        cluster.updatePositions(2000, 1000);
        EXPECT_EQ(cluster.vanguard, zealot);

        // With nothing but cannons a cluster still needs a vanguard, so the exclusion is dropped.
        UnitCluster cannons(cannon);
        cannons.updatePositions(2000, 1000);
        EXPECT_EQ(cannons.vanguard, cannon);
    }

    TEST_F(UnitClusterTest, DeadMembersAreDroppedWithTheirArea)
    {
        auto a = mine(UnitTypes::Protoss_Zealot, {1000, 1000});
        auto b = mine(UnitTypes::Protoss_Zealot, {1100, 1000});
        UnitCluster cluster(a);
        cluster.addUnit(b);
        // The cluster still counts a and its area until the refresh below.
        a->gameUnit = nullptr;
        cluster.updatePositions(1500, 1000);
        EXPECT_EQ(cluster.units.size(), 1u);
        EXPECT_EQ(cluster.area, zealotArea);
        EXPECT_EQ(cluster.vanguard, b);
        EXPECT_EQ(cluster.center, Position(1100, 1000));

        b->gameUnit = nullptr;
        // Losing the last member must leave an empty cluster with zero area, not fail on a missing
        // vanguard.
        cluster.updatePositions(1500, 1000);
        EXPECT_TRUE(cluster.units.empty());
        EXPECT_EQ(cluster.area, 0);
    }

    TEST_F(UnitClusterTest, ProgressTowardTheEnemyMain)
    {
        auto zealot = mine(UnitTypes::Protoss_Zealot, {1000, 1000});
        UnitCluster cluster(zealot);
        cluster.updatePositions(1500, 1000);
        const double progress = cluster.percentToEnemyMain;
        // With both mains known the cluster is somewhere between them, so progress lies strictly
        // between 0 and 1.
        EXPECT_GT(cluster.vanguardDistToMain, 0);
        EXPECT_GT(progress, 0.0);
        EXPECT_LT(progress, 1.0);

        // Without an enemy main the target stands in for it.
        Map::getPlayerBases(BroodwarPtr->enemy()).currentMain = nullptr;
        cluster.updatePositions(1000, 1000);
        EXPECT_DOUBLE_EQ(cluster.percentToEnemyMain, 1.0);

        // Nothing known and standing on the target: halfway by convention.
        Map::getPlayerBases(BroodwarPtr->self()).main = nullptr;
        // With our main gone as well, both distances are zero; the fixed 0.5 avoids dividing zero
        // by zero.
        cluster.updatePositions(1000, 1000);
        EXPECT_EQ(cluster.vanguardDistToMain, 0);
        EXPECT_DOUBLE_EQ(cluster.percentToEnemyMain, 0.5);
    }

    TEST_F(UnitClusterTest, AbsorbingTakesOverMembersAndGeometry)
    {
        auto a = mine(UnitTypes::Protoss_Zealot, {1000, 1000});
        auto b = mine(UnitTypes::Protoss_Zealot, {1101, 1001});
        UnitCluster first(a), second(b);
        // The geometry is updated by the merge itself, without a refresh: the areas add up to 874,
        // the line radii to 32, and the centre is the truncated mean of (1050.5, 1000.5).
        first.absorbCluster(second);
        EXPECT_EQ(first.units.size(), 2u);
        EXPECT_EQ(first.area, 2 * zealotArea);
        EXPECT_EQ(first.radius, 16); // trunc(sqrt(874 / pi))
        EXPECT_EQ(first.lineRadius, 32);
        EXPECT_EQ(first.center, Position(1050, 1000));
    }

    TEST_F(UnitClusterTest, ActivityChangeResetsTheSubActivity)
    {
        UnitCluster cluster(mine(UnitTypes::Protoss_Zealot, {1000, 1000}));
        // Differs from the initial 0, so that a recorded activity change can be told from none.
        currentFrame = 40;
        cluster.subActivity = UnitCluster::SubActivity::StandGround;
        // A new cluster is already Moving, so this is no change and must keep both the
        // sub-activity and the time stamp.
        cluster.setActivity(UnitCluster::Activity::Moving);
        EXPECT_EQ(cluster.subActivity, UnitCluster::SubActivity::StandGround);
        EXPECT_EQ(cluster.lastActivityChange, 0);
        cluster.setActivity(UnitCluster::Activity::Regrouping);
        EXPECT_EQ(cluster.subActivity, UnitCluster::SubActivity::None);
        EXPECT_EQ(cluster.lastActivityChange, 40);
    }

    TEST_F(UnitClusterTest, SimResultsKeepOnlyAnUnbrokenRunOfFrames)
    {
        UnitCluster cluster(mine(UnitTypes::Protoss_Zealot, {1000, 1000}));
        CombatSimResult result;
        for (int frame : {10, 11, 12})
        {
            currentFrame = frame;
            result.frame = frame;
            cluster.addSimResult(result, true);
        }
        EXPECT_EQ(cluster.recentSimResults.size(), 3u);
        // Frame 13 has no result, so the run is broken: the three older results go and only the
        // new one stays.
        currentFrame = 14;
        result.frame = 14;
        cluster.addSimResult(result, false);
        ASSERT_EQ(cluster.recentSimResults.size(), 1u);
        EXPECT_FALSE(cluster.recentSimResults.back().second);
        // A long run is never trimmed.
        for (int frame = 15; frame < 215; ++frame)
        {
            currentFrame = frame;
            result.frame = frame;
            cluster.addSimResult(result, true);
        }
        // The result of frame 14 plus the 200 of frames 15 to 214.
        EXPECT_EQ(cluster.recentSimResults.size(), 201u);
    }

    SimResultHistory history(const std::vector<bool> &oldestFirst)
    {
        SimResultHistory h;
        // The newest decision goes to the back, the end from which the window is counted.
        for (bool decision : oldestFirst) h.emplace_back(CombatSimResult{}, decision);
        return h;
    }

    TEST(CountRecentSimDecisions, CountsWithinTheWindowAndMeasuresTheNewestRun)
    {
        struct Case
        {
            std::vector<bool> oldestFirst;
            int window;
            int attack;
            int other;
            int run;
        };
        std::vector<bool> thirty(30, true);
        thirty[0] = false; // outside a window of 24
        // Columns are decisions, window, attack count, other count and newest run. The run counts
        // equal decisions of either kind and ends at the window: three refusals in a window of 2
        // give 0, 2 and 2. The 30 decisions with one old refusal give 24, 0, 24 in a window of 24,
        // but 29, 1, 29 in one of 30.
        const Case cases[] = {
            {{}, 24, 0, 0, 0},
            {thirty, 24, 24, 0, 24},
            {thirty, 30, 29, 1, 29},
            {{true, false, true, true}, 24, 3, 1, 2}, // newest first: true, true, false, true
            {{true, true, false}, 24, 2, 1, 1},
            {{false, false, false}, 2, 0, 2, 2},
            {{true, true}, 0, 0, 0, 0},
        };
        for (const Case &c : cases)
        {
            // Started at -1 so that the empty history and the zero window prove that both outputs
            // are written.
            int attack = -1, other = -1;
            const int run = countRecentSimDecisions(history(c.oldestFirst), attack, other, c.window);
            EXPECT_EQ(attack, c.attack);
            EXPECT_EQ(other, c.other);
            EXPECT_EQ(run, c.run);
        }
    }

    // Two rooms with no ground link between them.
    class SplitMapClusterTest : public SquadHostTest
    {
    protected:
        // The fixture calls this from SetUp(), not from a constructor, so the override takes
        // effect. The rooms cover tile columns 0 to 29 and 34 to 63; the four columns between them
        // stay closed to ground units.
        host::MapData makeMap() override
        {
            using Side = host::MapBuilder::Side;
            return host::MapBuilder(64, 64)
                .name("Split")
                .room(0, 0, 30, 64)
                .room(34, 0, 30, 64)
                .startLocation(ourStart)
                .base(ourStart, Side::Left, Side::Top)
                .startLocation(enemyStart)
                .base(enemyStart, Side::Right, Side::Bottom)
                .build();
        }
    };

    TEST_F(SplitMapClusterTest, FlyerLeadsWhenNoGroundMemberHasAPath)
    {
        auto zealot = mine(UnitTypes::Protoss_Zealot, {500, 1000});
        auto corsair = mine(UnitTypes::Protoss_Corsair, {600, 1000});
        UnitCluster cluster(zealot);
        cluster.addUnit(corsair);
        cluster.updatePositions(1500, 1000);
        // -1 marks a member without a path: the Zealot is in the left room and the target in the
        // right one. It must not be read as a very short distance, or the Zealot would lead.
        EXPECT_EQ(zealot->targetDistanceScratch, -1);
        EXPECT_EQ(cluster.vanguard, corsair);
        // The flyer's straight line, 1500 - 600.
        EXPECT_EQ(cluster.vanguardDistToTarget, 900);
    }

    TEST_F(SplitMapClusterTest, UnreachableGroundClusterFallsBackToAirDistance)
    {
        auto zealot = mine(UnitTypes::Protoss_Zealot, {500, 1000});
        UnitCluster cluster(zealot);
        cluster.updatePositions(1500, 1000);
        EXPECT_EQ(cluster.vanguard, zealot);
        // 1500 - 500 as the crow flies, so the cluster still has a usable distance instead of -1.
        EXPECT_EQ(cluster.vanguardDistToTarget, 1000);
    }
}
