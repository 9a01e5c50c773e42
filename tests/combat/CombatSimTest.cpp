/*
 * Runs the combat simulation on small battles and checks the results against hand-computed numbers
 * or a slower reference run. Most tests place units on side 1 and side 2 of the fixture's battle,
 * call simulateFrames, then read the remaining units, their values and the returned frame count.
 * The settling tests play a copy of the battle one frame at a time and demand the same end state.
 * The clock tests replace the time source with scripted readings held in file-level variables,
 * which must be set before the run. The value tests need no battle, but the value tables have to
 * be built before they are read.
 */
#include "SimTestSupport.h"

#include "combat/CombatSim.h"
#include "combat/CombatSimClock.h"
#include "combat/SimBattle.h"

#include <BWAPI/DamageType.h>
#include <BWAPI/UnitSizeType.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace
{
    using namespace BWAPI;
    namespace U = UnitTypes;

    // Stationary fights in contact: edge gap 0, nobody moves, so every hit and regeneration step
    // can be followed by hand.
    struct FightCase
    {
        std::string name;
        UnitType ours;
        UnitType enemy;
        bool oursAttack;
        int frames;
        bool ourSurvivor; // which unit is left; the other one dies or both live
        bool bothLive;
        int survivorHealth;
        int survivorShields;
        int myBefore, enemyBefore, myAfter, enemyAfter;
    };

    // Health and shields are counted in 256ths of a point, so a Zealot's 100 hit points are 25600.
    // Its value after beating the Zergling is 25 fixed plus (3 x 25600 + 7995) x 75 / 92160 = 69,
    // together 94.
    class HandComputedFightTest : public SimFightTest, public ::testing::WithParamInterface<FightCase>
    {
    };

    TEST_P(HandComputedFightTest, EndsWithTheComputedHealthAndValues)
    {
        const FightCase &c = GetParam();
        const int ourSide = c.oursAttack ? 1 : 2;
        // Maps 1 to 2 and 2 to 1. Ours takes side 1 when attacking, which matters because side 1
        // strikes first within a frame.
        const int enemySide = 3 - ourSide;
        add(ourSide, c.ours, 100, 100);
        add(enemySide, c.enemy, 120, 100);
        EXPECT_EQ(CombatSim::sideValue(battle.units(ourSide)), c.myBefore);
        EXPECT_EQ(CombatSim::sideValue(battle.units(enemySide)), c.enemyBefore);

        // The full budget is returned even when a side is wiped out early: the Zergling is dead at
        // frame 44, yet the count is still 288.
        EXPECT_EQ(CombatSim::simulateFrames(battle, c.frames), c.frames);

        const auto &mine = battle.units(ourSide);
        const auto &theirs = battle.units(enemySide);
        // When both live, the same health and shields are expected of the two units. The enemy is
        // checked here and ours through survivor below, so such a case must set ourSurvivor to
        // true.
        if (c.bothLive)
        {
            ASSERT_EQ(mine.size(), 1u);
            ASSERT_EQ(theirs.size(), 1u);
            EXPECT_EQ(theirs[0].health, c.survivorHealth);
            EXPECT_EQ(theirs[0].shields, c.survivorShields);
        }
        else
        {
            // These must be ASSERTs: the line that picks the survivor reads element 0, which does
            // not exist on the losing side.
            ASSERT_EQ(mine.size(), c.ourSurvivor ? 1u : 0u);
            ASSERT_EQ(theirs.size(), c.ourSurvivor ? 0u : 1u);
        }
        const SimUnit &survivor = c.ourSurvivor ? mine[0] : theirs[0];
        EXPECT_EQ(survivor.health, c.survivorHealth);
        EXPECT_EQ(survivor.shields, c.survivorShields);
        EXPECT_EQ(CombatSim::sideValue(mine), c.myAfter);
        EXPECT_EQ(CombatSim::sideValue(theirs), c.enemyAfter);
    }

    INSTANTIATE_TEST_SUITE_P(
        Fights, HandComputedFightTest,
        ::testing::Values(
            // The Zergling's hits all land on shields; it dies at frame 44 before it can strike again.
            FightCase{"ZealotBeatsZergling", U::Protoss_Zealot, U::Zerg_Zergling, true, 288, true, false, 25600, 7995,
                      100, 40, 94, 0},
            // The Marine dies at frame 56; nothing regenerates once a side is empty.
            FightCase{"ZerglingBeatsMarine", U::Terran_Marine, U::Zerg_Zergling, true, 288, false, false, 3044, 0, 50,
                      40, 0, 20},
            // Holding against Zealots with Zealots runs 72 frames: the shields break at frame 66.
            FightCase{"ZealotsHoldingShortRun", U::Protoss_Zealot, U::Protoss_Zealot, false, 72, true, true, 25294, 42,
                      100, 100, 86, 86},
            // The full run: side 1 strikes first in the frame both would die, so ours survives.
            FightCase{"ZealotsAttackingSideOneStrikesFirst", U::Protoss_Zealot, U::Protoss_Zealot, true, 288, true,
                      false, 3178, 161, 100, 100, 32, 0}),
        [](const auto &info) { return info.param.name; });
}

