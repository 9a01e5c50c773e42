// Taking an expansion: the clearing squad against what stands at the base, the builder and the
// Nexus, the site secured first when something unseen may block it, and the island variant's shuttle.
#include "PlayManagementSupport.h"

#include "combat/AttackBaseSquad.h"
#include "combat/CombatSim.h"
#include "economy/Builder.h"
#include "economy/Building.h"
#include "economy/Workers.h"
#include "placement/BuildingPlacement.h"
#include "plays/TakeExpansion.h"
#include "strategy/EnemyValue.h"
#include "units/PlayerGrids.h"
#include "units/Players.h"
#include "units/ResourceImpl.h"

using namespace BWAPI;

namespace
{
    class TakeExpansionPlay : public PlayManagementTest
    {
    protected:
        void SetUp() override
        {
            PlayManagementTest::SetUp();
            site = baseAt(topRight);
            ASSERT_NE(site, nullptr);
            Builder::reset();
        }
        void TearDown() override
        {
            Builder::reset();
            PlayManagementTest::TearDown();
        }
        int dragoonsWanted(const PlayItem &play)
        {
            int n = 0;
            for (const auto &r : play.status.unitRequirements)
                if (r.type == UnitTypes::Protoss_Dragoon) n += r.count;
            return n;
        }
        void frame(PlayItem &play)
        {
            play.status.unitRequirements.clear();
            play.status.removedUnits.clear();
            play.update();
        }
        Building *pendingNexus()
        {
            for (const auto &b : Builder::pendingBuildings)
                if (b->type == UnitTypes::Protoss_Nexus && b->tile == site->depotTile) return b.get();
            return nullptr;
        }

        Base *site = nullptr;
    };
}

TEST_F(TakeExpansionPlay, LabelsNameTheDepotTile)
{
    TakeExpansion play(site, 0);
    EXPECT_EQ(play.label, "Take expansion @ (52,8)");
    EXPECT_EQ(TakeIslandExpansion(site, true, true).label, "Take expansion @ (52,8)");
    enemyAt(site, UnitTypes::Zerg_Zergling);
    frame(play);
    ASSERT_TRUE(play.getSquad());
    EXPECT_EQ(play.getSquad()->label, "Take Expansion:Attack base @ (52,8)");
    EXPECT_TRUE(General::squads.count(play.getSquad()));
}

TEST_F(TakeExpansionPlay, AnEmptySiteGetsABuilderAndTheNexus)
{
    const auto worker = probe(Position(1500, 400));
    TakeExpansion play(site, 0);
    frame(play);
    ASSERT_NE(pendingNexus(), nullptr);
    EXPECT_EQ(pendingNexus()->builder, worker);
    EXPECT_FALSE(play.getSquad());
    EXPECT_FALSE(play.isCancellable());  // the builder is close to the site already

    // Cancelling the play cancels the Nexus and gives the builder back.
    play.disband([](const auto &) {}, [](const auto &) {});
    EXPECT_EQ(pendingNexus(), nullptr);
    EXPECT_EQ(Workers::jobOf(worker), WorkerJob::None);
}

TEST_F(TakeExpansionPlay, EnemiesAtTheSiteAreClearedFirst)
{
    const auto worker = probe(Position(1500, 400));
    TakeExpansion play(site, 0);
    const auto zergling = enemyAt(site, UnitTypes::Zerg_Zergling);
    frame(play);
    EXPECT_EQ(play.enemyValue, CombatSim::unitValue(zergling));
    EXPECT_EQ(pendingNexus(), nullptr);
    ASSERT_TRUE(play.getSquad());
    // Two Dragoons at least, however weak the enemy.
    EXPECT_EQ(dragoonsWanted(play), std::max(2, (2 * play.enemyValue + EnemyValue::fullValue(UnitTypes::Protoss_Dragoon) - 1) /
                                                    EnemyValue::fullValue(UnitTypes::Protoss_Dragoon)));

    // One strong unit already outweighs the Zergling twice over: one more Dragoon still.
    play.getSquad()->addUnit(mine(UnitTypes::Protoss_Archon, site->centre + Position(-200, 0)));
    frame(play);
    EXPECT_EQ(dragoonsWanted(play), 1);

    // The Zergling is gone: the squad lets its units go and is unregistered in the same frame.
    const auto squad = play.getSquad();
    Units::basesAndEnemyUnits[site].clear();
    frame(play);
    EXPECT_EQ(play.status.removedUnits.size(), 1u);
    EXPECT_FALSE(play.getSquad());
    EXPECT_FALSE(General::squads.count(squad));
    EXPECT_NE(pendingNexus(), nullptr);
    EXPECT_EQ(pendingNexus()->builder, worker);
}

