// The cannon-rush guard: chasers for a lone enemy worker, workers at young cannons, a patrol of the
// least recently seen parts of our main, the record of the first enemy Pylon, and when it ends.
#include "DefensePlayTest.h"

#include "plays/AntiCannonRush.h"
#include "shell/FrameCounter.h"

#include <BWEM/Map.h>

#include <algorithm>

using namespace BWAPI;

namespace
{
    class CannonRush : public DefensePlayTest
    {
    protected:
        void SetUp() override
        {
            enemyRace = Races::Protoss;
            DefensePlayTest::SetUp();
            for (int i = 0; i < 8; ++i) workers.push_back(probe(ourMain()->centre + Position(-60 + 15 * i, 60)));
        }
        void frame(AntiCannonRush &play)
        {
            play.status = PlayStatus{};
            resetCommandFlags();
            play.update();
        }
        int reserved() const
        {
            return int(std::count_if(workers.begin(), workers.end(), [](const auto &w) { return Workers::jobOf(w) == WorkerJob::Reserved; }));
        }
        // Whether every one of the workers is after the target (an attack command or a chase).
        static bool after(const AntiCannonRush::WorkerSet &set, std::size_t count)
        {
            if (set.size() != count) return false;
            return std::all_of(set.begin(), set.end(), [](const auto &w) { return w->commandThisFrame || w->pendingMove; });
        }

        std::vector<std::shared_ptr<MyWorkerImpl>> workers;
    };
}

TEST_F(CannonRush, TheMainTilesAreTheWalkableTilesOfOurMainAtItsHeight)
{
    AntiCannonRush play;
    EXPECT_EQ(play.label, "AntiCannonRush");
    ASSERT_FALSE(play.mainTiles.empty());
    const auto &areas = Map::baseAreas.at(ourMain());
    for (const TilePosition &tile : play.mainTiles)
    {
        EXPECT_TRUE(areas.count(BWEM::Map::Instance().GetArea(tile))) << tile;
        EXPECT_EQ(BroodwarPtr->getGroundHeight(tile), BroodwarPtr->getGroundHeight(ourMain()->depotTile)) << tile;
    }
    EXPECT_TRUE(std::is_sorted(play.mainTiles.begin(), play.mainTiles.end(),
                               [](TilePosition a, TilePosition b) { return a.y < b.y || (a.y == b.y && a.x < b.x); }));
    const auto below = std::find_if(play.mainTiles.begin(), play.mainTiles.end(), [](TilePosition t) { return t.x >= 28; });
    EXPECT_EQ(below, play.mainTiles.end()) << "nothing below the ramp";
}

TEST_F(CannonRush, ALoneProbeGetsAChaserAndASecondOnceItBuilds)
{
    historyOf(20, true); // a win rate this high never asks the past games
    currentFrame = 2000;
    AntiCannonRush play;
    const auto enemyProbe = theirs(UnitTypes::Protoss_Probe, ourMain()->centre + Position(200, 200));
    frame(play);
    EXPECT_TRUE(after(play.workerChasers, 1));
    EXPECT_EQ(reserved(), 1);
    EXPECT_EQ(play.patrolWorker, nullptr);
    EXPECT_FALSE(Opponent::gameRecord.contains("pylonInOurMain"));

    unfinished(UnitTypes::Protoss_Pylon, enemyProbe->position + Position(64, 0), 2300);
    frame(play);
    EXPECT_TRUE(after(play.workerChasers, 2));
    EXPECT_TRUE(play.enemyBuildingSeen);
    EXPECT_EQ(Opponent::gameRecord.value("pylonInOurMain", -1), 2300 - 521);
    EXPECT_TRUE(Opponent::writtenKeys.count("pylonInOurMain"));

    // The first building alone is recorded.
    unfinished(UnitTypes::Protoss_Pylon, enemyProbe->position + Position(-64, 0), 2500);
    frame(play);
    EXPECT_EQ(Opponent::gameRecord.value("pylonInOurMain", -1), 2300 - 521);

    // A second enemy worker in the main: no lone worker to chase, the chasers go back to work and
    // one worker patrols again.
    theirs(UnitTypes::Protoss_Probe, ourMain()->centre + Position(-200, 200));
    frame(play);
    EXPECT_TRUE(play.workerChasers.empty());
    ASSERT_NE(play.patrolWorker, nullptr);
    EXPECT_EQ(reserved(), 1);
}

