/*
 * Tests where a Corsair squad flies and when it decides to fight. The squad tests build a squad
 * from hosted units, set the frame counter, scouting times and known enemy flyers by hand, call
 * update once, and read the squad's target and the unit's pending move. Together they show the
 * choices: answer a flyer at our base, hunt a recently seen one, look at an unscouted base, or
 * wait at our main. The decision tests feed simulation results frame by frame to one cluster,
 * whose stored results and activity shape the next answer.
 */
#include "SquadTestSupport.h"

#include "combat/AttackDecision.h"
#include "combat/CorsairSquad.h"
#include "combat/General.h"
#include "map/Base.h"
#include "map/Map.h"
#include "map/PlayerBases.h"
#include "shell/FrameCounter.h"
#include "shell/Geo.h"
#include "units/Units.h"

#include <BWAPI/Game.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

using namespace BWAPI;
namespace U = BWAPI::UnitTypes;

namespace
{

    class CorsairSquadTest : public SquadHostTest
    {
    protected:
        Base *ourMain() { return Map::getPlayerBases(BroodwarPtr->self()).main; }
        Base *enemyMain() { return Map::getPlayerBases(BroodwarPtr->enemy()).main; }

        // Clusters are refreshed here because update is a separate step, and the tests call it
        // directly on the finished squad.
        std::shared_ptr<CorsairSquad> squadWith(const std::vector<std::shared_ptr<MyUnitImpl>> &units)
        {
            auto squad = std::make_shared<CorsairSquad>();
            for (const auto &unit : units) squad->addUnit(unit);
            squad->updateClusters();
            return squad;
        }

        // The unit's move request of the frame is one 131-pixel step toward the position.
        void expectStepToward(const MyUnitImpl &unit, Position to)
        {
            // An ASSERT in a helper leaves only the helper. It is needed because the next line
            // reads through pendingMove.
            ASSERT_TRUE(unit.pendingMove);
            const Position step(unit.pendingMove->x, unit.pendingMove->y);
            const int length = int(Geo::approxDistance(step.x - unit.position.x, step.y - unit.position.y));
            // The tolerance absorbs whole-pixel coordinates and the approximate distance formula.
            EXPECT_NEAR(length, 131, 4);
            // The length alone would also accept a step in the wrong direction, so the step must
            // end nearer to the goal.
            EXPECT_LT(step.getApproxDistance(to), unit.position.getApproxDistance(to));
        }

        // No base is worth scouting this frame: the enemy main is known to be in sight beyond now.
        void nothingToScout() { enemyMain()->lastScouted = currentFrame + 1; }
    };

    TEST_F(CorsairSquadTest, TargetStartsAtTheEnemyMain)
    {
        const CorsairSquad squad;
        EXPECT_EQ(squad.label, "Corsairs");
        EXPECT_EQ(squad.targetPosition, Map::getPlayerBases(BroodwarPtr->enemy()).currentMain->centre);
    }

    TEST_F(CorsairSquadTest, WithoutClustersNothingChanges)
    {
        // No unit is added, so there is no cluster to direct. The Mutalisk offers a target that
        // update must ignore in that state.
        auto squad = std::make_shared<CorsairSquad>();
        const Position before = squad->targetPosition;
        theirs(U::Zerg_Mutalisk, {900, 900});
        squad->update();
        EXPECT_EQ(squad->targetPosition, before);
    }

    TEST_F(CorsairSquadTest, WithNothingToDoWaitsAtOurMain)
    {
        currentFrame = 2000;
        auto corsair = mine(U::Protoss_Corsair, {1200, 1200});
        auto squad = squadWith({corsair});
        // Rules out scouting, so that waiting at our main is the choice left.
        nothingToScout();
        squad->update();
        EXPECT_EQ(squad->targetPosition, ourMain()->centre);
        EXPECT_EQ((*squad->clusters.begin())->activity, UnitCluster::Activity::Moving);
        expectStepToward(*corsair, ourMain()->centre);
    }

