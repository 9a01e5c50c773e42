// The engines' labelled goal operations, each checked against goal maps computed by hand.
#include "GoalMapText.h"
#include "PlayManagementSupport.h"

#include "economy/Builder.h"
#include "map/Base.h"
#include "map/Map.h"
#include "map/PlayerBases.h"
#include "plays/CullArmy.h"
#include "plays/MainArmyPlay.h"
#include "strategy/StrategyEngine.h"
#include "units/MyWorkerImpl.h"
#include "units/ResourceImpl.h"
#include "units/Units.h"

#include <BWAPI/Game.h>
#include <BWAPI/Player.h>

using namespace BWAPI;
using Lines = std::vector<std::string>;

namespace
{
    const UpgradeOrTechType singularityCharge{UpgradeTypes::Singularity_Charge, TechTypes::None};
    const UpgradeOrTechType carrierCapacity{UpgradeTypes::Carrier_Capacity, TechTypes::None};

    // Gives the goal operations a host game with units of our choosing. The expected lines read as
    // priority, label, item, then the count or level and the producer limit; a count of -1 means
    // without end.
    class EngineGoals : public PlayManagementTest
    {
    protected:
        void own(UnitType type, int completed, int incomplete = 0)
        {
            for (int i = 0; i < completed; ++i) mine(type, Position(300 + 20 * i, 700));
            for (int i = 0; i < incomplete; ++i)
            {
                // mine() files the unit as completed, so one still in production has to be moved
                // to the other set by hand.
                const auto unit = mine(type, Position(300 + 20 * i, 760));
                Units::myCompletedUnitsByType[type].erase(unit);
                Units::myIncompleteUnitsByType[type].insert(unit);
            }
        }
        // Our player's state in the host. The tests call game->refresh() after changing it, before
        // they use the engine again.
        host::PlayerState &us() { return game->player(0); }
        PrioritizedProductionGoals goals;
    };
}

TEST_F(EngineGoals, MainArmyGoalsGiveTheBaseCounterItsShareFirst)
{
    struct Case
    {
        int count, counter;
        Lines expected;
        int counterAfter;
    };
    // The base counter takes what it can at priority 60 and the rest goes to 90. With 3 wanted and
    // a counter of 2, two go to the base and one remains; with 2 wanted and a counter of 5, all go
    // to the base and the counter keeps 3. An unlimited count stays unlimited after the base's
    // share. A count of 0 still writes a base goal, for 0 units, and leaves the counter alone.
    const std::vector<Case> cases = {
        {3, 2, {"60 SE-ma-base Protoss_Dragoon 2/4", "90 SE-ma Protoss_Dragoon 1/4"}, 0},
        {3, 0, {"90 SE-ma Protoss_Dragoon 3/4"}, 0},
        {2, 5, {"60 SE-ma-base Protoss_Dragoon 2/4"}, 3},
        {-1, 2, {"60 SE-ma-base Protoss_Dragoon 2/4", "90 SE-ma Protoss_Dragoon -1/4"}, 0},
        {-1, 0, {"90 SE-ma Protoss_Dragoon -1/4"}, 0},
        {0, 2, {"60 SE-ma-base Protoss_Dragoon 0/4"}, 2},
    };
    for (const auto &c : cases)
    {
        PrioritizedProductionGoals g;
        int counter = c.counter;
        StrategyEngine::mainArmyGoals(g, c.count, UnitTypes::Protoss_Dragoon, counter, 4);
        EXPECT_EQ(goalMapText(g), c.expected) << "count " << c.count << ", counter " << c.counter;
        EXPECT_EQ(counter, c.counterAfter) << "count " << c.count << ", counter " << c.counter;
    }

    // A second call in the same frame finds the counter spent.
    int counter = 2;
    StrategyEngine::mainArmyGoals(goals, 3, UnitTypes::Protoss_Zealot, counter, 2);
    StrategyEngine::mainArmyGoals(goals, 1, UnitTypes::Protoss_Dragoon, counter, 2);
    EXPECT_EQ(goalMapText(goals), (Lines{"60 SE-ma-base Protoss_Zealot 2/2", "90 SE-ma Protoss_Zealot 1/2",
                                         "90 SE-ma Protoss_Dragoon 1/2"}));
}

