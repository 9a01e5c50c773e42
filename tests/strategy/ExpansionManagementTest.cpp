// When the engines take, keep or give up expansions, and the natural and island expansions.
#include "GoalMapText.h"
#include "PlayManagementSupport.h"

#include "combat/CombatSim.h"
#include "economy/Builder.h"
#include "economy/Building.h"
#include "economy/Workers.h"
#include "plays/DefendMyMain.h"
#include "plays/Elevator.h"
#include "plays/MainArmyPlay.h"
#include "plays/TakeExpansion.h"
#include "shell/Config.h"
#include "strategy/EnemyValue.h"
#include "strategy/StrategyEngine.h"

#include <BWAPI/Player.h>
#include <BWAPI/Unit.h>

using namespace BWAPI;
using Plays = StrategyEngine::Plays;

namespace
{
    // Each test starts at frame 13000 with our main at the start, the natural at the bottom left
    // and two ground candidates in a fixed order. The natural is not ours until a test says so,
    // and no island is listed.
    class ExpansionManagement : public PlayManagementTest
    {
    protected:
        void SetUp() override
        {
            PlayManagementTest::SetUp();
            currentFrame = 13000;
            main = baseAt(ourStart);
            natural = baseAt(bottomLeft);
            candidate = baseAt(topRight);
            // A fatal failure in SetUp makes the test framework skip the test body, so no test
            // goes on to use a null base.
            ASSERT_TRUE(main && natural && candidate);
            PlayerBases &ours = Map::getPlayerBases(BroodwarPtr->self());
            ours.natural = natural;
            // The order matters: the search goes through this list from the front, so the top
            // right base is preferred and the enemy's start is the fallback.
            ours.groundExpansions = {candidate, baseAt(enemyStart)};
            ours.islandExpansions.clear();
            Builder::reset();
        }
        void TearDown() override
        {
            // Builder and Workers hold static state, so pending buildings and worker jobs would
            // otherwise carry over into the next test.
            Builder::reset();
            Workers::reset();
            PlayManagementTest::TearDown();
        }
        void idleWorkers(int n)
        {
            // Jobs are written straight into the map, bypassing any assignment by Workers. The
            // Probes stand 10 pixels apart from x 200, so eleven of them reach x 300.
            for (int i = 0; i < n; ++i) Workers::workerJob[probe(Position(200 + 10 * i, 500))] = WorkerJob::None;
        }
        // Owning a base ranks the candidates afresh: keep them as the test set them.
        void weOwnTheNatural()
        {
            PlayerBases &ours = Map::getPlayerBases(BroodwarPtr->self());
            // This has to be a copy: a reference would show the list as ranked afresh after the
            // owner changes, and there would be nothing to restore.
            const auto ground = ours.groundExpansions;
            Map::setBaseOwner(natural, BroodwarPtr->self(), nullptr);
            ours.groundExpansions = ground;
        }
        // New plays are looked for at the front of the list, which must not be empty. The result
        // is null when another kind of play is there, and the list keeps ownership.
        TakeExpansion *newestTake(const Plays &plays) { return dynamic_cast<TakeExpansion *>(plays.front().get()); }

        Base *main = nullptr;
        Base *natural = nullptr;
        Base *candidate = nullptr;
    };
}

TEST_F(ExpansionManagement, NothingRunsBeforeTheNaturalWasEverTaken)
{
    // An owned-since frame of -1 marks a base that was never taken.
    natural->ownedSince = -1;
    auto take = std::make_shared<TakeExpansion>(candidate, 0);
    Plays plays{take, std::make_shared<DefendMyMain>()};  // not safe: it would be cancelled
    StrategyEngine::updateExpansionPlays(plays);
    EXPECT_FALSE(take->status.complete);

    // Our natural's Nexus under construction holds everything as well.
    Map::setBaseOwner(natural, BroodwarPtr->self(), mine(UnitTypes::Protoss_Nexus, natural->centre));
    natural->depot->completed = false;
    StrategyEngine::updateExpansionPlays(plays);
    EXPECT_FALSE(take->status.complete);

    natural->depot->completed = true;
    // The list and the army play are unchanged since the first call. That the play ends now shows
    // that only the state of the natural had been holding it.
    StrategyEngine::updateExpansionPlays(plays);
    EXPECT_TRUE(take->status.complete);
}