namespace
{
    using namespace BWAPI;
    namespace U = UnitTypes;

    // ---- work limits ----

    std::vector<std::int64_t> clockReadings;
    // Index of the next scripted reading. Each test resets it, otherwise a case would start
    // partway through its list.
    std::size_t clockReads = 0;
    // Hands out the readings in order and then repeats the last one, so a run that reads more
    // often than planned sees time stand still. The list must not be empty, since back() is called
    // on it.
    std::int64_t scriptedClock()
    {
        const std::int64_t t = clockReads < clockReadings.size() ? clockReadings[clockReads] : clockReadings.back();
        ++clockReads;
        return t;
    }

    // The first reading is the start and each later one follows a frame, so expectedFrames is the
    // index of the reading that reaches the limit. An elapsed 5000999 (5001999 - 1000) lets the
    // run go on, while 5001000 (5002000 - 1000) ends it after frame 2.
    struct ClockCase
    {
        std::string name;
        std::vector<std::int64_t> readings; // the first is the start
        int expectedFrames;
    };

    class TimeLimitTest : public SimFightTest, public ::testing::WithParamInterface<ClockCase>
    {
    };

    TEST_P(TimeLimitTest, StopsAfterTheFrameThatReachesTheLimit)
    {
        clockReadings = GetParam().readings;
        clockReads = 0;
        // Installed before the simulation starts, because the run takes its start time from the
        // first reading.
        CombatSimClock::setSource(&scriptedClock);
        add(1, U::Protoss_Zealot, 100, 100);
        add(2, U::Protoss_Zealot, 120, 100);
        EXPECT_EQ(CombatSim::simulateFrames(battle, 288), GetParam().expectedFrames);
        // Frame 0 is always simulated: both Zealots struck once.
        EXPECT_LT(unit(1).shields, unit(1).maxShields);
    }

    INSTANTIATE_TEST_SUITE_P(
        Clock, TimeLimitTest,
        ::testing::Values(ClockCase{"SixMillisecondsPerRead", {0, 6000000, 12000000}, 1},
                          ClockCase{"JustBelowThenAtTheLimit", {1000, 5001999, 5002000}, 2},
                          ClockCase{"StartOffsetIsSubtracted", {7000000, 11000000, 12000999, 12001000}, 3}),
        [](const auto &info) { return info.param.name; });

    // Side 2 stays empty. All 72 frames are reported, but neither the cooldown of 10 nor the
    // missing shields may move.
    TEST_F(SimFightTest, EmptySideStillCountsFramesButNothingHappens)
    {
        SimUnit &zealot = add(1, U::Protoss_Zealot, 100, 100);
        zealot.shields = 0;
        zealot.cooldown = 10;
        EXPECT_EQ(CombatSim::simulateFrames(battle, 72), 72);
        EXPECT_EQ(unit(1).shields, 0);
        EXPECT_EQ(unit(1).cooldown, 10);
    }

    // A budget of zero frames plays not even frame 0, unlike the time limit, which is only
    // consulted after a frame has been played.
    TEST_F(SimFightTest, NoBudgetSimulatesNothing)
    {
        add(1, U::Protoss_Zealot, 100, 100);
        add(2, U::Protoss_Zealot, 120, 100);
        EXPECT_EQ(CombatSim::simulateFrames(battle, 0), 0);
        EXPECT_EQ(unit(2).shields, unit(2).maxShields);
    }

    // ---- settled fights ----