TEST_F(EngineGoals, AnUpgradeGoesRightAfterTheNthUnitOfItsType)
{
    // Each case fills a goal map through `before`, then asks for the upgrade right after the n-th
    // Dragoon, where owned Dragoons count as well.
    struct Case
    {
        const char *name;
        int owned;  // Dragoons completed or in production
        int n;
        std::function<void(PrioritizedProductionGoals &)> before;
        Lines expected;
    };
    const UnitType dragoon = UnitTypes::Protoss_Dragoon, zealot = UnitTypes::Protoss_Zealot;
    // In "counted across goals" one Dragoon is owned and goal A brings the second; the Zealots do
    // not count. The fourth is thus the second of goal B's five, which is split into 2 and 3 with
    // the upgrade between them at B's priority. Nothing is inserted when the goals end before the
    // n-th unit, when the upgrade is already asked for, when an unlimited goal of another type
    // stands ahead, or when the type's own unlimited goal comes before 60.
    const std::vector<Case> cases = {
        {"split", 0, 2, [&](auto &g) { addUnitGoal(g, 40, "SE", dragoon, 3, 2); },
         {"40 SE Protoss_Dragoon 2/2", "40 SE Singularity_Charge 1/1", "40 SE Protoss_Dragoon 1/2"}},
        {"split at the end of a goal", 0, 3, [&](auto &g) { addUnitGoal(g, 40, "SE", dragoon, 3, 2); },
         {"40 SE Protoss_Dragoon 3/2", "40 SE Singularity_Charge 1/1"}},
        {"counted across goals", 1, 4,
         [&](auto &g) {
             addUnitGoal(g, 40, "A", dragoon, 1, 1);
             addUnitGoal(g, 40, "A", zealot, 2, 1);
             addUnitGoal(g, 90, "B", dragoon, 5, 3);
         },
         {"40 A Protoss_Dragoon 1/1", "40 A Protoss_Zealot 2/1", "90 B Protoss_Dragoon 2/3", "90 SE Singularity_Charge 1/1",
          "90 B Protoss_Dragoon 3/3"}},
        {"enough owned: before the first goal of the type", 2, 2,
         [&](auto &g) {
             addUnitGoal(g, 10, "A", zealot, 1, 1);
             addUnitGoal(g, 60, "B", dragoon, 4, 2);
         },
         {"10 A Protoss_Zealot 1/1", "60 SE Singularity_Charge 1/1", "60 B Protoss_Dragoon 4/2"}},
        {"unlimited goal of the type at 60 or later", 0, 2, [&](auto &g) { addUnitGoal(g, 90, "SE-ma", dragoon, -1, 3); },
         {"90 SE-ma Protoss_Dragoon 2/3", "90 SE Singularity_Charge 1/1", "90 SE-ma Protoss_Dragoon -1/3"}},
        {"unlimited goal of the type before 60", 0, 2, [&](auto &g) { addUnitGoal(g, 40, "SE", dragoon, -1, 3); },
         {"40 SE Protoss_Dragoon -1/3"}},
        {"unlimited goal of another type ahead", 0, 2,
         [&](auto &g) {
             addUnitGoal(g, 10, "SE-antirush", zealot, -1, 2);
             addUnitGoal(g, 90, "SE", dragoon, 3, 2);
         },
         {"10 SE-antirush Protoss_Zealot -1/2", "90 SE Protoss_Dragoon 3/2"}},
        {"already asked for", 0, 1,
         [&](auto &g) {
             g[30].emplace_back(UpgradeProductionGoal{"X", singularityCharge, 1, 1, 0});
             addUnitGoal(g, 40, "SE", dragoon, 3, 2);
         },
         {"30 X Singularity_Charge 1/1", "40 SE Protoss_Dragoon 3/2"}},
        {"never reaches N", 0, 5, [&](auto &g) { addUnitGoal(g, 40, "SE", dragoon, 3, 2); }, {"40 SE Protoss_Dragoon 3/2"}},
    };
    for (const auto &c : cases)
    {
        // The fixture's units outlive a case, so both sets are emptied or the owned counts would
        // add up from case to case.
        Units::myCompletedUnitsByType[dragoon].clear();
        Units::myIncompleteUnitsByType[dragoon].clear();
        // One of the owned Dragoons is left in production, so the cases also show that units not
        // yet completed count. With none owned the call is skipped, as it would otherwise add that
        // one.
        if (c.owned > 0) own(dragoon, c.owned - 1, 1);
        PrioritizedProductionGoals g;
        c.before(g);
        StrategyEngine::insertUpgradeGoal(g, c.n, dragoon, singularityCharge);
        EXPECT_EQ(goalMapText(g), c.expected) << c.name;
    }
}