    TEST_F(CorsairSquadTest, AnUnscoutedEnemyBaseIsLookedAt)
    {
        currentFrame = 2000;
        auto corsair = mine(U::Protoss_Corsair, {1200, 1200});
        auto squad = squadWith({corsair});
        // At frame 2000 the last look is 1900 frames old, which makes the base worth a visit.
        enemyMain()->lastScouted = 100;
        squad->update();
        EXPECT_EQ(squad->targetPosition, enemyMain()->centre);
        expectStepToward(*corsair, enemyMain()->centre);
    }

    TEST_F(CorsairSquadTest, FlyerOverOurBaseCallsTheClusterHome)
    {
        currentFrame = 2000;
        auto corsair = mine(U::Protoss_Corsair, {1800, 1800});
        auto squad = squadWith({corsair});
        auto mutalisk = theirs(U::Zerg_Mutalisk, ourMain()->centre + Position(64, 64));
        mutalisk->lastSeenFrame = currentFrame;
        // The flyer has to be listed under our base as well as be freshly seen: the sighting is 0
        // frames old, and the entry ties it to the base being defended.
        Units::basesAndEnemyUnits[ourMain()].insert(mutalisk);
        squad->update();
        EXPECT_EQ(squad->targetPosition, ourMain()->centre);
        expectStepToward(*corsair, ourMain()->centre);
    }

    TEST_F(CorsairSquadTest, FlyersCountWhileRecentlySeen)
    {
        struct Case
        {
            const char *name;
            UnitType type;
            int age;
            bool present;
            bool counts;
        };
        // An Overlord still at its known position counts even after 1000 frames. Once it has moved
        // off, it counts at 720 frames but not at 1000. A Mutalisk counts up to exactly 120
        // frames, and at 121 being present no longer helps.
        const std::vector<Case> cases = {
            {"Overlord at its position, seen 1000 frames ago", U::Zerg_Overlord, 1000, true, true},
            {"Overlord moved off, seen 1000 frames ago", U::Zerg_Overlord, 1000, false, false},
            {"Overlord moved off, seen 720 frames ago", U::Zerg_Overlord, 720, false, true},
            {"Mutalisk seen 120 frames ago", U::Zerg_Mutalisk, 120, true, true},
            {"Mutalisk seen 121 frames ago", U::Zerg_Mutalisk, 121, true, false},
        };
        // Late enough that a sighting 1000 frames ago has a positive frame number. The frame does
        // not advance in the loop, so nothingToScout holds for every case.
        currentFrame = 3000;
        auto corsair = mine(U::Protoss_Corsair, {1200, 1200});
        auto squad = squadWith({corsair});
        nothingToScout();
        for (const Case &c : cases)
        {
            SCOPED_TRACE(c.name);
            // A counted flyer is hunted with the enemy main as the squad target; otherwise the
            // squad waits at our main.
            auto flyer = theirs(c.type, {1500, 1300});
            flyer->lastSeenFrame = currentFrame - c.age;
            flyer->presentAtPosition = c.present;
            // Undoes the target left by the previous case, so the comparison below reflects this
            // flyer alone.
            squad->targetPosition = ourMain()->centre;
            squad->update();
            EXPECT_EQ(squad->targetPosition == enemyMain()->centre, c.counts);
            // Without the removal, an Overlord that counted in one case would still be hunted in
            // the next.
            Units::enemyUnits.erase(flyer);
        }
    }

    // ---- the decision ----

    class CorsairDecisionTest : public SquadHostTest
    {
    protected:
        void SetUp() override
        {
            // The base setup comes first because the hosted game must exist before a unit can be
            // created for the cluster.
            SquadHostTest::SetUp();
            cluster = std::make_shared<UnitCluster>(mine(U::Protoss_Corsair, {600, 600}));
            currentFrame = 100;
        }