    // Fights in which something keeps changing for many frames while nothing else happens: a
    // run that stopped at the first quiet-looking frame would end them early.
    SimUnit &standing(SimUnit &u)
    {
        // Speed and its square are separate fields and have to change together. Returning the same
        // unit lets a case set another field in the same statement.
        u.speed = u.speedSquared = 0.0f;
        return u;
    }

    // Declared ahead because the two types need each other: the case stores a function taking the
    // fixture, and the fixture is parameterised by the case. A reference parameter needs no more
    // than this declaration.
    class SettlingFightTest;
    struct SettlingCase
    {
        std::string name;
        std::function<void(SettlingFightTest &)> fill;
    };

    class SettlingFightTest : public SimFightTest, public ::testing::WithParamInterface<SettlingCase>
    {
    public:
        // Gives the case lambdas, which are not members of the fixture, a public way to add units.
        SimUnit &put(int side, UnitType type, int x, int y) { return add(side, type, x, y); }
    };

    // The reference plays every one of the frames.
    void playEveryFrame(SimBattle &battle, int frames)
    {
        // Once a side is empty the remaining turns do nothing, matching simulateFrames, which then
        // counts frames without changing units.
        for (int i = 0; i < frames; ++i)
            if (!battle.units(1).empty() && !battle.units(2).empty()) CombatSim::simulateFrame(battle);
    }

    // A waiting Spider Mine's count of quiet turns only spares it scans; it is not compared.
    std::vector<SimUnit> withoutQuietTurns(std::vector<SimUnit> units)
    {
        // The vector is taken by value, so clearing the counter leaves the battle's own units
        // untouched.
        for (SimUnit &u : units) u.quietTurns = 0;
        return units;
    }

    TEST_P(SettlingFightTest, EndsAsWhenEveryFrameIsPlayed)
    {
        GetParam().fill(*this);
        // Copied after the fill and before either run, so both battles start from the same state.
        SimBattle reference = battle;
        playEveryFrame(reference, 288);

        EXPECT_EQ(CombatSim::simulateFrames(battle, 288), 288);
        for (int side = 1; side <= 2; ++side)
        {
            // The whole units are compared, so a skipped regeneration step or cooldown tick shows
            // up even if nobody died. The printed number is the side that differs.
            EXPECT_TRUE(withoutQuietTurns(battle.units(side)) == withoutQuietTurns(reference.units(side))) << side;
            EXPECT_EQ(battle.grid(side), reference.grid(side)) << side;
        }
    }

    // Each case hides a slow change inside a quiet stretch. In the cooldown case the Zealot waits
    // 200 frames beside a Pylon, so a run cut short as settled would miss its strike within the
    // 288. In the mine case the distant Marine keeps side 2 from running empty if the mine is used
    // up.
    INSTANTIATE_TEST_SUITE_P(
        Settling, SettlingFightTest,
        ::testing::Values(
            SettlingCase{"ShieldsComeBackWhileTheSidesStandApart",
                         [](SettlingFightTest &t) {
                             standing(t.put(1, U::Protoss_Zealot, 100, 100)).shields = 0;
                             standing(t.put(2, U::Zerg_Hydralisk, 1500, 1500));
                         }},
            SettlingCase{"ZergHealthComesBackWhileTheSidesStandApart",
                         [](SettlingFightTest &t) {
                             standing(t.put(1, U::Zerg_Zergling, 100, 100)).health = 256;
                             standing(t.put(2, U::Protoss_Zealot, 1500, 1500));
                         }},
            SettlingCase{"CooldownRunsOutBeforeTheNextStrike",
                         [](SettlingFightTest &t) {
                             standing(t.put(1, U::Protoss_Zealot, 100, 100)).cooldown = 200;
                             standing(t.put(2, U::Protoss_Pylon, 130, 100));
                         }},
            SettlingCase{"MedicHealsUntilTheMarineIsWhole",
                         [](SettlingFightTest &t) {
                             standing(t.put(1, U::Terran_Marine, 100, 100)).health = 256;
                             standing(t.put(1, U::Terran_Medic, 160, 100));
                             standing(t.put(2, U::Protoss_Zealot, 1500, 1500));
                         }},
            SettlingCase{"ZealotWalksOntoAWaitingMine",
                         [](SettlingFightTest &t) {
                             t.put(1, U::Protoss_Zealot, 100, 100);
                             t.put(2, U::Terran_Vulture_Spider_Mine, 700, 100);
                             standing(t.put(2, U::Terran_Marine, 1800, 1800));
                         }}),
        [](const auto &info) { return info.param.name; });