TEST_F(EngineGoals, NoUpgradeIsInsertedOnceItIsDoneOrUnderWay)
{
    addUnitGoal(goals, 40, "SE", UnitTypes::Protoss_Carrier, 2, 2);
    const Lines untouched = goalMapText(goals);

    // With n at 0 the upgrade would go ahead of the Carriers at once, so only the research under
    // way can hold it back here.
    Units::upgradesInProgress.insert(UpgradeTypes::Carrier_Capacity);
    StrategyEngine::insertUpgradeGoal(goals, 0, UnitTypes::Protoss_Carrier, carrierCapacity);
    EXPECT_EQ(goalMapText(goals), untouched);
    Units::upgradesInProgress.clear();

    us().upgradeLevels[UpgradeTypes::Carrier_Capacity] = 1;
    game->refresh();
    StrategyEngine::insertUpgradeGoal(goals, 0, UnitTypes::Protoss_Carrier, carrierCapacity);
    EXPECT_EQ(goalMapText(goals), untouched);

    // The control for the two checks above: with the level back at 0 and no research running, the
    // same call inserts the upgrade, so its state alone blocked it before.
    us().upgradeLevels[UpgradeTypes::Carrier_Capacity] = 0;
    game->refresh();
    StrategyEngine::insertUpgradeGoal(goals, 0, UnitTypes::Protoss_Carrier, carrierCapacity);
    EXPECT_EQ(goalMapText(goals), (Lines{"40 SE Carrier_Capacity 1/1", "40 SE Protoss_Carrier 2/2"}));
}

TEST_F(EngineGoals, AntiRushGoalsFollowTheArmyAndTheMissingZealots)
{
    struct Case
    {
        int dragoons, zealots, missing, limit;
        Lines expected;
    };
    // The ratio is the missing Zealots over the missing and the present ones: 3 / (3 + 2) = 0.6 in
    // the second case, 1 / (1 + 5), about 0.17, in the third. There one Dragoon comes at 40 and
    // one at 90 before the upgrade, which again follows the second Dragoon.
    const std::vector<Case> cases = {
        // Next to no army: Zealots above all.
        {0, 1, 3, 2, {"10 SE-antirush Protoss_Zealot -1/2", "90 SE-antirush Protoss_Dragoon -1/-1"}},
        // Some army, a few Zealots missing (ratio 3/5): more Zealots, no early Dragoon.
        {1, 2, 3, 2, {"40 SE-antirush Protoss_Zealot -1/-1", "90 SE-antirush Protoss_Dragoon -1/-1"}},
        // Ratio below 0.2 and no Dragoon yet: one Dragoon comes first.
        {0, 5, 1, 2,
         {"40 SE-antirush Protoss_Dragoon 1/1", "40 SE-antirush Protoss_Zealot 1/-1", "90 SE-antirush Protoss_Dragoon 1/-1",
          "90 SE Singularity_Charge 1/1", "90 SE-antirush Protoss_Dragoon -1/-1"}},
        // No Zealot missing and few Dragoons.
        {1, 3, 0, 2, {"40 SE-antirush Protoss_Dragoon 2/2"}},
        // No Zealot missing, enough Dragoons: the upgrade after the second one.
        {3, 5, 0, 2, {"90 SE Singularity_Charge 1/1", "90 SE-antirush Protoss_Dragoon -1/-1"}},
    };
    for (const auto &c : cases)
    {
        Units::myCompletedUnitsByType[UnitTypes::Protoss_Dragoon].clear();
        // The Dragoons have to exist as units as well as being passed as a number, because the
        // place of the upgrade depends on those owned: with three, it comes before any further
        // Dragoon. The Zealots are given only as a number.
        own(UnitTypes::Protoss_Dragoon, c.dragoons);
        PrioritizedProductionGoals g;
        StrategyEngine::antiRushGoals(g, c.dragoons, c.zealots, c.missing, c.limit);
        EXPECT_EQ(goalMapText(g), c.expected) << c.dragoons << " Dragoons, " << c.zealots << " Zealots, " << c.missing
                                              << " missing";
    }
}

