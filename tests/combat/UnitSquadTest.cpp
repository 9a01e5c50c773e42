/*
 * Checks how a squad sorts its units into clusters and keeps them sorted as they move, die or
 * leave. addUnit() places a unit in a cluster or in one of the support lists, and updateClusters()
 * then refreshes, splits and merges clusters and picks the vanguard cluster. The squad holds its
 * clustering twice, as clusters with members and as a map from unit to cluster, and consistent()
 * checks that the two agree. The distance rules are tested at their exact limits, so the offsets
 * depend on whether radii are the starting 16 or the refreshed 11.
 */
#include "SquadTestSupport.h"

#include "combat/UnitCluster.h"
#include "combat/UnitSquad.h"
#include "shell/Config.h"
#include "shell/FrameCounter.h"

#include <BWAPI/Game.h>

#include <gtest/gtest.h>

#include <climits>
#include <iterator>
#include <memory>
#include <vector>

using namespace BWAPI;

namespace
{
    using UnitSquadTest = SquadHostTest;

    // Every clustered unit sits in exactly the cluster its entry names, and nothing else is clustered.
    ::testing::AssertionResult consistent(const UnitSquad &squad)
    {
        std::size_t members = 0;
        for (const auto &cluster : squad.clusters)
        {
            members += cluster->units.size();
            for (const auto &unit : cluster->units)
            {
                const auto entry = squad.unitClusters.find(unit);
                if (entry == squad.unitClusters.end()) return ::testing::AssertionFailure() << "member without entry";
                if (entry->second != cluster) return ::testing::AssertionFailure() << "entry names another cluster";
            }
        }
        // Each member was just matched to its own cluster, so no unit was counted twice. A
        // differing total can then only mean entries whose unit sits in no cluster. Empty clusters
        // pass, so tests that care also check the number of clusters.
        if (members != squad.unitClusters.size()) return ::testing::AssertionFailure() << "entries without cluster";
        return ::testing::AssertionSuccess();
    }

    TEST_F(UnitSquadTest, UnitJoinsTheClusterWithin480OfItsVanguardPlusRadius)
    {
        // The limit is 480 plus the cluster's radius, which is still the starting 16 because no
        // refresh has run: 496 joins and 497 opens a second cluster.
        for (const auto &[offset, joins] : {std::pair{496, true}, std::pair{497, false}})
        {
            SCOPED_TRACE(offset);
            // A new squad for each case; the units of the previous case stay in the registry but
            // not in this squad.
            UnitSquad squad("test");
            auto first = mine(UnitTypes::Protoss_Zealot, {500, 1000});
            auto second = mine(UnitTypes::Protoss_Zealot, {500 + offset, 1000});
            squad.addUnit(first);
            squad.addUnit(second);
            EXPECT_EQ(squad.clusters.size(), joins ? 1u : 2u);
            EXPECT_EQ(squad.unitClusters.at(first) == squad.unitClusters.at(second), joins);
            EXPECT_TRUE(consistent(squad));
        }
    }

    TEST_F(UnitSquadTest, NearestAcceptingVanguardWinsAndTheEarlierClusterKeepsTies)
    {
        UnitSquad squad("test");
        auto left = mine(UnitTypes::Protoss_Zealot, {500, 1000});
        // 800 from the left Zealot, beyond the reach of 496, so it starts its own cluster.
        auto right = mine(UnitTypes::Protoss_Zealot, {1300, 1000});
        squad.addUnit(left);
        squad.addUnit(right);
        ASSERT_EQ(squad.clusters.size(), 2u);
        // 500 from the left vanguard, just out of reach, and 300 from the right one.
        auto nearRight = mine(UnitTypes::Protoss_Zealot, {1000, 1000});
        squad.addUnit(nearRight);
        EXPECT_EQ(squad.unitClusters.at(nearRight), squad.unitClusters.at(right));
        // Exactly 400 from both vanguards. The right vanguard is still the unit at 1300, as adding
        // a member does not refresh the cluster, so the first cluster in set order wins the tie.
        auto between = mine(UnitTypes::Protoss_Zealot, {900, 1000});
        squad.addUnit(between);
        EXPECT_EQ(squad.unitClusters.at(between), *squad.clusters.begin());
    }

