// The defensive squads, the mop-up squad and the worker pull on a host game.
#include "SquadTestSupport.h"

#include "combat/BaseThreat.h"
#include "combat/DefendBaseSquad.h"
#include "combat/DefendWallSquad.h"
#include "combat/EarlyGameDefendMainBaseSquad.h"
#include "combat/General.h"
#include "combat/MopUpSquad.h"
#include "combat/WorkerDefense.h"
#include "economy/Workers.h"
#include "map/Base.h"
#include "map/Map.h"
#include "map/PlayerBases.h"
#include "shell/FrameCounter.h"
#include "units/MyWorkerImpl.h"
#include "units/Units.h"

#include <BWAPI/Game.h>
#include <BWAPI/Unit.h>

#include <gtest/gtest.h>

using namespace BWAPI;

namespace
{
    // Shared setup for the squad tests: the host game and its records come from SquadHostTest, and
    // this class adds Probes that the economy knows, plus access to the commands the game
    // accepted.
    class BaseSquadsTest : public SquadHostTest
    {
    protected:
        void TearDown() override
        {
            // probe() writes into static tables of Workers, so they are emptied here; otherwise
            // the next test would start with this test's Probes still holding jobs.
            Workers::reset();
            SquadHostTest::TearDown();
        }

        Base *ourMain() { return Map::getPlayerBases(BroodwarPtr->self()).main; }

        // A Probe of our main, mining as far as the economy knows.
        std::shared_ptr<MyWorkerImpl> probe(Position at)
        {
            // Registration is done by hand in three places: the game, the Units lists and the
            // Workers tables. The worker is a full MyWorkerImpl, because the worker code takes
            // that type and not a plain unit.
            host::HostUnit &unit = game->createUnit(0, UnitTypes::Protoss_Probe, at);
            game->refresh();
            auto worker = std::make_shared<MyWorkerImpl>(game->unitView(0, unit));
            worker->initialize();
            Units::myUnits.push_back(worker);
            Units::unitIdToMyUnit[worker->id] = worker;
            records.push_back(worker);
            // These three entries must agree: the job, the base of the worker, and the base's own
            // set of workers. Filling in just one would give a Probe that one lookup finds and
            // another misses.
            Workers::workerJob[worker] = WorkerJob::Minerals;
            Workers::workerBase[worker] = ourMain();
            Workers::baseWorkerSet[ourMain()].insert(worker);
            return worker;
        }

        // The last command the game accepted from the unit.
        UnitCommandType lastCommand(const std::shared_ptr<UnitImpl> &unit)
        {
            // The loop has no early exit, so a later accepted command overwrites an earlier one.
            // None comes back when the game accepted nothing from this unit; refused commands and
            // those of other units are skipped.
            UnitCommandType type = UnitCommandTypes::None;
            for (const auto &c : game->commands())
                if (c.accepted && c.unit == &hostOf(unit)) type = c.command.type;
            return type;
        }

        void resetCommandFlags()
        {
            // records holds enemy units as well. The cast yields null for those, so the flag is
            // cleared on our own units alone.
            for (const auto &r : records)
                if (auto own = std::dynamic_pointer_cast<MyUnitImpl>(r)) own->commandThisFrame = false;
        }
    };
}

TEST_F(BaseSquadsTest, BaseThreatKeepsWhatFightsAndDropsWhatIsStaleOrHarmless)
{
    // A frame well past both time limits, so that each age in the table below can be subtracted
    // from it: a Zergling last seen 48 frames ago gets frame 952 and counts, one seen at 951 does
    // not.
    currentFrame = 1000;
    const auto ling = theirs(UnitTypes::Zerg_Zergling, {1200, 1200});
    const auto drone = theirs(UnitTypes::Zerg_Drone, {1250, 1200});
    const auto pool = theirs(UnitTypes::Zerg_Spawning_Pool, {1400, 1400});
    const auto overlord = theirs(UnitTypes::Zerg_Overlord, {1300, 1200});
    struct Case
    {
        std::shared_ptr<UnitImpl> unit;
        int seenAgo;
        int attackedAgo; // -1: never
        bool threat;
    };
    // The cases share four units, and the loop sets both time stamps anew for each row, so no row
    // depends on the one before it. The pairs 48/49 and 120/121 pin the last frame that still
    // counts.
    const Case cases[] = {
        {ling, 0, -1, true},     {ling, 48, -1, true},     {ling, 49, -1, false}, // mobile units count while seen lately
        {drone, 0, 120, true},   {drone, 0, 121, false},  {drone, 0, -1, false}, // a worker only while it attacks
        {pool, 5000, -1, false}, {overlord, 0, -1, false},                         // no weapon, carries nothing
    };
    for (const Case &c : cases)
    {
        c.unit->lastSeenFrame = currentFrame - c.seenAgo;
        // -1 is kept as it is and not subtracted from the current frame, since it marks a unit
        // that never attacked and is no point in time.
        c.unit->lastAttackStartFrame = c.attackedAgo < 0 ? -1 : currentFrame - c.attackedAgo;
        EXPECT_EQ(isBaseThreat(c.unit), c.threat) << c.unit->type << " seen " << c.seenAgo << " attacked " << c.attackedAgo;
    }
    // Early in the game "never attacked" is not a recent attack.
    currentFrame = 50;
    drone->lastSeenFrame = currentFrame;
    // Taken as a frame number, -1 would lie just 51 frames back, well within the 120 that make a
    // worker a threat. The marker therefore has to be tested before the subtraction.
    drone->lastAttackStartFrame = -1;
    EXPECT_FALSE(isBaseThreat(drone));

    const auto sunken = theirs(UnitTypes::Zerg_Sunken_Colony, {1500, 1500});
    // That is 50 frames ago, already past the 48 frames that a mobile unit is remembered.
    sunken->lastSeenFrame = 0;
    EXPECT_TRUE(isBaseThreat(sunken)) << "a building is remembered";
}

