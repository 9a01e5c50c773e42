// The early worker scout: a scout that makes no progress gives up, the enemy main's tiles are
// weighted by race, and disbanding gives back only the workers the play lent itself.
#include "SquadTestSupport.h"

#include "economy/Workers.h"
#include "map/Base.h"
#include "map/Map.h"
#include "map/PlayerBases.h"
#include "plays/Director.h"
#include "plays/EarlyGameWorkerScout.h"
#include "shell/FrameCounter.h"
#include "units/MyWorkerImpl.h"
#include "units/Units.h"

#include <BWAPI/Game.h>

using namespace BWAPI;
using Status = Director::WorkerScoutStatus;

namespace
{
    // Runs the scouting play directly, without a director frame around it, and reads the outcome
    // from the play's status, its tile groups and the scout status kept in Director. The tests
    // fill the play's worker slots and advance currentFrame by hand, so a probe stays where it was
    // created. Worker jobs and the scout status are static and are therefore reset both before and
    // after each test.
    class WorkerScout : public SquadHostTest
    {
    protected:
        void SetUp() override
        {
            SquadHostTest::SetUp();
            Workers::reset();
            Director::workerScoutStatus = Status::Unstarted;
            currentFrame = 500;
            enemyMain = Map::getPlayerBases(BroodwarPtr->enemy()).main;
            // GoogleTest skips the test body when this fails, so the tests can use enemyMain
            // without checking it.
            ASSERT_NE(enemyMain, nullptr);
        }
        void TearDown() override
        {
            Workers::reset();
            Director::workerScoutStatus = Status::Unstarted;
            currentFrame = 0;
            SquadHostTest::TearDown();
        }
        // Enters the probe in the unit lists by hand but gives it no job, so each test decides
        // whether the worker is reserved.
        std::shared_ptr<MyWorkerImpl> probe(Position at)
        {
            host::HostUnit &unit = game->createUnit(0, UnitTypes::Protoss_Probe, at);
            game->refresh();
            auto worker = std::make_shared<MyWorkerImpl>(game->unitView(0, unit));
            worker->initialize();
            Units::myUnits.push_back(worker);
            Units::unitIdToMyUnit[worker->id] = worker;
            Units::myCompletedUnitsByType[UnitTypes::Protoss_Probe].insert(worker);
            records.push_back(worker);
            return worker;
        }
        // A scout of the play's own, on its way to the enemy main.
        void sendScout(EarlyGameWorkerScout &play, const std::shared_ptr<MyWorkerImpl> &worker)
        {
            Workers::reserveWorker(worker);
            play.first.worker = worker;
            // Workers knows only that the probe is reserved; this flag marks it as the play's own
            // to give back.
            play.first.reserved = true;
            play.first.target = enemyMain;
        }

        Base *enemyMain = nullptr;
    };

    class WorkerScoutAgainstProtoss : public WorkerScout
    {
    protected:
        WorkerScoutAgainstProtoss() { enemyRace = Races::Protoss; }
    };
}

// The probe never moves, so only the first update, at frame 500, counts as progress. At 620
// exactly 120 frames have passed and the play goes on; at 621 it is 121 and the scout gives up.
TEST_F(WorkerScout, AScoutWithoutProgressForAHundredAndTwentyOneFramesIsBlocked)
{
    enemyMain->lastScouted = -1;
    EarlyGameWorkerScout play;
    sendScout(play, probe(Position(30 * 32, 30 * 32)));
    play.update();
    EXPECT_FALSE(play.status.complete) << "the first look counts as progress";
    currentFrame += 120;
    play.update();
    EXPECT_FALSE(play.status.complete);
    currentFrame += 1;
    play.update();
    EXPECT_TRUE(play.status.complete);
    EXPECT_EQ(Director::workerScoutStatus, Status::ScoutingBlocked);
}

TEST_F(WorkerScout, AgainstZergTheEnemyMainsAreaIsNotAGroupOfItsOwn)
{
    enemyMain->lastScouted = 10;
    EarlyGameWorkerScout play;
    sendScout(play, probe(Position(50 * 32, 50 * 32)));
    play.update();
    // An empty map would pass the two absence checks below without showing anything.
    ASSERT_FALSE(play.scoutTiles.empty());
    EXPECT_FALSE(play.scoutTiles.count(0));
    EXPECT_FALSE(play.scoutTiles.count(800));
    EXPECT_TRUE(play.scoutTiles.count(120));
}

TEST_F(WorkerScoutAgainstProtoss, AgainstProtossTheEnemyMainsAreaIsLookedAtToo)
{
    enemyMain->lastScouted = 10;
    EarlyGameWorkerScout play;
    sendScout(play, probe(Position(50 * 32, 50 * 32)));
    play.update();
    ASSERT_TRUE(play.scoutTiles.count(800));
    EXPECT_GT(play.scoutTiles.at(800).size(), play.scoutTiles.at(120).size());
}

TEST_F(WorkerScout, DisbandingGivesBackOnlyTheWorkersThePlayLent)
{
    EarlyGameWorkerScout play;
    const auto scout = probe(Position(300, 400));
    const auto builder = probe(Position(340, 400));
    sendScout(play, scout);
    // The second slot holds a builder's worker the play has not taken over yet.
    Workers::reserveWorker(builder);
    // The slot's reserved flag stays unset although Workers lists the builder as reserved. Going
    // by the job alone, disband would free a worker that is still someone else's.
    play.second.worker = builder;
    Director::workerScoutStatus = Status::MonitoringEnemyChoke;

    play.disband([](const auto &) {}, [](const auto &) {});
    EXPECT_EQ(Workers::jobOf(scout), WorkerJob::None);
    EXPECT_EQ(Workers::jobOf(builder), WorkerJob::Reserved);
    EXPECT_EQ(Director::workerScoutStatus, Status::ScoutingCompleted);
}

TEST_F(WorkerScout, ALostScoutEndsThePlay)
{
    enemyMain->lastScouted = 10;
    EarlyGameWorkerScout play;
    const auto scout = probe(Position(50 * 32, 50 * 32));
    sendScout(play, scout);
    Director::workerScoutStatus = Status::EnemyBaseScouted;
    // The loss is entered in both the host game and the bot's record. The frame stays at 500, so
    // the limit on frames without progress cannot be what ends the play.
    hostOf(scout).alive = false;
    scout->gameUnit = nullptr;
    play.update();
    EXPECT_TRUE(play.status.complete);
    EXPECT_EQ(Director::workerScoutStatus, Status::ScoutingCompleted);
}