    TEST_F(UnitSquadTest, SupportUnitsStayOutOfClusters)
    {
        for (const bool storms : {false, true})
        {
            SCOPED_TRACE(storms);
            // Must be set before the units are added, since addUnit() decides by it where a High
            // Templar goes: to a list of its own with storms on, into a cluster with storms off.
            Config::settings.stormCast.enabled = storms;
            UnitSquad squad("test");
            std::vector<std::shared_ptr<MyUnitImpl>> zealots;
            for (int i = 0; i < 3; ++i) zealots.push_back(mine(UnitTypes::Protoss_Zealot, {800 + 30 * i, 1000}));
            for (const auto &z : zealots) squad.addUnit(z);
            auto observer1 = mine(UnitTypes::Protoss_Observer, {800, 900});
            auto observer2 = mine(UnitTypes::Protoss_Observer, {830, 900});
            auto arbiter = mine(UnitTypes::Protoss_Arbiter, {860, 900});
            auto templar = mine(UnitTypes::Protoss_High_Templar, {890, 900});
            auto cannon = mine(UnitTypes::Protoss_Photon_Cannon, {912, 1104});
            for (const auto &u : {observer1, observer2, arbiter, templar, cannon}) squad.addUnit(u);

            // Two, not three: the Photon Cannon detects as well, but it fights and so belongs to a
            // cluster.
            EXPECT_EQ(squad.detectors.size(), 2u);
            EXPECT_EQ(squad.arbiters.size(), 1u);
            EXPECT_EQ(squad.highTemplar.size(), storms ? 1u : 0u);
            EXPECT_EQ(squad.unitClusters.contains(cannon), true);
            EXPECT_EQ(squad.unitClusters.contains(templar), !storms);

            // The order is detectors, arbiters, High Templar, then the clustered units in map
            // order.
            const auto units = squad.getUnits();
            ASSERT_EQ(units.size(), 8u);
            EXPECT_EQ(units[0]->type, UnitTypes::Protoss_Observer);
            EXPECT_EQ(units[1]->type, UnitTypes::Protoss_Observer);
            EXPECT_EQ(units[2], arbiter);
            if (storms) { EXPECT_EQ(units[3], templar); }
            // Index of the first clustered unit: two observers and one arbiter, plus the templar
            // when it has its own list.
            std::size_t clustered = storms ? 4 : 3;
            for (auto it = squad.unitClusters.begin(); it != squad.unitClusters.end(); ++it, ++clustered)
                EXPECT_EQ(units[clustered], it->first);

            EXPECT_EQ(squad.getUnitSet(), (std::set<std::shared_ptr<MyUnitImpl>>(units.begin(), units.end())));
            const auto counts = UnitSquad::countByType(squad.getUnitSet());
            EXPECT_EQ(counts.at(UnitTypes::Protoss_Zealot), 3);
            EXPECT_EQ(counts.at(UnitTypes::Protoss_Observer), 2);
            EXPECT_EQ(counts.at(UnitTypes::Protoss_Photon_Cannon), 1);
            // Zealot, Observer, Arbiter, High Templar and Photon Cannon; the total does not depend
            // on the storm setting.
            EXPECT_EQ(counts.size(), 5u);

            squad.removeUnit(observer1);
            squad.removeUnit(cannon);
            // One call has to work for both homes of the templar, its own list and a cluster.
            squad.removeUnit(templar);
            EXPECT_EQ(squad.detectors.size(), 1u);
            EXPECT_FALSE(squad.unitClusters.contains(cannon));
            EXPECT_TRUE(squad.highTemplar.empty());
            // The three Zealots, one observer and the arbiter remain.
            EXPECT_EQ(squad.getUnits().size(), 5u);
            EXPECT_TRUE(consistent(squad));
        }
    }