TEST_F(BaseSquadsTest, EveryDefensiveKindIsIndexedAndRemovedWithoutTrace)
{
    auto base = std::make_shared<DefendBaseSquad>(ourMain());
    EXPECT_EQ(base->label, "Defend base @ (8,8)");
    EXPECT_EQ(base->targetPosition, ourMain()->centre);
    General::addSquad(base);
    EXPECT_EQ(General::defendBaseSquads.at(ourMain()), base);

    // This squad takes no base as an argument, yet it is filed under our main, the same key that
    // the first squad already holds.
    auto main = std::make_shared<EarlyGameDefendMainBaseSquad>();
    General::addSquad(main);
    EXPECT_EQ(General::defendBaseSquads.at(ourMain()), main) << "the later registration takes the index";
    auto wall = std::make_shared<DefendWallSquad>();
    General::addSquad(wall);
    EXPECT_EQ(General::wallSquad, wall);
    auto mopUp = std::make_shared<MopUpSquad>();
    EXPECT_EQ(mopUp->targetPosition, ourMain()->centre);
    General::addSquad(mopUp);
    EXPECT_EQ(General::squads.size(), 4u);

    // The first squad goes while the index points at the second one. After all four removals
    // neither the list, the index nor the wall pointer may keep an entry, whichever squad held it
    // last.
    for (const auto &squad : std::vector<std::shared_ptr<UnitSquad>>{base, main, wall, mopUp}) General::removeSquad(squad);
    EXPECT_TRUE(General::squads.empty());
    EXPECT_TRUE(General::defendBaseSquads.empty());
    EXPECT_EQ(General::wallSquad, nullptr);
}

TEST_F(BaseSquadsTest, ADeadCannonLeavesItsSquad)
{
    auto squad = std::make_shared<DefendBaseSquad>(ourMain());
    General::addSquad(squad);
    // A Photon Cannon needs a Pylon's power to work, so the Pylon is placed first and close by.
    game->createBuilding(0, UnitTypes::Protoss_Pylon, {16, 8});
    const auto cannon = mine(UnitTypes::Protoss_Photon_Cannon, {18 * 32 + 32, 11 * 32 + 32});
    game->refresh();
    // Nobody calls addUnit here: updateClusters() itself has to find the Cannon near our main and
    // hand it to the squad.
    General::updateClusters();
    // Without this check the test could pass for a Cannon that never joined the squad.
    ASSERT_TRUE(squad->unitClusters.contains(cannon));

    // The registry drops the dead cannon from its completed units and clears its game unit.
    game->killUnit(hostOf(cannon));
    Units::myCompletedUnitsByType[UnitTypes::Protoss_Photon_Cannon].erase(cannon);
    cannon->gameUnit = nullptr;
    General::updateClusters();
    // Membership is stored twice, in the squad's own map and in General's map from unit to squad,
    // and both have to forget the Cannon. An entry left in either would lead later code to a unit
    // without a game unit.
    EXPECT_FALSE(squad->unitClusters.contains(cannon));
    EXPECT_FALSE(General::unitSquads.contains(cannon));
}

