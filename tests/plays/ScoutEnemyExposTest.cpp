// ScoutEnemyExpos on an open map: the score of a candidate, keeping and replacing the target, the
// scouts it holds and gives back, and the Observer it orders.
#include "PlayHostTest.h"

#include "economy/Workers.h"
#include "plays/ScoutEnemyExpos.h"
#include "shell/Geo.h"
#include "units/MyWorkerImpl.h"

#include <BWAPI/Unit.h>

using namespace BWAPI;

namespace
{
    // Drives ScoutEnemyExpos by calling update directly and checks the target it picks, the scout
    // it holds and the requests it raises. SetUp frees both start bases and offers them as the
    // enemy's ground expansions, so a test steers the choice through lastScouted, base ownership
    // and currentFrame. Scouts come in by addUnit, or the play picks a Probe that worker() has put
    // in the registry. Wishes and returned units are read from the play's status, which a test
    // clears by hand when it needs a fresh answer.
    class ScoutExpos : public PlayHostTest
    {
    protected:
        void SetUp() override
        {
            PlayHostTest::SetUp();
            // Late enough for long ages: a base last seen at 1000 has gone unseen for 4000 frames.
            // TearDown of the base fixture sets the frame back to 0.
            currentFrame = 5000;
            // Both bases free and offered as the enemy's next expansions.
            first = ourMain();
            second = enemyMain();
            // Both pointers are taken before the owners are cleared, as the lookup goes through
            // each player's main. The expansion lists are written last, so nothing the owner
            // changes set off can overwrite them.
            Map::setBaseOwner(first, nullptr, nullptr);
            Map::setBaseOwner(second, nullptr, nullptr);
            Map::getPlayerBases(BroodwarPtr->enemy()).groundExpansions = {first, second};
            Map::getPlayerBases(BroodwarPtr->enemy()).islandExpansions.clear();
        }
        // A Probe's record as the registry makes it, a worker record.
        std::shared_ptr<MyWorkerImpl> worker(Position at)
        {
            host::HostUnit &unit = game->createUnit(0, UnitTypes::Protoss_Probe, at);
            game->refresh();
            const Unit view = game->unitView(0, unit);
            auto record = std::make_shared<MyWorkerImpl>(view);
            record->initialize();
            // Filed by hand in the unit list, by id and under completed Probes, so that the play
            // can find the Probe without addUnit.
            Units::myUnits.push_back(record);
            Units::unitIdToMyUnit[view->getID()] = record;
            Units::myCompletedUnitsByType[UnitTypes::Protoss_Probe].insert(record);
            records.push_back(record);
            return record;
        }
        int observersOrdered(ScoutEnemyExpos &play)
        {
            PrioritizedProductionGoals goals;
            play.addPrioritizedProductionGoals(goals);
            int n = 0;
            // Indexing makes an empty list when the play added no goal, so the sum is then 0.
            for (const auto &goal : goals[80]) n += std::get<UnitProductionGoal>(goal).count;
            return n;
        }
        Base *first = nullptr;
        Base *second = nullptr;
    };
}

TEST_F(ScoutExpos, ACandidateScoresItsAgeOverItsRankAndDistance)
{
    ScoutEnemyExpos play;
    const auto observer = mine(UnitTypes::Protoss_Observer, Position(600, 600));
    play.addUnit(observer);
    second->lastScouted = 1000;
    const int d = Geo::edgeToPointDistance(UnitTypes::Protoss_Observer, 600, 600, second->centre.x, second->centre.y);
    // Age divided by rank, then by the distance in units of 2000 pixels. At rank 2 and 1000 pixels
    // this would be 4000 / 2 / 0.5 = 4000.
    EXPECT_DOUBLE_EQ(play.scoreBase(second, 2), (5000 - 1000) / 2.0 / (d / 2000.0));

    // Over the base centre the distance is 0: counted as one pixel, never a division by zero.
    hostOf(observer).position = second->centre;
    // The move was made on the host's unit; the record the play reads has to catch up before the
    // score is taken.
    updateRecords();
    EXPECT_DOUBLE_EQ(play.scoreBase(second, 1), 4000 / (1 / 2000.0));
}

TEST_F(ScoutExpos, TheTargetIsKeptWhileFreeAndUnseenForAThousandFramesElseReplacedAtOnce)
{
    ScoutEnemyExpos play;
    const auto observer = mine(UnitTypes::Protoss_Observer, Position(600, 600));
    play.addUnit(observer);
    // The ages are 200 and 4000 frames, a lead for second that its distance does not undo.
    first->lastScouted = 4800;
    second->lastScouted = 1000;
    play.update();
    EXPECT_EQ(play.targetBase, second) << "unseen the longest";
    first->lastScouted = -1; // now the better candidate, but the target stays
    play.update();
    EXPECT_EQ(play.targetBase, second);
    Map::setBaseOwner(second, BroodwarPtr->enemy(), nullptr);
    play.update();
    EXPECT_EQ(play.targetBase, first) << "the enemy took it";
    // Seen 10 frames ago, first is well inside the thousand and no longer worth keeping. Second
    // has to be free again to be a candidate in its place.
    first->lastScouted = currentFrame - 10;
    Map::setBaseOwner(second, nullptr, nullptr);
    second->lastScouted = 1000;
    play.update();
    EXPECT_EQ(play.targetBase, second) << "just seen";
}