    TEST_F(UnitSquadTest, RemovingUnitsLeavesNoEmptyClusterAndIgnoresStrangers)
    {
        UnitSquad squad("test");
        auto a = mine(UnitTypes::Protoss_Zealot, {500, 1000});
        auto b = mine(UnitTypes::Protoss_Zealot, {1500, 1000});
        squad.addUnit(a);
        squad.addUnit(b);
        ASSERT_EQ(squad.clusters.size(), 2u);
        // This Dragoon was never added. It stands within reach of a's cluster, so only membership,
        // not position, may decide.
        squad.removeUnit(mine(UnitTypes::Protoss_Dragoon, {600, 1000}));
        EXPECT_EQ(squad.clusters.size(), 2u);
        // Its cluster had no other member and must go with it; an empty cluster would have no
        // vanguard to measure from.
        squad.removeUnit(a);
        EXPECT_EQ(squad.clusters.size(), 1u);
        // A second removal finds no entry and must change nothing.
        squad.removeUnit(a);
        EXPECT_EQ(squad.clusters.size(), 1u);
        EXPECT_TRUE(consistent(squad));
    }

    // Two single-unit clusters with their geometry set by hand.
    struct ClusterPair
    {
        UnitCluster a;
        UnitCluster b;
    };

    TEST_F(UnitSquadTest, CombineRuleUsesRadiiThenLineRadiiWithCloseProgress)
    {
        struct Case
        {
            int gap; // centre distance, straight along x
            int radius;
            int lineRadius;
            double progressB; // progressA is 0
            bool combine;
        };
        // Clusters combine when the gap minus both radii is at most 480: 502 - 11 - 11 = 480 does,
        // whatever the progress. Otherwise the gap minus both line radii must be at most 480 and
        // the progress must differ by less than 0.05: 503 - 32 = 471 passes with 0.049 but not
        // with 0.05. A gap of 512 leaves 480 and passes, 513 leaves 481 and fails even at equal
        // progress.
        const Case cases[] = {
            {502, 11, 16, 0.5, true},   // radii leave exactly 480
            {503, 11, 16, 0.049, true}, // line radii within 480 and close progress
            {503, 11, 16, 0.05, false}, // progress 0.05 apart
            {513, 11, 16, 0.0, false},  // line radii leave 481
            {512, 11, 16, 0.0, true},
        };
        UnitSquad squad("test");
        auto u = mine(UnitTypes::Protoss_Zealot, {500, 1000});
        for (const Case &c : cases)
        {
            SCOPED_TRACE(c.gap);
            // Both can hold the same unit, because the geometry that the rule is tested on is
            // overwritten below.
            UnitCluster a(u), b(u);
            a.center = {500, 1000};
            b.center = {500 + c.gap, 1000};
            a.radius = b.radius = c.radius;
            a.lineRadius = b.lineRadius = c.lineRadius;
            a.percentToEnemyMain = 0.0;
            b.percentToEnemyMain = c.progressB;
            EXPECT_EQ(squad.shouldCombineClusters(a, b), c.combine);
            // The rule must be symmetric, or the result would depend on the order in which
            // clusters are compared.
            EXPECT_EQ(squad.shouldCombineClusters(b, a), c.combine);
        }
    }