TEST_F(TakeExpansionPlay, InvisibleEnemiesWaitForAnObserver)
{
    TakeExpansion play(site, 0);
    enemyAt(site, UnitTypes::Zerg_Lurker);
    frame(play);
    ASSERT_TRUE(play.getSquad());
    const auto dragoon = mine(UnitTypes::Protoss_Dragoon, site->centre + Position(-300, 0));
    play.getSquad()->addUnit(dragoon);
    frame(play);
    ASSERT_EQ(play.status.unitRequirements.size(), 1u);
    EXPECT_EQ(play.status.unitRequirements[0].type, UnitTypes::Protoss_Observer);
    EXPECT_EQ(play.status.removedUnits, std::vector<std::shared_ptr<MyUnitImpl>>{dragoon});
    PrioritizedProductionGoals goals;
    play.addPrioritizedProductionGoals(goals);
    ASSERT_EQ(goals.size(), 1u);
    ASSERT_EQ(goals.begin()->first, 80);
    EXPECT_EQ(std::get<UnitProductionGoal>(goals[80][0]).type, UnitTypes::Protoss_Observer);
}

TEST_F(TakeExpansionPlay, AHiddenZergIsAnsweredWithDragoonsAndTheNexusWaitsForDetection)
{
    probe(Position(1500, 400));
    site->depotBuildFailed = true;  // the builder gave up placing the Nexus and nothing shows there
    TakeExpansion play(site, 0);
    frame(play);
    EXPECT_EQ(play.enemyValue, EnemyValue::fullValue(UnitTypes::Zerg_Zergling));
    EXPECT_GE(dragoonsWanted(play), 2);
    EXPECT_EQ(pendingNexus(), nullptr);

    // The site is secured first with a Pylon and a cannon, built by the play's builder.
    PrioritizedProductionGoals goals;
    play.addPrioritizedProductionGoals(goals);
    const BaseStaticDefenseLocations &defence = BuildingPlacement::getBaseStaticDefenseLocations(site);
    if (defence.pylon.isValid() && !defence.cannons.empty())
    {
        ASSERT_EQ(goals[30].size(), 2u);
        EXPECT_EQ(std::get<UnitProductionGoal>(goals[30][0]).type, UnitTypes::Protoss_Pylon);
        EXPECT_EQ(std::get<UnitProductionGoal>(goals[30][1]).type, UnitTypes::Protoss_Photon_Cannon);
        EXPECT_EQ(std::get<BuildLocation>(std::get<UnitProductionGoal>(goals[30][1]).location).framesUntilPowered, 761);
    }
    else
        EXPECT_TRUE(play.status.complete);

    // Once our detection covers the whole depot spot the Nexus is asked for again.
    Players::get(BroodwarPtr->self()).detection.add(UnitTypes::Protoss_Photon_Cannon, 320, 1, site->centre.x, site->centre.y);
    frame(play);
    EXPECT_FALSE(site->depotBuildFailed);
    EXPECT_NE(pendingNexus(), nullptr);
}

TEST_F(TakeExpansionPlay, TheEnemyTakingTheBaseEndsThePlay)
{
    probe(Position(1500, 400));
    TakeExpansion play(site, 0);
    frame(play);
    ASSERT_NE(pendingNexus(), nullptr);
    enemyOwns(site, currentFrame);
    frame(play);
    EXPECT_TRUE(play.status.complete);
}