TEST_F(BaseSquadsTest, WithoutAnArmyTheBaseSquadPullsProbesAndReleasesThemAfter)
{
    auto squad = std::make_shared<DefendBaseSquad>(ourMain());
    const Position at = ourMain()->centre + Position(0, 90);
    const auto worker = probe(at);
    const auto farWorker = probe(ourMain()->centre + Position(-200, -200));
    // The Zergling is 30 pixels from the first Probe but several hundred from the second, which
    // tells a pull by distance from a pull of the whole mineral line.
    const auto ling = theirs(UnitTypes::Zerg_Zergling, at + Position(30, 0));
    updateRecords();
    ASSERT_EQ(currentFrame, 0) << "a Probe that never attacked has not just attacked, even at frame 0";
    // The squad has no units of its own, so its update has nobody but the Probes to send against
    // this enemy.
    squad->enemies.insert(ling);
    squad->update();
    EXPECT_EQ(Workers::jobOf(worker), WorkerJob::Reserved);
    EXPECT_EQ(Workers::jobOf(farWorker), WorkerJob::Minerals) << "out of the Zergling's reach";
    EXPECT_EQ(squad->workerDefense->workers, std::vector<std::shared_ptr<MyWorkerImpl>>{worker});
    EXPECT_EQ(lastCommand(worker), UnitCommandTypes::Attack_Unit);

    // The Zergling is gone: the Probe goes back to the economy.
    squad->enemies.clear();
    advance();
    squad->update();
    // The released Probe has no job instead of its old Minerals: the squad just lets go, and
    // giving out work again is left to the economy.
    EXPECT_EQ(Workers::jobOf(worker), WorkerJob::None);
    EXPECT_TRUE(squad->workerDefense->workers.empty());
}

TEST_F(BaseSquadsTest, APulledProbeStepsBackWhenHurtOrJustAfterItsAttack)
{
    WorkerDefense defense(ourMain());
    // The main's minerals are on its left: the Zergling comes from the right.
    const Position at = ourMain()->centre + Position(0, 90);
    const auto worker = probe(at);
    const auto ling = theirs(UnitTypes::Zerg_Zergling, at + Position(30, 0));
    updateRecords();
    // The pairs of Probe and target are chosen once and reused for all the cases below, so that
    // the orders alone vary and not the selection.
    const auto pairs = defense.selectWorkers({ling});
    ASSERT_EQ(pairs.size(), 1u);

    struct Case
    {
        int health;       // predicted hit points + shields
        int attackedAgo;  // -1: never
        UnitCommandType expected;
    };
    // Gather serves as the step back: the minerals lie on the side away from the Zergling, so a
    // Probe sent to them leaves the fight. Each pair of rows differs by one point of health or one
    // frame.
    const Case cases[] = {
        {10, -1, UnitCommandTypes::Gather},      // against Zerg 10 is about to die
        {11, -1, UnitCommandTypes::Attack_Unit}, // 11 fights on
        {40, 1, UnitCommandTypes::Gather},       // just started an attack
        {40, 2, UnitCommandTypes::Attack_Unit},
    };
    for (const Case &c : cases)
    {
        // The frame moves on before the time stamps are set, as they are relative to it. Clearing
        // the flags and the command list makes lastCommand() see this case's order and not one
        // left over from the previous case.
        advance();
        resetCommandFlags();
        game->clearCommands();
        worker->predictedHitPoints = c.health;
        // With the shields at zero, the hit points alone carry the whole sum that is compared with
        // the limit.
        worker->predictedShields = 0;
        worker->lastAttackStartFrame = c.attackedAgo < 0 ? -1 : currentFrame - c.attackedAgo;
        // The weapon is ready from this frame on, so a running cooldown cannot be the reason for
        // stepping back.
        worker->cooldownUntil = currentFrame;
        defense.issueOrders(pairs, {});
        EXPECT_EQ(lastCommand(worker), c.expected) << "health " << c.health << " attacked " << c.attackedAgo;
    }
    defense.releaseWorkers();
    EXPECT_EQ(Workers::jobOf(worker), WorkerJob::None);
}

TEST_F(BaseSquadsTest, MopUpHuntsTheNearestEnemyBuildingWhenNothingIsNear)
{
    auto squad = std::make_shared<MopUpSquad>();
    const auto zealot = mine(UnitTypes::Protoss_Zealot, ourMain()->centre + Position(100, 0));
    squad->addUnit(zealot);
    theirs(UnitTypes::Zerg_Spawning_Pool, Position(enemyStart.x * 32 + 160, enemyStart.y * 32 - 64));
    updateRecords();
    // The clusters have to be built before update(), which gives its orders per cluster; the last
    // check also reads the first cluster without testing for an empty set.
    squad->updateClusters();
    squad->update();
    // The same pixel as the Spawning Pool's position, so the expected base is found from the
    // building and not assumed to be the enemy's start.
    const Base *enemyBase = Map::baseNear(enemyStart.x * 32 + 160, enemyStart.y * 32 - 64);
    ASSERT_NE(enemyBase, nullptr);
    EXPECT_EQ(squad->targetPosition, enemyBase->centre);
    EXPECT_EQ((*squad->clusters.begin())->activity, UnitCluster::Activity::Moving);
}