TEST_F(ScoutExpos, AWorkerScoutsUntilAnObserverComesAndGoesBackToMining)
{
    ScoutEnemyExpos play;
    const auto probe = worker(Position(500, 500));
    // The Probe was not handed over: update picks it from the registry and reserves it, which
    // keeps it out of mining.
    play.update();
    ASSERT_EQ(play.scout, probe);
    EXPECT_EQ(Workers::jobOf(probe), WorkerJob::Reserved);
    ASSERT_EQ(play.status.unitRequirements.size(), 1u);
    EXPECT_EQ(play.status.unitRequirements[0].type, UnitTypes::Protoss_Observer);
    EXPECT_NE(probe->pendingMove, nullptr) << "on its way by ground";

    const auto observer = mine(UnitTypes::Protoss_Observer, Position(600, 600));
    // The change of scouts happens inside addUnit, with no update in between: the Observer takes
    // the role and the Probe's reservation ends.
    play.addUnit(observer);
    EXPECT_EQ(play.scout, observer);
    EXPECT_NE(Workers::jobOf(probe), WorkerJob::Reserved);
    play.status.unitRequirements.clear();
    play.update();
    EXPECT_TRUE(play.status.unitRequirements.empty()) << "an Observer scout wants no other";
}

TEST_F(ScoutExpos, WithNothingLeftToScoutTheScoutIsGivenBack)
{
    Map::getPlayerBases(BroodwarPtr->enemy()).groundExpansions.clear();
    ScoutEnemyExpos withObserver;
    const auto observer = mine(UnitTypes::Protoss_Observer, Position(600, 600));
    withObserver.addUnit(observer);
    withObserver.update();
    EXPECT_EQ(withObserver.scout, nullptr);
    EXPECT_EQ(withObserver.status.removedUnits, std::vector<std::shared_ptr<MyUnitImpl>>{observer});

    ScoutEnemyExpos withWorker;
    const auto probe = worker(Position(500, 500));
    // Reserved by hand because the Probe comes in through addUnit here. The job None at the end
    // then shows that the play released it; a worker goes back through Workers and not through
    // removedUnits as the Observer does.
    Workers::reserveWorker(probe);
    withWorker.addUnit(probe);
    withWorker.update();
    EXPECT_EQ(withWorker.scout, nullptr);
    EXPECT_TRUE(withWorker.status.removedUnits.empty());
    EXPECT_EQ(Workers::jobOf(probe), WorkerJob::None);
}

TEST_F(ScoutExpos, ALostWorkerIsNeverReplacedByAnother)
{
    ScoutEnemyExpos play;
    const auto probe = worker(Position(500, 500));
    // A second Probe stands ready, so an empty scout afterwards means the play refused a
    // replacement, not that none was available.
    worker(Position(520, 500));
    play.update();
    ASSERT_EQ(play.scout, probe);
    kill(probe);
    play.update();
    EXPECT_TRUE(play.workerLost);
    EXPECT_EQ(play.scout, nullptr);
    EXPECT_EQ(play.targetBase, nullptr) << "no scout: the target is dropped";
}

TEST_F(ScoutExpos, AnObserverIsOrderedOnlyWithAnObservatoryAndARoboticsFacility)
{
    ScoutEnemyExpos play;
    // The wish is planted by hand and stays through all four calls. Only the buildings change, so
    // each answer comes from the check made when goals are added.
    play.status.unitRequirements.emplace_back(1, UnitTypes::Protoss_Observer, first->centre, true);
    EXPECT_EQ(observersOrdered(play), 0);
    mine(UnitTypes::Protoss_Robotics_Facility, Position(400, 800));
    EXPECT_EQ(observersOrdered(play), 0) << "no Observatory";
    mine(UnitTypes::Protoss_Observatory, Position(500, 900));
    EXPECT_EQ(observersOrdered(play), 1);
    Units::myCompletedUnitsByType[UnitTypes::Protoss_Robotics_Facility].clear();
    EXPECT_EQ(observersOrdered(play), 0) << "no Robotics Facility";
}

TEST_F(ScoutExpos, AnObserverSteersClearOfAntiAirAndBacksAwayWhenCaughtUnderIt)
{
    ScoutEnemyExpos play;
    const auto observer = mine(UnitTypes::Protoss_Observer, Position(900, 900));
    play.addUnit(observer);
    second->lastScouted = 1000;
    // Seen this very frame, first is out of the running and second is the only target left.
    first->lastScouted = currentFrame;
    play.update();
    ASSERT_EQ(play.targetBase, second);
    ASSERT_NE(observer->pendingMove, nullptr);
    const Position step(observer->pendingMove->x, observer->pendingMove->y);
    EXPECT_LE(step.getApproxDistance(observer->position), 69 + 2) << "one short step along the path";
    EXPECT_LT(step.getApproxDistance(second->centre), observer->position.getApproxDistance(second->centre));

    // A turret beside it: away from the turret, whatever the target.
    const auto turret = enemy(UnitTypes::Terran_Missile_Turret, Position(960, 900));
    // Dropped so that the move read below can only come from the next update. The turret is 60
    // pixels to the Observer's right.
    observer->pendingMove.reset();
    play.update();
    ASSERT_NE(observer->pendingMove, nullptr);
    const Position away(observer->pendingMove->x, observer->pendingMove->y);
    EXPECT_GT(away.getApproxDistance(turret->position), observer->position.getApproxDistance(turret->position));
}