TEST_F(EngineGoals, AntiRushCancelsTechAndTheNexusWhileTheArmyIsTiny)
{
    const auto worker = probe(Position(400, 300));
    Builder::build(UnitTypes::Protoss_Stargate, 20, 4, worker, 0);
    Builder::build(UnitTypes::Protoss_Nexus, 30, 30, worker, 0);
    Builder::build(UnitTypes::Protoss_Cybernetics_Core, 20, 12, worker, 0);
    ASSERT_EQ(Builder::pendingBuildings.size(), 3u);

    // These are the numbers of the first case above, where next to no army exists, so all three
    // planned buildings must go.
    StrategyEngine::antiRushGoals(goals, 0, 1, 3, 2);
    EXPECT_TRUE(Builder::pendingBuildings.empty());  // the Core had not started
    // The builder's state is global, so it is cleared for the tests that follow.
    Builder::reset();
}

TEST_F(EngineGoals, OneGateCoreGoals)
{
    struct Case
    {
        int dragoons, zealots, wanted;
        bool core;
        Lines expected;
    };
    // The order is one Zealot, one Dragoon, the remaining Zealots, then Dragoons without end,
    // minus what is already there. With 3 wanted and none owned that gives 1, 1, 2 and -1; with
    // one of each owned, only the 2 Zealots and the endless Dragoons remain. A completed Core, or
    // having all the wanted Zealots, leaves just the Dragoons.
    const std::vector<Case> cases = {
        {0, 0, 3, false,
         {"90 SE-1gc Protoss_Zealot 1/1", "90 SE-1gc Protoss_Dragoon 1/1", "90 SE-1gc Protoss_Zealot 2/1",
          "90 SE-1gc Protoss_Dragoon -1/-1"}},
        {1, 1, 3, false, {"90 SE-1gc Protoss_Zealot 2/1", "90 SE-1gc Protoss_Dragoon -1/-1"}},
        {0, 0, 1, false, {"90 SE-1gc Protoss_Zealot 1/1", "90 SE-1gc Protoss_Dragoon 1/1", "90 SE-1gc Protoss_Dragoon -1/-1"}},
        {0, 0, 3, true, {"90 SE-1gc Protoss_Dragoon -1/-1"}},
        {0, 3, 3, false, {"90 SE-1gc Protoss_Dragoon -1/-1"}},
    };
    for (const auto &c : cases)
    {
        Units::myCompletedUnitsByType[UnitTypes::Protoss_Cybernetics_Core].clear();
        if (c.core) own(UnitTypes::Protoss_Cybernetics_Core, 1);
        PrioritizedProductionGoals g;
        StrategyEngine::oneGateCoreGoal(g, c.dragoons, c.zealots, c.wanted);
        EXPECT_EQ(goalMapText(g), c.expected) << c.dragoons << " Dragoons, " << c.zealots << " Zealots, " << c.wanted << " wanted";
    }
}

