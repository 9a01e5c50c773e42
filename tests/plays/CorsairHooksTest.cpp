// What the Corsair squad reads from the director: the main army's front to wait by, and whether the
// early worker scout has finished.
#include "SquadTestSupport.h"

#include "combat/CorsairSquad.h"
#include "combat/General.h"
#include "map/Base.h"
#include "map/Map.h"
#include "map/PlayerBases.h"
#include "plays/Director.h"
#include "plays/MainArmyPlay.h"
#include "shell/FrameCounter.h"

#include <BWAPI/Game.h>

using namespace BWAPI;

namespace
{
    // Runs a Corsair squad against the static Director, whose plays and scout status the tests set
    // directly instead of playing a game up to that point.
    class CorsairHooks : public SquadHostTest
    {
    protected:
        void SetUp() override
        {
            SquadHostTest::SetUp();
            // Set before initialize() so that the Director gets an empty engine pointer and no
            // strategy engine adds plays of its own.
            Director::createEngineForRace = [](Race) { return std::unique_ptr<StrategyEngine>(); };
            Director::initialize();
            // Must come before the line that derives lastScouted from it: 2000 + 1 = 2001.
            currentFrame = 2000;
            // Nothing to scout: the enemy main is in sight beyond now.
            Map::getPlayerBases(BroodwarPtr->enemy()).main->lastScouted = currentFrame + 1;
        }
        void TearDown() override
        {
            // Initialised again so that the plays and scout status set by a test do not reach the
            // next one.
            Director::initialize();
            currentFrame = 0;
            SquadHostTest::TearDown();
        }
        std::shared_ptr<CorsairSquad> corsairs()
        {
            auto squad = std::make_shared<CorsairSquad>();
            squad->addUnit(mine(UnitTypes::Protoss_Corsair, {1200, 1200}));
            // The Corsair was only just added, so the clusters are built here before a test calls
            // update().
            squad->updateClusters();
            return squad;
        }
    };
}

// The attack play is put into the Director's list and its vanguard cluster set by hand. Once the
// list is empty, the same squad must fall back to our main instead of keeping the old front.
TEST_F(CorsairHooks, IdleCorsairsWaitByTheMainArmysVanguard)
{
    const auto attack = std::make_shared<AttackEnemyBase>(Map::getPlayerBases(BroodwarPtr->enemy()).main);
    Director::plays.push_back(attack);
    const auto front = std::make_shared<UnitCluster>(mine(UnitTypes::Protoss_Zealot, {1000, 700}));
    attack->getSquad()->vanguardCluster = front;

    const auto squad = corsairs();
    squad->update();
    EXPECT_EQ(squad->targetPosition, front->center);

    Director::plays.clear();
    squad->update();
    EXPECT_EQ(squad->targetPosition, Map::getPlayerBases(BroodwarPtr->self()).main->centre);
    General::removeSquad(attack->getSquad());
}

TEST_F(CorsairHooks, AFinishedWorkerScoutSendsTheCorsairsToLookAtTheEnemyMain)
{
    const Position enemyMain = Map::getPlayerBases(BroodwarPtr->enemy()).main->centre;
    const Position ourMain = Map::getPlayerBases(BroodwarPtr->self()).main->centre;
    // A scout still on its way keeps the Corsairs at home, while blocked, failed and completed all
    // count as finished.
    for (const auto &[status, target] : std::vector<std::pair<Director::WorkerScoutStatus, Position>>{
             {Director::WorkerScoutStatus::MovingToEnemyBase, ourMain},
             {Director::WorkerScoutStatus::ScoutingBlocked, enemyMain},
             {Director::WorkerScoutStatus::ScoutingFailed, enemyMain},
             {Director::WorkerScoutStatus::ScoutingCompleted, enemyMain}})
    {
        Director::workerScoutStatus = status;
        // A new squad for each status, so that no target is left over from the case before.
        const auto squad = corsairs();
        squad->update();
        EXPECT_EQ(squad->targetPosition, target) << int(status);
    }
}