TEST_F(TakeExpansionPlay, AnIslandPlayAsksForAShuttleAndLoadsItsBuilder)
{
    TakeIslandExpansion play(site, true, true);
    frame(play);
    ASSERT_EQ(play.status.unitRequirements.size(), 1u);
    EXPECT_EQ(play.status.unitRequirements[0].type, UnitTypes::Protoss_Shuttle);
    PrioritizedProductionGoals goals;
    play.addPrioritizedProductionGoals(goals);
    ASSERT_EQ(goals[80].size(), 1u);
    EXPECT_TRUE(play.isCancellable());

    // The shuttle arrives: the builder is reserved and loaded.
    const auto worker = probe(Position(400, 400));
    const auto shuttle = mine(UnitTypes::Protoss_Shuttle, Position(420, 400));
    play.addUnit(mine(UnitTypes::Protoss_Zealot, Position(420, 420)));  // not wanted
    play.addUnit(shuttle);
    EXPECT_EQ(play.shuttle, shuttle);
    frame(play);
    EXPECT_EQ(Workers::jobOf(worker), WorkerJob::Reserved);
    EXPECT_FALSE(play.isCancellable());

    // The shuttle dies before the Nexus with the builder away from the base: the play ends.
    shuttle->gameUnit = nullptr;
    play.removeUnit(shuttle);
    frame(play);
    EXPECT_TRUE(play.status.complete);
    play.disband([](const auto &) {}, [](const auto &) {});
    EXPECT_EQ(Workers::jobOf(worker), WorkerJob::None);
}

TEST_F(TakeExpansionPlay, EndingOnAFinishedNexusLeavesTheBasesRefineryBeingBuilt)
{
    ASSERT_FALSE(site->geysers.empty());
    const TilePosition geyser = site->geysers.front()->tile;
    const auto worker = probe(Position(1500, 400));

    // Given up before the Nexus stands: the refinery asked for there goes too.
    TakeExpansion cancelled(site, 0);
    Builder::build(UnitTypes::Protoss_Assimilator, geyser.x, geyser.y, worker, 0);
    ASSERT_EQ(Builder::pendingBuildings.size(), 1u);
    cancelled.disband([](const auto &) {}, [](const auto &) {});
    EXPECT_TRUE(Builder::pendingBuildings.empty());

    // Done: the Nexus is finished and the producer's refinery there is the economy's.
    TakeExpansion done(site, 0);
    mine(UnitTypes::Protoss_Nexus, site->centre);
    ASSERT_TRUE(Units::myBuildingAt(site->depotTile.x, site->depotTile.y));
    frame(done);
    EXPECT_TRUE(done.status.complete);
    Builder::build(UnitTypes::Protoss_Assimilator, geyser.x, geyser.y, worker, 0);
    ASSERT_EQ(Builder::pendingBuildings.size(), 1u);
    done.disband([](const auto &) {}, [](const auto &) {});
    EXPECT_EQ(Builder::pendingBuildings.size(), 1u);
}

TEST_F(TakeExpansionPlay, AnIslandBuilderWithItsNexusQueuedStaysWithTheBuilder)
{
    TakeIslandExpansion play(site, true, false);
    const auto worker = probe(site->centre + Position(-100, 60));
    const auto shuttle = mine(UnitTypes::Protoss_Shuttle, site->centre + Position(-100, 40));
    play.addUnit(shuttle);
    frame(play);  // takes the worker next to it as its builder; it stands at the base already
    frame(play);
    ASSERT_NE(pendingNexus(), nullptr);
    ASSERT_EQ(pendingNexus()->builder, worker);
    std::vector<std::shared_ptr<MyUnitImpl>> released;
    play.disband([&](const auto &unit) { released.push_back(unit); }, [](const auto &) {});
    EXPECT_EQ(Workers::jobOf(worker), WorkerJob::Reserved);
    EXPECT_EQ(released, std::vector<std::shared_ptr<MyUnitImpl>>{shuttle});
}
