/*
 * Runs fights between host-made units through the cluster's simulation and checks what comes back:
 * who is counted, how long the fight runs, what each side is worth before and after, and which
 * choke is chosen. The shared fixture swaps in a clock that counts its reads, so the number of
 * simulated frames can be checked from outside. Tests set `currentFrame` and the unit records
 * first, then run the simulation or ask `CombatSim` directly for one unit's record, value or
 * eligibility. Later fixtures add parameter tables or a map with two rooms.
 */
#include "SquadTestSupport.h"

#include "combat/CombatSim.h"
#include "combat/CombatSimClock.h"
#include "combat/UnitCluster.h"
#include "map/Map.h"
#include "map/PathFinding.h"
#include "shell/FrameCounter.h"

#include <BWAPI/Game.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
    using namespace BWAPI;
    namespace U = UnitTypes;

    // Counts its reads and never advances: a simulation reads it once per counted frame.
    int clockReads = 0;
    std::int64_t countingClock()
    {
        // The counter is shared by the whole process, so a test has to reset it before the run
        // that it measures.
        ++clockReads;
        // With a constant time, the span between any two reads is zero, whatever the speed of the
        // machine.
        return 0;
    }

    class CombatSimSetupTest : public SquadHostTest
    {
    protected:
        void SetUp() override
        {
            // The host comes up before the simulation is initialized, and the counting clock goes
            // in last, after the counter is back at zero.
            SquadHostTest::SetUp();
            CombatSim::initialize();
            // `simulate` resets the counter too, but a test that calls the cluster directly relies
            // on this reset.
            clockReads = 0;
            CombatSimClock::setSource(&countingClock);
        }
        void TearDown() override
        {
            // The clock source is not part of the fixture, so without this the counting clock
            // would stay installed for whatever runs next in the process.
            CombatSimClock::setSource(nullptr);
            SquadHostTest::TearDown();
        }

        // Sends one fight through a fresh cluster and returns its result. `ours` must not be
        // empty, because the cluster starts from its first unit. Detectors are passed apart from
        // `ours`, so an observer given here is not among the fighting pairs.
        CombatSimResult simulate(const std::vector<std::shared_ptr<MyUnitImpl>> &ours,
                                 const std::vector<std::shared_ptr<UnitImpl>> &enemies, bool oursAttack,
                                 std::set<std::shared_ptr<MyUnitImpl>> detectors = {})
        {
            UnitCluster cluster(ours.front());
            for (const auto &u : ours) cluster.addUnit(u);
            UnitsAndTargets pairs;
            // Every unit enters without an assigned target, so the simulation has to find one for
            // it.
            for (const auto &u : ours) pairs.emplace_back(u, nullptr);
            std::set<std::shared_ptr<UnitImpl>> enemySet(enemies.begin(), enemies.end());
            // Reset right before the run, so a test that simulates several times reads the frames
            // of the last run alone.
            clockReads = 0;
            return cluster.runCombatSim(1000, 1000, pairs, enemySet, detectors, oursAttack, nullptr);
        }
    };

    TEST_F(CombatSimSetupTest, NothingToFightGivesAnEmptyResult)
    {
        currentFrame = 50;
        auto zealot = mine(U::Protoss_Zealot, {300, 300});
        auto ling = theirs(U::Zerg_Zergling, {330, 300});
        UnitCluster cluster(zealot);
        std::set<std::shared_ptr<MyUnitImpl>> detectors;
        std::set<std::shared_ptr<UnitImpl>> none;
        std::set<std::shared_ptr<UnitImpl>> enemies{ling};
        // The first call has a pair but no enemies, the second an enemy but no pairs. The second
        // shows that the cluster's own Zealot does not count unless it is also in the pairs.
        for (const auto &result : {cluster.runCombatSim(1000, 1000, {{zealot, ling}}, none, detectors, true, nullptr),
                                   cluster.runCombatSim(1000, 1000, {}, enemies, detectors, true, nullptr)})
        {
            // Even an empty result carries the current frame.
            EXPECT_EQ(result.frame, 50);
            EXPECT_EQ(result.myUnitCount + result.enemyUnitCount, 0);
            EXPECT_EQ(result.myValueBefore + result.enemyValueBefore + result.myValueAfter + result.enemyValueAfter, 0);
            EXPECT_FALSE(result.enemyHasUndetected);
            EXPECT_EQ(result.choke, nullptr);
            EXPECT_EQ(result.thresholdFactor, -1.0);
            EXPECT_EQ(result.aggression, -1.0);
        }
        // Both calls return before a single counted frame.
        EXPECT_EQ(clockReads, 0);
    }

    // The hand-computed fights again, from real unit records: both sides in contact.
    struct RecordFightCase
    {
        std::string name;
        UnitType ours;
        UnitType enemy;
        bool oursAttack;
        // Expected clock reads, which stand for simulated frames.
        int frames;
        int myBefore, enemyBefore, myAfter, enemyAfter;
    };

    // The base is already a plain fixture, so the parameter comes in through `WithParamInterface`
    // instead of `TestWithParam`.
    class RecordFightTest : public CombatSimSetupTest, public ::testing::WithParamInterface<RecordFightCase>
    {
    };

    TEST_P(RecordFightTest, SidesBudgetAndValues)
    {
        const RecordFightCase &c = GetParam();
        auto ours = mine(c.ours, {100, 100});
        // A Zealot reaches 11 pixels to the right of its centre, so its edge is at 111, and the
        // enemy's left edge lands on 112: touching, with no gap. The 12 fits the Zealot that every
        // case uses as its own unit; another type would need its own offset.
        auto enemy = theirs(c.enemy, {100 + 12 + Geo::dimensions(c.enemy).left, 100});
        ASSERT_EQ(Geo::edgeToEdgeDistance(ours->type, ours->estimatedPosition.x, ours->estimatedPosition.y,
                                          enemy->type, enemy->estimatedPosition.x, enemy->estimatedPosition.y),
                  0);
        const CombatSimResult r = simulate({ours}, {enemy}, c.oursAttack);
        // The full count is expected even where the enemy ends with value 0, so a fight does not
        // stop early when one side is wiped out.
        EXPECT_EQ(clockReads, c.frames);
        EXPECT_EQ(r.myUnitCount, 1);
        EXPECT_EQ(r.enemyUnitCount, 1);
        EXPECT_EQ(r.myValueBefore, c.myBefore);
        EXPECT_EQ(r.enemyValueBefore, c.enemyBefore);
        EXPECT_EQ(r.myValueAfter, c.myAfter);
        EXPECT_EQ(r.enemyValueAfter, c.enemyAfter);
        EXPECT_EQ(r.choke, nullptr);
        EXPECT_EQ(r.thresholdFactor, -1.0);
    }

    // The last two cases are the same fight with only `oursAttack` changed. Holding stops after
    // 288 / 4 = 72 frames with both Zealots alive at 86; attacking runs all 288 and ends with 32
    // against 0.
    INSTANTIATE_TEST_SUITE_P(
        Fights, RecordFightTest,
        ::testing::Values(
            RecordFightCase{"ZealotAttacksZergling", U::Protoss_Zealot, U::Zerg_Zergling, true, 288, 100, 40, 94, 0},
            RecordFightCase{"ZealotsHoldingRunShort", U::Protoss_Zealot, U::Protoss_Zealot, false, 72, 100, 100, 86, 86},
            RecordFightCase{"ZealotsAttackingRunLong", U::Protoss_Zealot, U::Protoss_Zealot, true, 288, 100, 100, 32, 0}),
        [](const auto &info) { return info.param.name; });

    // Zealots holding against Zealots, Zerglings or Marines are judged on a quarter of the frames.
    struct BudgetCase
    {
        std::string name;
        std::vector<UnitType> ours;
        std::vector<UnitType> enemies;
        bool oursAttack;
        int frames;
    };

    class FrameBudgetTest : public CombatSimSetupTest, public ::testing::WithParamInterface<BudgetCase>
    {
    };

    TEST_P(FrameBudgetTest, QuarterOnlyForMeleeHolding)
    {
        const BudgetCase &c = GetParam();
        std::vector<std::shared_ptr<MyUnitImpl>> ours;
        std::vector<std::shared_ptr<UnitImpl>> enemies;
        for (std::size_t i = 0; i < c.ours.size(); ++i) ours.push_back(mine(c.ours[i], {300, 300 + 40 * int(i)}));
        // The sides start 300 pixels apart. Only the number of frames is checked here, so who wins
        // does not matter.
        for (std::size_t i = 0; i < c.enemies.size(); ++i)
            enemies.push_back(theirs(c.enemies[i], {600, 300 + 40 * int(i)}));
        simulate(ours, enemies, c.oursAttack);
        EXPECT_EQ(clockReads, c.frames);
    }

    // One unit outside the listed types is enough for the full 288 frames: a Hydralisk among the
    // enemies, or a Dragoon beside our own Zealot. Attacking also gives the full count, even
    // against a lone Zergling.
    INSTANTIATE_TEST_SUITE_P(
        Budget, FrameBudgetTest,
        ::testing::Values(
            BudgetCase{"ZealotsHoldingAgainstMixedMelee", {U::Protoss_Zealot, U::Protoss_Zealot},
                       {U::Zerg_Zergling, U::Terran_Marine, U::Protoss_Zealot}, false, 72},
            BudgetCase{"ZealotsAttackingMelee", {U::Protoss_Zealot}, {U::Zerg_Zergling}, true, 288},
            BudgetCase{"ZealotsHoldingAgainstHydralisk", {U::Protoss_Zealot}, {U::Zerg_Zergling, U::Zerg_Hydralisk},
                       false, 288},
            BudgetCase{"DragoonHoldingAgainstZerglings", {U::Protoss_Zealot, U::Protoss_Dragoon}, {U::Zerg_Zergling},
                       false, 288}),
        [](const auto &info) { return info.param.name; });

    // ---- who takes part ----

    struct TakesPartCase
    {
        std::string name;
        UnitType type;
        bool burrowed;
        bool completed;
        bool disabled;
        bool simulated;
    };
    // Test output names the case instead of dumping its bytes.
    void PrintTo(const TakesPartCase &c, std::ostream *os) { *os << c.name; }

    class TakesPartTest : public CombatSimSetupTest, public ::testing::WithParamInterface<TakesPartCase>
    {
    };

    // Sets the three state flags on an enemy record after it is made, then asks `isSimulated`
    // alone, without running a fight.
    TEST_P(TakesPartTest, OwnWeaponDecides)
    {
        const TakesPartCase &c = GetParam();
        auto unit = theirs(c.type, {400, 400});
        unit->burrowed = c.burrowed;
        unit->completed = c.completed;
        unit->disabled = c.disabled;
        EXPECT_EQ(CombatSim::isSimulated(unit), c.simulated);
    }

    // Burrowing works both ways: a Lurker takes part only while burrowed, a Zergling only while
    // not. Medics and Overlords take part although they have no weapon. The Drone passes here
    // because the rule about attacking workers is applied elsewhere, when a whole fight is set up.
    INSTANTIATE_TEST_SUITE_P(
        Types, TakesPartTest,
        ::testing::Values(TakesPartCase{"Zealot", U::Protoss_Zealot, false, true, false, true},
                          TakesPartCase{"Incomplete", U::Protoss_Zealot, false, false, false, false},
                          TakesPartCase{"Disabled", U::Protoss_Zealot, false, true, true, false},
                          TakesPartCase{"Interceptor", U::Protoss_Interceptor, false, true, false, false},
                          TakesPartCase{"Medic", U::Terran_Medic, false, true, false, true},
                          TakesPartCase{"Overlord", U::Zerg_Overlord, false, true, false, true},
                          TakesPartCase{"Worker", U::Zerg_Drone, false, true, false, true},
                          TakesPartCase{"Mutalisk", U::Zerg_Mutalisk, false, true, false, true},
                          TakesPartCase{"BurrowedLurker", U::Zerg_Lurker, true, true, false, true},
                          TakesPartCase{"UnburrowedLurker", U::Zerg_Lurker, false, true, false, false},
                          TakesPartCase{"BurrowedZergling", U::Zerg_Zergling, true, true, false, false},
                          TakesPartCase{"SpiderMine", U::Terran_Vulture_Spider_Mine, true, true, false, true},
                          TakesPartCase{"HighTemplar", U::Protoss_High_Templar, false, true, false, false},
                          TakesPartCase{"Reaver", U::Protoss_Reaver, false, true, false, false},
                          TakesPartCase{"Carrier", U::Protoss_Carrier, false, true, false, false},
                          TakesPartCase{"Bunker", U::Terran_Bunker, false, true, false, false}),
        [](const auto &info) { return info.param.name; });

    // ---- the record of one unit ----

    TEST_F(CombatSimSetupTest, RecordCopiesTheUnitState)
    {
        currentFrame = 200;
        auto dragoon = mine(U::Protoss_Dragoon, {300, 300});
        dragoon->hitPoints = 50;
        dragoon->shields = 20;
        // Ten frames after the current one, which is the remaining cooldown expected below: 210 -
        // 200 = 10.
        dragoon->cooldownUntil = 210;
        // 32000, 32000 is BWAPI's invalid position. Given as the move position, it makes the
        // unit's own place its goal, so the unit has nowhere to walk.
        const SimUnit s = CombatSim::makeSimUnit(dragoon, dragoon, false, 77, 32000, 32000);
        EXPECT_EQ(s.x, dragoon->estimatedPosition.x);
        EXPECT_EQ(s.y, dragoon->estimatedPosition.y);
        EXPECT_EQ(s.moveX, s.x);
        EXPECT_EQ(s.moveY, s.y);
        // Health and shields are kept in 1/256 of a point, so 50 hit points become 12800.
        EXPECT_EQ(s.health, 50 * 256);
        EXPECT_EQ(s.maxHealth, 100 * 256);
        EXPECT_EQ(s.shields, 20 * 256);
        EXPECT_EQ(s.maxShields, 80 * 256);
        EXPECT_EQ(s.cellWeight, 4);
        EXPECT_EQ(s.sizeWeight, 12);
        EXPECT_EQ(s.groundDamage, 20);
        EXPECT_EQ(s.airDamage, 20);
        EXPECT_EQ(s.groundMaxRange, 128);
        // The range and its square are separate fields and have to be changed together.
        EXPECT_EQ(s.groundMaxRangeSquared, 128 * 128);
        EXPECT_EQ(s.groundCooldown, 30);
        EXPECT_EQ(s.airCooldown, 30);
        EXPECT_EQ(s.cooldown, 10);
        EXPECT_FLOAT_EQ(s.speed, float(U::Protoss_Dragoon.topSpeed()));
        EXPECT_EQ(s.unitId, dragoon->id);
        EXPECT_EQ(s.targetId, 77);
        EXPECT_EQ(s.groundHeight, BWAPI::BroodwarPtr->getGroundHeight(TilePosition(dragoon->estimatedPosition)));
        EXPECT_FALSE(s.untargetable);

        // A real move position is taken over as it is.
        const SimUnit moved = CombatSim::makeSimUnit(dragoon, dragoon, false, 0, 640, 480);
        EXPECT_EQ(moved.moveX, 640);
        EXPECT_EQ(moved.moveY, 480);
        // This cooldown ran out 50 frames ago. The record must hold 0, not -50.
        dragoon->cooldownUntil = 150;
        EXPECT_EQ(CombatSim::makeSimUnit(dragoon, dragoon, false, 0, 32000, 32000).cooldown, 0);
    }

    // Compares records of one Marine before, during and after stim. Stim counts only while
    // `stimUntil` is greater than the current frame: at frame 100, 101 is active and 100 is
    // already over.
    TEST_F(CombatSimSetupTest, StimHalvesCooldownsAndSpeedsUp)
    {
        currentFrame = 100;
        auto marine = theirs(U::Terran_Marine, {300, 300});
        // An enemy has no record of our own kind to pass as the second argument, so it is null.
        const SimUnit plain = CombatSim::makeSimUnit(marine, nullptr, false, 0, 32000, 32000);
        marine->stimUntil = 101;
        const SimUnit stimmed = CombatSim::makeSimUnit(marine, nullptr, false, 0, 32000, 32000);
        EXPECT_EQ(plain.groundCooldown, 15);
        // Integer halving rounds down: 15 / 2 = 7.
        EXPECT_EQ(stimmed.groundCooldown, 7);
        EXPECT_EQ(stimmed.airCooldown, 7);
        EXPECT_FLOAT_EQ(stimmed.speed, plain.speed * 1.5f);
        // The square has to follow the raised speed, not keep the value from before stim.
        EXPECT_FLOAT_EQ(stimmed.speedSquared, stimmed.speed * stimmed.speed);
        marine->stimUntil = 100;
        EXPECT_EQ(CombatSim::makeSimUnit(marine, nullptr, false, 0, 32000, 32000).groundCooldown, 15);
    }

    // ---- enemy workers and hidden enemies ----

    TEST_F(CombatSimSetupTest, EnemyWorkersTakePartOnlyWhileAttacking)
    {
        currentFrame = 500;
        auto zealot = mine(U::Protoss_Zealot, {300, 300});
        auto drone = theirs(U::Zerg_Drone, {600, 300});
        // At frame 500 an attack begun at 380 is 120 frames old and no longer counts, while one
        // begun at 381 is 119 frames old and does. -1 stands for a drone that has not attacked.
        const std::vector<std::pair<int, int>> lastAttackAndCount = {{-1, 0}, {380, 0}, {381, 1}, {400, 1}};
        for (const auto &[lastAttack, count] : lastAttackAndCount)
        {
            drone->lastAttackStartFrame = lastAttack;
            EXPECT_EQ(simulate({zealot}, {drone}, true).enemyUnitCount, count) << lastAttack;
        }
    }

    TEST_F(CombatSimSetupTest, UndetectedEnemyNeedsADetectorNearTheVanguard)
    {
        auto zealot = mine(U::Protoss_Zealot, {300, 300});
        // Placed in contact with the Zealot, so distance cannot be the reason why the templar
        // stays unhurt in the first run.
        auto templar = theirs(U::Protoss_Dark_Templar, {300 + 12 + Geo::dimensions(U::Protoss_Dark_Templar).left, 300});
        templar->undetected = true;
        auto nearObserver = mine(U::Protoss_Observer, {300, 700});  // edge distance below 479
        auto farObserver = mine(U::Protoss_Observer, {300, 1000}); // well beyond

        // A detector that is too far away does not help. The hidden templar is still counted and
        // keeps its value, so it weighs on the result while it cannot be hit.
        const CombatSimResult hidden = simulate({zealot}, {templar}, true, {farObserver});
        EXPECT_TRUE(hidden.enemyHasUndetected);
        EXPECT_EQ(hidden.enemyUnitCount, 1);
        EXPECT_EQ(hidden.enemyValueAfter, hidden.enemyValueBefore); // nobody can hit it

        // Only the near observer is new compared with the run above. One detector in reach is
        // enough, even with another one out of reach.
        const CombatSimResult seen = simulate({zealot}, {templar}, true, {farObserver, nearObserver});
        EXPECT_FALSE(seen.enemyHasUndetected);
        EXPECT_LT(seen.enemyValueAfter, seen.enemyValueBefore);
    }

    // The High Templar and the egg are handed in but must add neither to the counts nor to the
    // values: 100 and 40 are the Zealot and the Zergling alone.
    TEST_F(CombatSimSetupTest, UnitsWithoutOwnWeaponsAreNotCounted)
    {
        auto zealot = mine(U::Protoss_Zealot, {300, 300});
        auto templar = mine(U::Protoss_High_Templar, {300, 340});
        auto ling = theirs(U::Zerg_Zergling, {900, 300});
        auto egg = theirs(U::Zerg_Egg, {900, 400});
        const CombatSimResult r = simulate({zealot, templar}, {ling, egg}, true);
        EXPECT_EQ(r.myUnitCount, 1);
        EXPECT_EQ(r.enemyUnitCount, 1);
        EXPECT_EQ(r.myValueBefore, 100);
        EXPECT_EQ(r.enemyValueBefore, 40);
    }

    TEST_F(CombatSimSetupTest, UnitValueWeighsTheLastKnownHealth)
    {
        auto zealot = mine(U::Protoss_Zealot, {300, 300});
        EXPECT_EQ(CombatSim::unitValue(zealot), 100);
        zealot->hitPoints = 50;
        zealot->shields = 0;
        // A quarter of the price, 25, stays whatever the health. The other 75 scales with three
        // times the health plus the shields: (3 * 50 + 0) = 150 out of (3 * 100 + 60) = 360, so
        // 150 * 75 / 360 = 31 after rounding down, and 56 in all.
        EXPECT_EQ(CombatSim::unitValue(zealot), 25 + 150 * 75 / 360);
        // A null unit is worth nothing, so callers may ask without checking first.
        EXPECT_EQ(CombatSim::unitValue(nullptr), 0);
    }

    // ---- open ground or through a choke ----

    // Two rooms joined by a corridor two tiles wide.
    class ChokeChoiceTest : public CombatSimSetupTest
    {
    protected:
        // The wall between the rooms covers tile columns 29 to 34, or pixels 928 to 1119, and the
        // corridor through it is the only ground link. Points at x = 300 and 400 are therefore in
        // the left room, and those at 1500 and 1600 in the right one.
        host::MapData makeMap() override
        {
            return host::MapBuilder(64, 64)
                .name("Two rooms")
                .room(1, 1, 28, 62)
                .room(35, 1, 28, 62)
                .corridor({29, 32}, {34, 32}, 2)
                .startLocation({2, 2})
                .startLocation({58, 58})
                .build();
        }

        // Calls the cluster directly because the target point has to lie in the other room and a
        // choke may be handed in. `beyond` Zerglings stand in the target's room, `near` ones in
        // the Zealot's room.
        CombatSimResult simulateAgainst(int beyond, int near, const Choke *given = nullptr)
        {
            auto zealot = mine(U::Protoss_Zealot, {400, 1040});
            std::set<std::shared_ptr<UnitImpl>> enemies;
            for (int i = 0; i < beyond; ++i) enemies.insert(theirs(U::Zerg_Zergling, {1500, 900 + 40 * i}));
            for (int i = 0; i < near; ++i) enemies.insert(theirs(U::Zerg_Zergling, {300, 600 + 40 * i}));
            UnitCluster cluster(zealot);
            std::set<std::shared_ptr<MyUnitImpl>> detectors;
            return cluster.runCombatSim(1600, 1040, {{zealot, nullptr}}, enemies, detectors, true, given);
        }

        // Asks for the choke between the same two points that `simulateAgainst` uses, so both
        // should yield the same pointer. The result can be null, which is why each test asserts on
        // it first.
        const Choke *corridor() const
        {
            return PathFinding::getNarrowChokeOnPath(400, 1040, 1600, 1040, U::Protoss_Dragoon);
        }
    };

    TEST_F(ChokeChoiceTest, HalfTheEnemiesBeyondTheChokeIsEnough)
    {
        const Choke *choke = corridor();
        ASSERT_NE(choke, nullptr);
        // Three of six is exactly half, the smallest share that sends the fight through the choke.
        EXPECT_EQ(simulateAgainst(3, 3).choke, choke);
    }

    TEST_F(ChokeChoiceTest, FewerThanHalfBeyondFightsInTheOpen)
    {
        // Without this, a map with no choke on the path would also give the null expected below,
        // and the test would prove nothing.
        ASSERT_NE(corridor(), nullptr);
        // Two of five is less than half.
        EXPECT_EQ(simulateAgainst(2, 3).choke, nullptr);
    }

    TEST_F(ChokeChoiceTest, AGivenChokeIsAlwaysUsed)
    {
        const Choke *choke = corridor();
        ASSERT_NE(choke, nullptr);
        // With none of the four enemies beyond the choke, the share rule would choose open ground,
        // so the choke in the result can only come from the argument.
        EXPECT_EQ(simulateAgainst(0, 4, choke).choke, choke);
    }
}