TEST_F(EngineGoals, GroundUpgradesByNexusCountAndLevels)
{
    struct Case
    {
        int nexuses, weapons, armor;
        bool armorInProgress;
        Lines expected;
    };
    // With one Nexus both upgrades stop at level 1. With three they go on to level 3, but a
    // missing first level comes before the other's second: at weapons 1 and armour 0, armour 1 is
    // listed ahead of weapons 2. Once that armour is being researched it is no longer asked for,
    // and the limit for weapons rises from 1 to 2.
    const std::vector<Case> cases = {
        {1, 0, 0, false, {"70 SE Protoss_Ground_Weapons 1/1", "70 SE Protoss_Ground_Armor 1/1"}},
        {1, 1, 0, false, {"70 SE Protoss_Ground_Armor 1/1"}},
        {1, 1, 1, false, {}},
        {3, 1, 0, false, {"70 SE Protoss_Ground_Armor 1/1", "70 SE Protoss_Ground_Weapons 2/1"}},
        {3, 1, 0, true, {"70 SE Protoss_Ground_Weapons 2/2"}},
        {3, 2, 1, false, {"70 SE Protoss_Ground_Weapons 3/2", "70 SE Protoss_Ground_Armor 2/2"}},
        {3, 3, 3, false, {}},
    };
    // Eleven Zealots are just enough fighters, as the check with ten at the end shows. They and
    // the Assimilators stay for all the cases; only the Nexuses, the levels and the research
    // change.
    own(UnitTypes::Protoss_Assimilator, 2);
    own(UnitTypes::Protoss_Zealot, 11);
    for (const auto &c : cases)
    {
        Units::myCompletedUnitsByType[UnitTypes::Protoss_Nexus].clear();
        own(UnitTypes::Protoss_Nexus, c.nexuses);
        us().upgradeLevels[UpgradeTypes::Protoss_Ground_Weapons] = c.weapons;
        us().upgradeLevels[UpgradeTypes::Protoss_Ground_Armor] = c.armor;
        game->refresh();
        Units::upgradesInProgress.clear();
        if (c.armorInProgress) Units::upgradesInProgress.insert(UpgradeTypes::Protoss_Ground_Armor);
        PrioritizedProductionGoals g;
        StrategyEngine::groundUpgradeGoals(g);
        EXPECT_EQ(goalMapText(g), c.expected) << c.nexuses << " Nexuses, weapons " << c.weapons << ", armour " << c.armor;
    }
    Units::upgradesInProgress.clear();

    // Ten fighters are not enough for any upgrade.
    Units::myCompletedUnitsByType[UnitTypes::Protoss_Zealot].erase(Units::myCompletedUnitsByType[UnitTypes::Protoss_Zealot].begin());
    // The last case left both upgrades at level 3, which would give no goals anyway. With the
    // levels cleared, the empty result can only come from the missing fighter.
    us().upgradeLevels.clear();
    game->refresh();
    StrategyEngine::groundUpgradeGoals(goals);
    EXPECT_TRUE(goals.empty());
}

TEST_F(EngineGoals, UnitAndPlainUpgradeGoals)
{
    const UpgradeOrTechType legs{UpgradeTypes::Leg_Enhancements, TechTypes::None};
    StrategyEngine::unitUpgradeGoal(goals, false, legs, UnitTypes::Protoss_Zealot, true);
    EXPECT_TRUE(goals.empty());  // no Zealot at all
    own(UnitTypes::Protoss_Zealot, 0, 1);
    StrategyEngine::unitUpgradeGoal(goals, true, legs, UnitTypes::Protoss_Zealot, false);
    EXPECT_TRUE(goals.empty());  // only one in production, and a completed one is needed
    StrategyEngine::unitUpgradeGoal(goals, false, legs, UnitTypes::Protoss_Zealot, true);
    EXPECT_TRUE(goals.empty());  // no Citadel to research it
    // A Citadel still in production is enough for the goal to be made.
    own(UnitTypes::Protoss_Citadel_of_Adun, 0, 1);
    StrategyEngine::unitUpgradeGoal(goals, false, legs, UnitTypes::Protoss_Zealot, true);
    EXPECT_EQ(goalMapText(goals), (Lines{"80 SE Leg_Enhancements 1/1"}));

    goals.clear();
    const UpgradeOrTechType storm{UpgradeTypes::None, TechTypes::Psionic_Storm};
    // The plain form asks for no unit: the goal appears though we own nothing that could cast the
    // storm. Once the tech is researched, the same call adds nothing.
    StrategyEngine::upgradeGoal(goals, storm);
    EXPECT_EQ(goalMapText(goals), (Lines{"80 SE Psionic_Storm 1/1"}));
    goals.clear();
    game->player(0).researched[TechTypes::Psionic_Storm] = true;
    game->refresh();
    StrategyEngine::upgradeGoal(goals, storm);
    EXPECT_TRUE(goals.empty());
}