TEST_F(BaseSquadsTest, TheWallSquadLetsEnemiesFarOutsideTheWallBe)
{
    auto squad = std::make_shared<DefendWallSquad>();
    const Position gap = ourMain()->centre + Position(320, 0);
    squad->targetPosition = gap;
    // The gap is the origin of both tiles, three and two tiles to its right. Both count as outside
    // the wall, but just the nearer one is also listed in nearOutsideTiles, and that is what
    // separates the two halves of the test.
    const TilePosition far(gap.x / 32 + 3, gap.y / 32), near(gap.x / 32 + 2, gap.y / 32);
    squad->wall.outsideTiles = {far, near, TilePosition(gap.x / 32 - 6, gap.y / 32)};
    squad->wall.nearOutsideTiles = {near};
    const auto zealot = mine(UnitTypes::Protoss_Zealot, gap - Position(100, 0));
    squad->addUnit(zealot);
    const auto ling = theirs(UnitTypes::Zerg_Zergling, Position(far.x * 32 + 16, far.y * 32 + 16));
    updateRecords();
    squad->updateClusters();
    const auto cluster = *squad->clusters.begin();

    squad->update();
    EXPECT_EQ(cluster->activity, UnitCluster::Activity::Moving) << "three steps outside: ignored";

    // The unit in the game is moved, not our record of it, so advance() has to run before the
    // squad looks again.
    hostOf(ling).position = Position(near.x * 32 + 16, near.y * 32 + 16);
    advance();
    squad->update();
    EXPECT_EQ(cluster->activity, UnitCluster::Activity::Attacking) << "two steps outside: attacked";
}

TEST_F(BaseSquadsTest, TheWallSquadGoesForEnemiesInsideOurMainFarFromTheWall)
{
    // A main with a second way in: the enemy is in it, far from the wall's gap.
    auto squad = std::make_shared<DefendWallSquad>();
    // The gap lies 1300 pixels from the centre of our main and the Zealot 1260, while the Zergling
    // stands beside the centre. No wall tiles are filled in, so the position inside our main has
    // to be what draws the attack.
    const Position gap = ourMain()->centre + Position(1300, 0);
    squad->targetPosition = gap;
    const auto zealot = mine(UnitTypes::Protoss_Zealot, gap - Position(40, 0));
    squad->addUnit(zealot);
    const auto ling = theirs(UnitTypes::Zerg_Zergling, ourMain()->centre + Position(0, 96));
    updateRecords();
    squad->updateClusters();
    const auto cluster = *squad->clusters.begin();

    squad->update();
    EXPECT_EQ(cluster->activity, UnitCluster::Activity::Attacking);
    ASSERT_NE(zealot->pendingMove, nullptr);
    const Position to(zealot->pendingMove->x, zealot->pendingMove->y);
    // The gap is farther from the Zergling than the Zealot already is, so a move back to it would
    // fail this comparison.
    EXPECT_LT(to.getApproxDistance(ling->position), zealot->position.getApproxDistance(ling->position))
        << "heads for the Zergling, not back to the gap";
    General::removeSquad(squad);
}

TEST_F(BaseSquadsTest, ARegroupingMainDefenceAttacksOnlyAfter24FavourableResultsInARow)
{
    auto squad = std::make_shared<EarlyGameDefendMainBaseSquad>();
    EXPECT_EQ(squad->label, "Defend main base");
    EXPECT_EQ(squad->targetPosition, ourMain()->mineralLinePoint) << "no main choke on this map";
    squad->addUnit(mine(UnitTypes::Protoss_Zealot, ourMain()->centre + Position(60, 60)));
    updateRecords();
    squad->updateClusters();
    const auto cluster = *squad->clusters.begin();
    // The state is forced, because the test is about leaving it: a fresh cluster would not have to
    // earn its attack.
    cluster->setActivity(UnitCluster::Activity::Regrouping);

    // With nothing to fight every simulation is favourable.
    for (int i = 1; i < 24; ++i)
    {
        // Each update adds one result to the history. The first 23 must leave the cluster
        // regrouping, although each of them is favourable.
        advance();
        squad->update();
        ASSERT_EQ(cluster->activity, UnitCluster::Activity::Regrouping) << "result " << i;
    }
    advance();
    squad->update();
    EXPECT_EQ(cluster->activity, UnitCluster::Activity::Attacking);
    EXPECT_EQ(cluster->recentSimResults.size(), 24u);
}