TEST_F(ExpansionManagement, RunningPlaysAreGivenUpWhenUnsafeUnlessWorkersIdle)
{
    weOwnTheNatural();
    auto take = std::make_shared<TakeExpansion>(candidate, 0);
    Plays plays{take, std::make_shared<DefendMyMain>()};
    // Eleven idle workers are enough to keep the expansion going although the main army play is a
    // defensive one.
    idleWorkers(11);
    StrategyEngine::updateExpansionPlays(plays);
    EXPECT_FALSE(take->status.complete);

    // Clearing the jobs leaves no idle worker, and this is the sole difference from the call
    // before, so the same play now ends.
    Workers::reset();
    StrategyEngine::updateExpansionPlays(plays);
    EXPECT_TRUE(take->status.complete);
}

TEST_F(ExpansionManagement, ASafeArmyTakesTheFirstCandidateTheEnemyDoesNotHold)
{
    weOwnTheNatural();
    game->player(0).gas = 2000;  // no need for gas at the new base
    game->refresh();
    Plays plays{std::make_shared<MopUp>()};

    // More than four Dragoons' worth at the first candidate: the next one is taken.
    CombatSim::fixedValue[UnitTypes::Zerg_Zergling.getID()] = 4 * EnemyValue::fullValue(UnitTypes::Protoss_Dragoon) + 1;
    // With the scaled part at zero the fixed part decides alone. It is one point above four
    // Dragoons, so a single Zergling is enough to rule the base out.
    CombatSim::scaledValue[UnitTypes::Zerg_Zergling.getID()] = 0;
    enemyAt(candidate, UnitTypes::Zerg_Zergling);
    StrategyEngine::updateExpansionPlays(plays);
    // These two checks are fatal because the next line dereferences the front play.
    ASSERT_EQ(plays.size(), 2u);
    ASSERT_NE(newestTake(plays), nullptr);
    EXPECT_EQ(newestTake(plays)->base, baseAt(enemyStart));

    // A running play stays while it is safe.
    StrategyEngine::updateExpansionPlays(plays);
    EXPECT_EQ(plays.size(), 2u);
    EXPECT_FALSE(plays.front()->status.complete);
}

TEST_F(ExpansionManagement, TheThrottleHoldsASecondExpansionUntilItsFrame)
{
    weOwnTheNatural();
    game->player(0).gas = 2000;
    game->refresh();
    Config::settings.expandThrottle.enabled = true;
    Plays plays{std::make_shared<MopUp>()};
    currentFrame = 15000;
    // The natural counts as the first expansion, so the throttle applies to this one. It still
    // holds at frame 15000 and has let go by 15600; the two frames bracket the release and do not
    // pin it down.
    StrategyEngine::updateExpansionPlays(plays);
    EXPECT_EQ(plays.size(), 1u);
    currentFrame = 15600;
    StrategyEngine::updateExpansionPlays(plays);
    EXPECT_EQ(plays.size(), 2u);
}

TEST_F(ExpansionManagement, AnIslandPlayStopsTheSearchUnlessALongBlockHoldsIt)
{
    weOwnTheNatural();
    game->player(0).gas = 2000;
    game->refresh();
    auto island = std::make_shared<TakeIslandExpansion>(baseAt(enemyStart), false, false);
    Plays plays{island, std::make_shared<MopUp>()};
    StrategyEngine::updateExpansionPlays(plays);
    EXPECT_EQ(plays.size(), 2u);  // nothing blocks the island's spot: it is simply being taken

    // A neutral a Probe cannot hurt at all blocks it for ever: other expansions are looked for.
    host::HostUnit &neutral = game->createUnit(game->neutralPlayer(), UnitTypes::Zerg_Overlord, island->base->centre);
    game->refresh();
    // The blocker list is filled by hand, so the test does not depend on any scan of the map
    // finding the neutral.
    island->base->depotSpotBlockers = {game->unitView(0, neutral)};
    StrategyEngine::updateExpansionPlays(plays);
    ASSERT_EQ(plays.size(), 3u);
    // The island play stays in the list behind the new one, so the front must be the plain ground
    // expansion and not another island play.
    EXPECT_TRUE(isExactly<TakeExpansion>(plays.front().get()));
    // The base belongs to the map and not to this test, so it must not keep pointing at the
    // neutral.
    island->base->depotSpotBlockers.clear();
}