TEST_F(CannonRush, OnlyCannonsFarFromDoneGetWorkersAndStandingCannonsOrderZealots)
{
    historyOf(20, true);
    currentFrame = 2000;
    AntiCannonRush play;
    const auto nearlyDone = unfinished(UnitTypes::Protoss_Photon_Cannon, ourMain()->centre + Position(200, 150), 2000 + 721);
    frame(play);
    ASSERT_EQ(play.cannonAttackers.size(), 1u);
    EXPECT_TRUE(play.cannonAttackers[nearlyDone].empty()) << "721 frames to go is too late";
    // The Pylon that powers it was started a cannon build and a Pylon build earlier.
    EXPECT_EQ(Opponent::gameRecord.value("pylonInOurMain", -1), 2000 + 721 - 821 - 521);
    PrioritizedProductionGoals goals;
    play.addPrioritizedProductionGoals(goals);
    ASSERT_EQ(goals[10].size(), 1u);
    const auto &zealots = std::get<UnitProductionGoal>(goals[10][0]);
    EXPECT_EQ(zealots.type, UnitTypes::Protoss_Zealot);
    EXPECT_EQ(zealots.count, -1);
    EXPECT_EQ(zealots.producerLimit, 2);
    EXPECT_EQ(zealots.label, "AntiCannonRush");

    const auto young = unfinished(UnitTypes::Protoss_Photon_Cannon, ourMain()->centre + Position(-150, 200), 2000 + 722);
    frame(play);
    EXPECT_TRUE(after(play.cannonAttackers[young], 4));
    EXPECT_TRUE(play.cannonAttackers[nearlyDone].empty());

    // The cannon dies: its workers go back to the economy (one of them may patrol again).
    young->gameUnit = nullptr;
    frame(play);
    EXPECT_FALSE(play.cannonAttackers.count(young));
    EXPECT_EQ(reserved(), play.patrolWorker ? 1 : 0);

    nearlyDone->gameUnit = nullptr;
    frame(play);
    goals.clear();
    play.addPrioritizedProductionGoals(goals);
    EXPECT_TRUE(goals.empty()) << "no cannon tracked, no Zealots";
}

TEST_F(CannonRush, PastGamesDelayThePatrolUntilShortlyBeforeTheirFirstPylon)
{
    struct Case
    {
        int frame;
        double winRate; // of 20 games
        bool patrols;
    };
    const Case cases[] = {
        {2000, 0.5, false},  // 2000 + 500 < 3000: nothing yet
        {2499, 0.5, false},
        {2500, 0.5, true},
        {2000, 0.99, true},  // such a record is not consulted
    };
    for (const Case &c : cases)
    {
        Opponent::history.clear();
        const int wins = int(c.winRate * 100);
        historyOf(wins, true, {{"pylonInOurMain", 3000}});
        historyOf(100 - wins, false, {{"pylonInOurMain", 3000}});
        currentFrame = c.frame;
        AntiCannonRush play;
        frame(play);
        EXPECT_EQ(play.patrolWorker != nullptr, c.patrols) << c.frame << " " << c.winRate;
        play.disband({}, {});
        EXPECT_EQ(reserved(), 0);
    }
}

TEST_F(CannonRush, ThePatrolVisitsTheTileSeenLeast)
{
    historyOf(20, true);
    currentFrame = 1000;
    AntiCannonRush play;
    for (const TilePosition &tile : play.mainTiles) Map::lastSeenFrame[std::size_t(Map::tileIndex(tile.x, tile.y))] = 900;
    const TilePosition stale = play.mainTiles.back();
    Map::lastSeenFrame[std::size_t(Map::tileIndex(stale.x, stale.y))] = 300;
    frame(play);
    ASSERT_NE(play.patrolWorker, nullptr);
    EXPECT_EQ(Workers::jobOf(play.patrolWorker), WorkerJob::Reserved);
    ASSERT_TRUE(play.patrolWorker->pendingMove);
    EXPECT_EQ(Position(play.patrolWorker->pendingMove->x, play.patrolWorker->pendingMove->y),
              Position(stale.x * 32 + 16, stale.y * 32 + 16));

    // The patrol worker is the first to chase a lone intruder.
    const auto patrol = play.patrolWorker;
    theirs(UnitTypes::Protoss_Probe, ourMain()->centre + Position(200, 200));
    frame(play);
    EXPECT_EQ(play.patrolWorker, nullptr);
    EXPECT_TRUE(play.workerChasers.count(patrol));

    play.disband({}, {});
    EXPECT_EQ(reserved(), 0);
}

TEST_F(CannonRush, TheGuardEndsWhenNoRushCameOrTheMainIsCleanAgain)
{
    historyOf(20, true);
    struct Case
    {
        int frame;
        bool noRushExpected;
        bool pylonStanding; // an enemy Pylon was seen and still stands
        bool complete;
    };
    const Case cases[] = {
        {3999, false, false, false}, {4000, false, false, true}, {100, true, false, true},
        {6999, false, true, false},  {7000, false, true, false},
    };
    for (const Case &c : cases)
    {
        currentFrame = c.frame;
        AntiCannonRush play;
        play.noRushExpected = c.noRushExpected;
        std::shared_ptr<UnitImpl> pylon;
        if (c.pylonStanding) pylon = theirs(UnitTypes::Protoss_Pylon, ourMain()->centre + Position(150, 150));
        frame(play);
        EXPECT_EQ(play.status.complete, c.complete) << c.frame;
        if (pylon)
        {
            // The Pylon is destroyed: the play ends once frame 7000 is reached.
            Units::enemyUnits.erase(pylon);
            frame(play);
            EXPECT_EQ(play.status.complete, c.frame >= 7000) << c.frame;
        }
        play.disband({}, {});
    }
}
