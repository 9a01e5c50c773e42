/*
 * Describes how the recognized Zerg strategy moves from one state to the next, as rows of source
 * state, flag, target state and predicate. The predicates take no arguments and read the current
 * game state when called, so the table itself is constant and is built once. Because row order
 * decides between predicates that hold together, moving a row changes behaviour.
 */
#include "strategy/PvZ.h"

#include "plays/Director.h"
#include "shell/FrameCounter.h"
#include "strategy/EnemySightings.h"

#include <BWAPI/UnitType.h>

namespace
{
    namespace UT = BWAPI::UnitTypes;
    using namespace EnemySightings;
    using Z = PvZ;

    // Starting a contain is subject to the sunkenContainLateFrom limit; leaving one passes true
    // and skips that limit. A contain recognized in time thus does not end just because the clock
    // passes the limit, only when its other conditions fail.
    bool sunkenContainStarts() { return PvZ::isSunkenContain(false); }
    bool sunkenContainGone() { return !PvZ::isSunkenContain(true); }
    // A row stores a function, not an expression, so each negation needs a function of its own.
    bool notEnemyWorkerRush() { return !PvZ::isEnemyWorkerRush(); }
    bool notZerglingAllIn() { return !PvZ::isZerglingAllIn(); }
    bool notHydraBust() { return !PvZ::isHydraBust(); }
    bool notMutaRush() { return !PvZ::isMutaRush(); }
    // Nothing told us anything by then: a pool came first.
    bool pastFrame4000() { return currentFrame > 4000; }
    // Frame 6000 itself counts, whereas the check above first holds at frame 4001.
    bool fromFrame6000() { return currentFrame >= 6000; }
    // Until the scout has seen the enemy base, missing buildings say nothing.
    bool enemyBaseNotScouted() { return Director::workerScoutStatus != Director::WorkerScoutStatus::EnemyBaseScouted; }

    // Compares the first pool with the second Hatchery, as the first Hatchery is the one Zerg
    // starts with. A pool started at 1500 and a Hatchery at 2200 give true, and so does a pool
    // with no second Hatchery known.
    bool poolBeforeHatchery()
    {
        if (!sighted(UT::Zerg_Spawning_Pool)) return false;
        return count(UT::Zerg_Hatchery) < 2 || startOf(UT::Zerg_Spawning_Pool, 1) <= startOf(UT::Zerg_Hatchery, 2);
    }

    // The mirror case; two Hatcheries without a known pool are enough. On equal start frames both
    // predicates hold, and the pool row wins by standing first.
    bool hatcheryBeforePool()
    {
        if (count(UT::Zerg_Hatchery) < 2) return false;
        return !sighted(UT::Zerg_Spawning_Pool) || startOf(UT::Zerg_Hatchery, 2) <= startOf(UT::Zerg_Spawning_Pool, 1);
    }

    // In order: within one state, the first entry whose predicate holds is taken.
    StrategyTransitions makeTable()
    {
        // The Unknown row leading back to Unknown blocks the two opening rows below it until the
        // base is scouted. The frame 4000 row stands above it, so the wait ends then in any case.
        // Lair and MutaRush lead only to each other: once there, this table offers no way back to
        // the earlier states.
        return {
        {Z::Unknown, false, Z::WorkerRush, Z::isEnemyWorkerRush},
        {Z::Unknown, false, Z::SunkenContain, sunkenContainStarts},
        {Z::Unknown, false, Z::ZerglingRush, Z::isZerglingRush},
        {Z::Unknown, true, Z::PoolBeforeHatchery, pastFrame4000},
        {Z::Unknown, false, Z::Unknown, enemyBaseNotScouted},
        {Z::Unknown, true, Z::PoolBeforeHatchery, poolBeforeHatchery},
        {Z::Unknown, true, Z::HatcheryBeforePool, hatcheryBeforePool},

        {Z::WorkerRush, true, Z::Unknown, notEnemyWorkerRush},

        {Z::ZerglingRush, false, Z::WorkerRush, Z::isEnemyWorkerRush},
        {Z::ZerglingRush, false, Z::SunkenContain, sunkenContainStarts},
        {Z::ZerglingRush, true, Z::PoolBeforeHatchery, fromFrame6000},

        {Z::PoolBeforeHatchery, false, Z::WorkerRush, Z::isEnemyWorkerRush},
        {Z::PoolBeforeHatchery, false, Z::SunkenContain, sunkenContainStarts},
        {Z::PoolBeforeHatchery, false, Z::ZerglingRush, Z::isZerglingRush},
        {Z::PoolBeforeHatchery, false, Z::ZerglingAllIn, Z::isZerglingAllIn},
        {Z::PoolBeforeHatchery, false, Z::HydraBust, Z::isHydraBust},
        {Z::PoolBeforeHatchery, true, Z::Turtle, Z::isTurtle},
        {Z::PoolBeforeHatchery, true, Z::Lair, Z::isLair},

        {Z::HatcheryBeforePool, false, Z::WorkerRush, Z::isEnemyWorkerRush},
        {Z::HatcheryBeforePool, false, Z::SunkenContain, sunkenContainStarts},
        {Z::HatcheryBeforePool, false, Z::ZerglingAllIn, Z::isZerglingAllIn},
        {Z::HatcheryBeforePool, false, Z::HydraBust, Z::isHydraBust},
        {Z::HatcheryBeforePool, true, Z::Turtle, Z::isTurtle},
        {Z::HatcheryBeforePool, true, Z::Lair, Z::isLair},

        {Z::ZerglingAllIn, false, Z::SunkenContain, sunkenContainStarts},
        {Z::ZerglingAllIn, true, Z::PoolBeforeHatchery, notZerglingAllIn},
        {Z::ZerglingAllIn, true, Z::Lair, Z::isLair},

        {Z::HydraBust, false, Z::ZerglingAllIn, Z::isZerglingAllIn},
        {Z::HydraBust, true, Z::PoolBeforeHatchery, notHydraBust},

        {Z::Turtle, false, Z::SunkenContain, sunkenContainStarts},
        {Z::Turtle, false, Z::HydraBust, Z::isHydraBust},
        {Z::Turtle, true, Z::Lair, Z::isLair},

        {Z::SunkenContain, true, Z::PoolBeforeHatchery, sunkenContainGone},

        {Z::Lair, false, Z::MutaRush, Z::isMutaRush},

        {Z::MutaRush, false, Z::Lair, notMutaRush},
        };
    }
}

const StrategyTransitions &PvZ::transitions()
{
    // Built on the first call; every caller gets a reference to the same table.
    static const StrategyTransitions table = makeTable();
    return table;
}