TEST_F(ExpansionManagement, TheNaturalIsAGoalUnlessTheBuilderGaveUpOnIt)
{
    Plays plays{std::make_shared<MopUp>()};
    PrioritizedProductionGoals goals;
    StrategyEngine::takeNaturalExpansion(plays, goals);
    EXPECT_EQ(goalMapText(goals), (std::vector<std::string>{"30 SE-natural Protoss_Nexus 1/1"}));
    // Both gets throw if the variant holds another kind, so this line also checks that the goal is
    // for a unit and is tied to a build location.
    const auto &site = std::get<BuildLocation>(std::get<UnitProductionGoal>(goals[30][0]).location);
    EXPECT_EQ(site.location.tile, natural->depotTile);
    EXPECT_GT(site.builderFrames, 0);

    natural->depotBuildFailed = true;
    goals.clear();
    // Once the builder has given up, a play takes the place of the goal. The second call must find
    // that play and add no other, which is why the list ends at two.
    StrategyEngine::takeNaturalExpansion(plays, goals);
    StrategyEngine::takeNaturalExpansion(plays, goals);
    EXPECT_TRUE(goals.empty());
    ASSERT_EQ(plays.size(), 2u);
    EXPECT_EQ(newestTake(plays)->base, natural);
}

TEST_F(ExpansionManagement, CancellingTheNaturalLeavesATakeExpansionAlone)
{
    const auto worker = probe(Position(300, 1500));
    Builder::build(UnitTypes::Protoss_Nexus, natural->depotTile.x, natural->depotTile.y, worker, 0);
    ASSERT_EQ(Builder::pendingBuildings.size(), 1u);
    Plays plays{std::make_shared<TakeExpansion>(natural, 0), std::make_shared<MopUp>()};
    // While a play for the natural is in the list, the pending Nexus is left to it. Once the play
    // is erased below, the same call cancels the building.
    StrategyEngine::cancelNaturalExpansion(plays);
    EXPECT_EQ(Builder::pendingBuildings.size(), 1u);
    plays.erase(plays.begin());
    StrategyEngine::cancelNaturalExpansion(plays);
    EXPECT_TRUE(Builder::pendingBuildings.empty());
}

TEST_F(ExpansionManagement, IslandExpansionsGoRightAfterTheElevator)
{
    Plays plays{std::make_shared<MopUp>()};
    // The farthest base comes first on purpose, so simply taking the head of the list would fail.
    // The natural at (8,52) and the candidate at (52,8) tie, and list order settles it.
    Map::getPlayerBases(BroodwarPtr->self()).islandExpansions = {baseAt(enemyStart), natural, candidate};
    StrategyEngine::takeIslandExpansion(plays);
    ASSERT_EQ(plays.size(), 2u);
    auto *island = dynamic_cast<TakeIslandExpansion *>(plays.front().get());
    ASSERT_NE(island, nullptr);
    EXPECT_EQ(island->base, natural);  // nearest our main, and first of the two equally near
    StrategyEngine::takeIslandExpansion(plays);
    EXPECT_EQ(plays.size(), 2u);

    plays = {std::make_shared<MopUp>(), std::make_shared<Elevator>(true, UnitTypes::Protoss_Zealot), std::make_shared<MopUp>()};
    // The leading MopUp tells the two placements apart: with an Elevator the play goes to index 2,
    // just behind it, and not to the front as above.
    StrategyEngine::insertTakeIslandExpansion(plays, candidate, true, false);
    EXPECT_EQ(labels(plays), (std::vector<std::string>{"MopUp", "Elevator", "Take expansion @ (52,8)", "MopUp"}));
}