        // Stamps the result with the current frame and then advances the frame, so repeated calls
        // look like consecutive frames to the logic that counts runs of equal verdicts.
        bool decide(CombatSimResult r)
        {
            r.frame = currentFrame;
            const bool decision = AttackDecision::decideCorsair(*cluster, r);
            ++currentFrame;
            return decision;
        }

        std::shared_ptr<UnitCluster> cluster;
    };

    TEST_F(CorsairDecisionTest, RecordsTheRuleWithItsAggressionBeforeHoldingOn)
    {
        struct Case
        {
            UnitCluster::Activity activity;
            double aggression;
        };
        // Aggression depends on what the cluster is doing: 1.2 while attacking, 0.8 while
        // regrouping and 1.0 otherwise.
        for (const Case &c : {Case{UnitCluster::Activity::Moving, 1.0}, Case{UnitCluster::Activity::Attacking, 1.2},
                              Case{UnitCluster::Activity::Regrouping, 0.8}})
        {
            cluster->activity = c.activity;
            // The return value is ignored on purpose. The stored entry holds the bare verdict of
            // the rule, which can differ from what decideCorsair answers after weighing earlier
            // frames.
            decide(simResult(50, 0, 40, 20));
            const auto &[result, decision] = cluster->recentSimResults.back();
            EXPECT_FALSE(decision);
            EXPECT_EQ(result.thresholdFactor, 1.0);
            EXPECT_EQ(result.aggression, c.aggression);
        }
    }

    TEST_F(CorsairDecisionTest, LossRuleIgnoresUndetectedEnemies)
    {
        CombatSimResult r = simResult(100, 50, 100, 60);
        r.enemyHasUndetected = true;
        cluster->vanguardDistToTarget = 100;
        // The general rule refuses because of the undetected enemy, which the Corsair rule below
        // leaves out of account.
        EXPECT_FALSE(AttackDecision::shouldAttack(r, *cluster, 1.0).attack);
        // Without the undetected step the same result is judged on its losses alone.
        EXPECT_EQ(AttackDecision::corsairShouldAttack(r, 1.0), AttackDecision::lossRule(r, 1.0, 1.0));
        // Losing 6 of 100 to destroy all 40 is worth it, while losing all 50 to destroy only 20 of
        // 40 is not.
        EXPECT_TRUE(AttackDecision::corsairShouldAttack(simResult(100, 94, 40, 0), 1.0));
        EXPECT_FALSE(AttackDecision::corsairShouldAttack(simResult(50, 0, 40, 20), 1.0));
    }

    TEST_F(CorsairDecisionTest, AttackingHoldsOnAndRegroupingWaitsForARun)
    {
        cluster->activity = UnitCluster::Activity::Attacking;
        for (int i = 0; i < 3; ++i) EXPECT_TRUE(decide(simResult(100, 100, 40, 40)));
        // The losing result alone would say no, but an attack under way continues while the
        // enemy's strength stays at 40. The next call raises it to 49, above 40 x 1.2 = 48, and
        // the attack ends.
        EXPECT_TRUE(decide(simResult(50, 0, 40, 20)));
        EXPECT_FALSE(decide(simResult(50, 0, 49, 20))) << "the enemy grew by more than 20 percent";

        cluster->activity = UnitCluster::Activity::Regrouping;
        // Clears the verdicts of the attacking phase, which would otherwise count toward the run.
        cluster->recentSimResults.clear();
        std::vector<bool> decisions;
        for (int i = 0; i < 12; ++i) decisions.push_back(decide(simResult(100, 100, 40, 40)));
        // Exactly one yes, and it comes last: eleven favourable frames in a row are not enough for
        // a regrouping cluster, the twelfth is.
        EXPECT_EQ(std::count(decisions.begin(), decisions.end(), true), 1);
        EXPECT_TRUE(decisions.back());
    }
}