    TEST_F(UnitSquadTest, RemoveRuleKeepsStragglersOnTheSameRoad)
    {
        struct Case
        {
            int offset;        // unit's distance from the centre, straight along x
            int lineRadius;
            int ownDistance;   // target distances; -1 unknown
            int leadDistance;
            bool remove;
        };
        // A unit stays while its offset minus the radius is at most 600: 611 - 11 = 600. Past that
        // it stays only if the offset minus the line radius is at most 600 and both target
        // distances are known and at most 480 apart. So 612 stays with 580 against 100 but goes
        // with 581, or when either distance is -1. At 701 the line radius of 100 leaves 601, and
        // it goes although the distances are only 200 apart.
        const Case cases[] = {
            {611, 16, -1, -1, false},    // 600 + radius
            {612, 16, -1, 100, true},
            {612, 16, 580, 100, false},  // same road, 480 apart
            {612, 16, 581, 100, true},
            {612, 16, 100, -1, true},
            {700, 100, 300, 100, false}, // 700 - 100 = 600
            {701, 100, 300, 100, true},
        };
        UnitSquad squad("test");
        for (const Case &c : cases)
        {
            SCOPED_TRACE(c.offset);
            auto lead = mine(UnitTypes::Protoss_Zealot, {500, 1000});
            auto unit = mine(UnitTypes::Protoss_Zealot, {500 + c.offset, 1000});
            UnitCluster cluster(lead);
            cluster.center = {500, 1000};
            cluster.radius = 11;
            cluster.lineRadius = c.lineRadius;
            // Set by hand in place of a refresh, which would overwrite these values with measured
            // ones.
            unit->targetDistanceScratch = c.ownDistance;
            lead->targetDistanceScratch = c.leadDistance;
            EXPECT_EQ(squad.shouldRemoveFromCluster(unit, cluster), c.remove);
        }
    }

    TEST_F(UnitSquadTest, MergeKeepsTheClusterNearerTheTarget)
    {
        UnitSquad squad("test");
        squad.targetPosition = {2000, 1000};
        // 500 from the other Zealot: too far to join at the starting reach of 496, yet close
        // enough to merge after a refresh, when both radii are 11 and 500 - 22 = 478.
        auto far = mine(UnitTypes::Protoss_Zealot, {900, 1000});
        auto near = mine(UnitTypes::Protoss_Zealot, {1400, 1000});
        squad.addUnit(far);
        squad.addUnit(near);
        ASSERT_EQ(squad.clusters.size(), 2u);
        // Held before the merge, to check that this very object survives and the other one's
        // member moves into it.
        const auto nearCluster = squad.unitClusters.at(near);
        squad.updateClusters();
        ASSERT_EQ(squad.clusters.size(), 1u);
        EXPECT_EQ(*squad.clusters.begin(), nearCluster);
        EXPECT_EQ(squad.unitClusters.at(far), nearCluster);
        EXPECT_EQ(squad.vanguardCluster, nearCluster);
        EXPECT_TRUE(nearCluster->isVanguardCluster);
        // 2000 - 1400, the distance of the surviving cluster's vanguard.
        EXPECT_EQ(squad.vanguardClusterDistance, 600);
        EXPECT_TRUE(consistent(squad));
    }

    TEST_F(UnitSquadTest, MergeOfEqualDistancesKeepsTheLaterCluster)
    {
        UnitSquad squad("test");
        squad.targetPosition = {2000, 1000};
        // Mirrored about the line through the target, so both have the same distance to it. The
        // gap of 500 again keeps them apart until the refresh.
        auto up = mine(UnitTypes::Protoss_Zealot, {1500, 750});
        auto down = mine(UnitTypes::Protoss_Zealot, {1500, 1250});
        squad.addUnit(up);
        squad.addUnit(down);
        ASSERT_EQ(squad.clusters.size(), 2u);
        // The pointer is copied, so it stays comparable after the merge has changed the set.
        const auto later = *std::prev(squad.clusters.end());
        squad.updateClusters();
        ASSERT_EQ(squad.clusters.size(), 1u);
        EXPECT_EQ(*squad.clusters.begin(), later);
        EXPECT_TRUE(consistent(squad));
    }