TEST_F(EngineGoals, GasStealGetsOneZealot)
{
    Base *main = Map::getMyMain();
    ASSERT_NE(main, nullptr);
    ASSERT_FALSE(main->geysers.empty());
    int zealots = 0;
    StrategyEngine::handleGasSteal(goals, zealots);
    EXPECT_TRUE(goals.empty());

    // An enemy refinery on our own geyser is what counts as the steal.
    main->geysers.front()->refinery = theirs(UnitTypes::Zerg_Extractor, main->geysers.front()->position);
    StrategyEngine::handleGasSteal(goals, zealots);
    EXPECT_EQ(goalMapText(goals), (Lines{"10 SE-gassteal Protoss_Zealot 1/1"}));
    EXPECT_EQ(zealots, 1);
    goals.clear();
    // The first call raised the Zealot count it was given to 1, so a second call with that count
    // does not ask for another one.
    StrategyEngine::handleGasSteal(goals, zealots);
    EXPECT_TRUE(goals.empty());
    main->geysers.front()->refinery = nullptr;
}

TEST_F(EngineGoals, MineralsAreKeptBackWhenOurBasesAreMinedOut)
{
    Base *main = Map::getMyMain();
    ASSERT_NE(main, nullptr);
    MineralReservations reservations;
    // The limit is strict: with exactly 800 minerals left nothing is kept back, with 799 a
    // reservation of 400 is made.
    main->mineralsLeft = 800;
    StrategyEngine::reserveMineralsWhenMinedOut(reservations);
    EXPECT_TRUE(reservations.empty());
    main->mineralsLeft = 799;
    StrategyEngine::reserveMineralsWhenMinedOut(reservations);
    EXPECT_EQ(reservations, (MineralReservations{{400, 0}}));
}

TEST_F(EngineGoals, IslandExpansionGoalsAskForCarriersAndCullTheArmy)
{
    StrategyEngine::Plays plays{std::make_shared<MopUp>()};
    Base *enemyMain = Map::getPlayerBases(BroodwarPtr->enemy()).main;
    ASSERT_NE(enemyMain, nullptr);

    // No enemy island: nothing, and no cull play is made for 0.
    EXPECT_FALSE(StrategyEngine::islandExpansionGoals(plays, goals));
    EXPECT_EQ(plays.size(), 1u);

    enemyMain->island = true;
    // Four Carriers, one of them in production, leave six to reach ten, hence the 6/4 below. At 12
    // supply each those six add 72, which together with the supply in use stays under the 400
    // compared against.
    own(UnitTypes::Protoss_Carrier, 3, 1);
    EXPECT_TRUE(StrategyEngine::islandExpansionGoals(plays, goals));
    EXPECT_EQ(goalMapText(goals), (Lines{"60 SE-islandexpo Protoss_Air_Weapons 1/1", "60 SE Carrier_Capacity 1/1",
                                         "60 SE-islandexpo Protoss_Carrier 6/4"}));
    // Far below the supply cap nothing needs culling, so no cull play is made.
    EXPECT_LT(BroodwarPtr->self()->supplyUsed() + 6 * 12 - 400, 1);
    EXPECT_EQ(plays.size(), 1u);

    // A cull the engine asks for goes in front; the next call updates that play.
    StrategyEngine::setCullArmy(plays, 24);
    ASSERT_EQ(plays.size(), 2u);
    // The pointer is kept for the rest of the test: the next goals call changes this same play
    // instead of replacing it, so the new value can be read through it.
    auto *cull = dynamic_cast<CullArmy *>(plays.front().get());
    ASSERT_NE(cull, nullptr);
    EXPECT_EQ(cull->supplyToCull, 24);

    // Ten Carriers: no Carrier goal, the cull set back to 0, still the only army goals.
    own(UnitTypes::Protoss_Carrier, 6);
    goals.clear();
    EXPECT_TRUE(StrategyEngine::islandExpansionGoals(plays, goals));
    // With ten Carriers the Carrier goal is gone, and the capacity upgrade that stood before it is
    // no longer listed either.
    EXPECT_EQ(goalMapText(goals), (Lines{"60 SE-islandexpo Protoss_Air_Weapons 1/1"}));
    EXPECT_EQ(cull->supplyToCull, 0);
    enemyMain->island = false;
}