    // ---- values ----

    struct ValueCase
    {
        UnitType type;
        int fixed;
        int scaled;
    };

    class ValueTableTest : public ::testing::TestWithParam<ValueCase>
    {
    };

    // The fixed part is a quarter of the price rounded down, and the scaled part is the rest, so
    // the two always add up to the price. A Dragoon at 225 gives 56 and 169, a Lurker at 375 gives
    // 93 and 282.
    TEST_P(ValueTableTest, QuarterOfThePriceIsFixed)
    {
        // This fixture has no setup of its own, so the test fills the tables itself and does not
        // depend on another test having run first.
        CombatSim::buildValueTables();
        const ValueCase &c = GetParam();
        EXPECT_EQ(CombatSim::fixedValue[c.type], c.fixed) << c.type;
        EXPECT_EQ(CombatSim::scaledValue[c.type], c.scaled) << c.type;
    }

    // Larva, None and Unknown are here because the tables are indexed by type: these entries must
    // exist and hold zero.
    INSTANTIATE_TEST_SUITE_P(
        Prices, ValueTableTest,
        ::testing::Values(ValueCase{U::Zerg_Zergling, 10, 30},              // 25 (half of 50) + 15
                          ValueCase{U::Protoss_Zealot, 25, 75},             // 100
                          ValueCase{U::Protoss_Dragoon, 56, 169},           // 125 + 2 x 50
                          ValueCase{U::Terran_Marine, 12, 38},              // 50
                          ValueCase{U::Terran_Vulture, 31, 94},             // 75 + 50
                          ValueCase{U::Terran_Vulture_Spider_Mine, 25, 75}, // token 1 counts 0; no builder; + 100
                          ValueCase{U::Zerg_Lurker, 93, 282},         // 50 + Hydralisk 75 + 2 x (100 + 25)
                          ValueCase{U::Zerg_Sunken_Colony, 75, 225},  // 50 + Creep Colony 125 + 125
                          ValueCase{U::Protoss_Carrier, 262, 788},    // 350 + 2 x 250 + 8 Interceptors
                          ValueCase{U::Terran_Bunker, 75, 225},       // 100 + 4 Marines
                          ValueCase{U::Protoss_Shuttle, 100, 300},    // 200 + 200
                          ValueCase{U::Zerg_Larva, 0, 0}, ValueCase{U::None, 0, 0}, ValueCase{U::Unknown, 0, 0}));

    // The scaled part follows 3 x health + shields over the same sum at full strength, 3 x 25600 +
    // 15360 = 92160 for a Zealot. Losing all shields therefore costs 13 of 100, while losing half
    // the health as well brings it down to 56.
    TEST(SideValueTest, WeighsHealthThreeTimesShields)
    {
        CombatSim::buildValueTables();
        SimUnit full = simUnitOf(U::Protoss_Zealot, 0, 0, 1);
        SimUnit hurt = full;
        hurt.health = 12800;
        hurt.shields = 0;
        SimUnit shieldless = full;
        shieldless.shields = 0;
        // (3 x 12800) x 75 / 92160 = 31; (3 x 25600) x 75 / 92160 = 62
        EXPECT_EQ(CombatSim::sideValue({full}), 100);
        EXPECT_EQ(CombatSim::sideValue({hurt}), 56);
        EXPECT_EQ(CombatSim::sideValue({full, hurt, shieldless}), 100 + 56 + 87);
        EXPECT_EQ(CombatSim::sideValue({}), 0);
    }

    TEST(SideValueTest, TypeWithoutHitPointsIsWorthItsPrice)
    {
        CombatSim::buildValueTables();
        SimUnit u = simUnitOf(U::Protoss_Zealot, 0, 0, 1);
        // With both maxima at zero the weighted sum to divide by is zero too. The unit then counts
        // at full price, 25 + 75, instead of dividing.
        u.health = u.maxHealth = u.shields = u.maxShields = 0;
        EXPECT_EQ(CombatSim::sideValue({u}), 100);
    }
}