    TEST_F(UnitSquadTest, StragglerSplitsOffAndTheVanguardClusterStaysOneWithAKnownDistance)
    {
        UnitSquad squad("test");
        squad.targetPosition = {2000, 1000};
        auto back = mine(UnitTypes::Protoss_Zealot, {500, 1000});
        auto front = mine(UnitTypes::Protoss_Zealot, {900, 1000});
        squad.addUnit(back);
        squad.addUnit(front);
        ASSERT_EQ(squad.clusters.size(), 1u);
        // The front unit runs ahead.
        hostOf(front).position = {1900, 1000};
        updateRecords();
        squad.updateClusters();
        EXPECT_EQ(squad.clusters.size(), 2u);
        EXPECT_NE(squad.unitClusters.at(back), squad.unitClusters.at(front));
        EXPECT_TRUE(consistent(squad));
        ASSERT_NE(squad.vanguardCluster, nullptr);
        // A cluster split off in this pass has not been measured yet and holds -1. Taken as a
        // number, -1 would beat every real distance, so such a cluster must not be chosen.
        EXPECT_NE(squad.vanguardClusterDistance, -1);
        // The next refresh measures the new cluster too: the runner's cluster leads.
        squad.updateClusters();
        EXPECT_EQ(squad.vanguardCluster, squad.unitClusters.at(front));
        // 2000 - 1900, now that both clusters have been measured.
        EXPECT_EQ(squad.vanguardClusterDistance, 100);
        int leaders = 0;
        // The flag must be cleared on a former leader, not just set on the new one.
        for (const auto &c : squad.clusters) leaders += c->isVanguardCluster;
        EXPECT_EQ(leaders, 1);
    }

    TEST_F(UnitSquadTest, RefreshWaitsForAValidTarget)
    {
        UnitSquad squad("test");
        auto a = mine(UnitTypes::Protoss_Zealot, {500, 1000});
        auto observer = mine(UnitTypes::Protoss_Observer, {500, 900});
        squad.addUnit(a);
        squad.addUnit(observer);
        // Both units are dead from here on, but the squad can find out only when it refreshes.
        a->gameUnit = nullptr;
        observer->gameUnit = nullptr;
        // Without a valid target there is nothing to measure against, so the call leaves even dead
        // members in place and names no vanguard cluster.
        squad.updateClusters(); // target (32000, 32000)
        EXPECT_EQ(squad.clusters.size(), 1u);
        EXPECT_EQ(squad.detectors.size(), 1u);
        EXPECT_EQ(squad.vanguardCluster, nullptr);
        EXPECT_EQ(squad.vanguardClusterDistance, INT_MAX);

        squad.targetPosition = {1500, 1000};
        // The same call now drops the dead from the clusters and from the support lists. An empty
        // squad reports null and INT_MAX, as before its first refresh.
        squad.updateClusters();
        EXPECT_TRUE(squad.clusters.empty());
        EXPECT_TRUE(squad.detectors.empty());
        EXPECT_EQ(squad.vanguardCluster, nullptr);
        EXPECT_EQ(squad.vanguardClusterDistance, INT_MAX);
    }

    TEST_F(UnitSquadTest, SustainedAttackNeedsAttackingClustersAnd72AttackDecisions)
    {
        UnitSquad squad("test");
        squad.targetPosition = {2000, 1000};
        auto a = mine(UnitTypes::Protoss_Zealot, {1000, 1000});
        squad.addUnit(a);
        squad.updateClusters();
        // A reference into the squad. It stays usable because no later step here refreshes or
        // removes this cluster.
        auto &cluster = *squad.vanguardCluster;
        cluster.activity = UnitCluster::Activity::Attacking;
        // Frames rise by one without a gap, as a skipped frame would throw away the history and
        // restart the count.
        for (int frame = 1; frame <= 71; ++frame)
        {
            currentFrame = frame;
            cluster.addSimResult(CombatSimResult{frame}, true);
        }
        // 71 decisions are one short, even though every one of them was for attack.
        EXPECT_FALSE(squad.hasSustainedAttack());
        currentFrame = 72;
        cluster.addSimResult(CombatSimResult{72}, true);
        EXPECT_TRUE(squad.hasSustainedAttack());

        // The 72 decisions are still there, so the activity alone must be enough to end the
        // sustained attack.
        cluster.activity = UnitCluster::Activity::Regrouping;
        EXPECT_FALSE(squad.hasSustainedAttack());
        cluster.activity = UnitCluster::Activity::Attacking;

        currentFrame = 73;
        cluster.addSimResult(CombatSimResult{73}, false);
        // One refusal among the newest 72 is enough, here the very last one.
        EXPECT_FALSE(squad.hasSustainedAttack());
        // 72 attack decisions, frames 74 to 145, just enough to push the refusal of frame 73 out
        // of the window.
        for (int frame = 74; frame <= 145; ++frame)
        {
            currentFrame = frame;
            cluster.addSimResult(CombatSimResult{frame}, true);
        }
        EXPECT_TRUE(squad.hasSustainedAttack()); // the refusal is older than the newest 72

        // A second cluster that is not attacking spoils it.
        auto b = mine(UnitTypes::Protoss_Zealot, {100, 200});
        squad.addUnit(b);
        EXPECT_FALSE(squad.hasSustainedAttack());
    }

    TEST_F(UnitSquadTest, EngagedEnemiesAreFightersThatCanTurnInvisible)
    {
        UnitSquad squad("test");
        // The five enemies cover the rule: the Dark Templar and the Lurker fight and can vanish,
        // the observer vanishes but does not fight, the Zealot fights but cannot vanish, and the
        // second Dark Templar is disabled.
        auto darkTemplar = theirs(UnitTypes::Protoss_Dark_Templar, {1500, 1000});
        auto disabledDarkTemplar = theirs(UnitTypes::Protoss_Dark_Templar, {1500, 1100});
        auto observer = theirs(UnitTypes::Protoss_Observer, {1500, 1250});
        auto zealot = theirs(UnitTypes::Protoss_Zealot, {1500, 1250});
        auto lurker = theirs(UnitTypes::Zerg_Lurker, {1500, 1400});
        disabledDarkTemplar->disabled = true;
        squad.engagedEnemies.insert(zealot); // cleared by the next update
        squad.update();
        EXPECT_TRUE(squad.engagedEnemies.empty());
        // Comes after update(), which empties the set; recorded earlier, these enemies would be
        // lost.
        squad.recordEngagedEnemies({darkTemplar, disabledDarkTemplar, observer, zealot, lurker});
        EXPECT_EQ(squad.engagedEnemies, (std::set<std::shared_ptr<UnitImpl>>{darkTemplar, lurker}));
    }

    // Counts the clusters it is asked to run.
    class CountingSquad : public UnitSquad
    {
    public:
        CountingSquad() : UnitSquad("counting") {}
        virtual ~CountingSquad() = default;
        // Replaces the squad's own handling of a cluster and stores its address only, so the
        // entries are valid as long as the squad keeps those clusters.
        void execute(UnitCluster &cluster) override { executed.push_back(&cluster); }
        std::vector<UnitCluster *> executed;
    };

    TEST_F(UnitSquadTest, UpdateRunsEveryClusterOnceInSetOrder)
    {
        auto squad = std::make_shared<CountingSquad>();
        squad->addUnit(mine(UnitTypes::Protoss_Zealot, {300, 1000}));
        // 1200 from the first Zealot, so there are two clusters to run. The target stays at its
        // default, which shows that update() runs the clusters even when no refresh is possible.
        squad->addUnit(mine(UnitTypes::Protoss_Zealot, {1500, 1000}));
        squad->update();
        ASSERT_EQ(squad->executed.size(), 2u);
        // Compares addresses, so this checks the order as well as the count.
        EXPECT_EQ(squad->executed[0], squad->clusters.begin()->get());
        EXPECT_EQ(squad->executed[1], std::next(squad->clusters.begin())->get());
    }
}
