/*
 * Defines which enemy strategy may follow which in PvP, as rows that each name a current state, a
 * next state and the predicate that allows the move. The predicates take no arguments and read
 * shared game state such as the current frame, the scout's status and the enemy units seen. The
 * small helpers exist because a row holds a single function, so a negated, timed or combined check
 * needs one of its own. The table is built once and handed out by transitions(). It leads from
 * Unknown through openings and rushes towards MidGame.
 */
#include "strategy/PvP.h"

#include "plays/Director.h"
#include "shell/FrameCounter.h"
#include "units/Units.h"

#include <BWAPI/UnitType.h>

namespace
{
    using Status = Director::WorkerScoutStatus;

    bool scoutingBlocked() { return Director::workerScoutStatus == Status::ScoutingBlocked; }
    // Nothing told us anything by then: the enemy plays one Gateway and a Core.
    bool pastFrame4000() { return currentFrame > 4000; }
    // The only way out of WorkerRush. It leads back to Unknown, so the opening is then judged
    // afresh by the Unknown rows.
    bool notEnemyWorkerRush() { return !PvP::isEnemyWorkerRush(); }
    // Early on, a proxy whose buildings are gone or accounted for was no proxy.
    bool proxyEvidenceGoneEarly() { return currentFrame < 5000 && !PvP::isProxyRush(); }
    // Gas at home, or a scout that can learn no more, by the time the proxy would have struck.
    bool proxyTurnsOutTwoGate()
    {
        // Enemy gas also makes isProxyRush false, so before frame 5000 the row above this one in
        // the table fires first and returns to Unknown. This test therefore decides from frame
        // 5000 on: gas at 4500 leads to Unknown, gas at 5200 to TwoGate.
        if (Units::enemyUnitCountOfType(BWAPI::UnitTypes::Protoss_Assimilator) > 0) return true;
        const Status s = Director::workerScoutStatus;
        // A scout still watching the enemy choke is not in this list, so without gas the proxy
        // verdict then stands, even after frame 5000.
        return currentFrame >= 5000 && (s == Status::ScoutingBlocked || s == Status::ScoutingFailed || s == Status::ScoutingCompleted);
    }
    // Time alone ends a ZealotRush; isZealotRush is not asked again here. TwoGate has its own
    // ZealotRush row, so the state would swing back if that predicate still held.
    bool fromFrame6000() { return currentFrame >= 6000; }
    // Its row stands above the MidGame row of ZealotAllIn, so an all-in that is over goes to
    // TwoGate first and can reach MidGame from there.
    bool notZealotAllIn() { return !PvP::isZealotAllIn(); }
    // Both parts are needed: when the all-in has ended but no early Robotics is recognized, the
    // state stays DragoonAllIn until the Dark Templar or MidGame row applies.
    bool roboAfterDragoonAllIn() { return !PvP::isDragoonAllIn() && PvP::isEarlyRobo(); }
    // This is tested before the MidGame row, so a rush that is over passes through OneZealotCore
    // rather than going straight to MidGame.
    bool notDarkTemplarRush() { return !PvP::isDarkTemplarRush(); }

    // In order: within one state, the first entry whose predicate holds is taken.
    StrategyTransitions makeTable()
    {
        // Moving a row within its state changes the outcome when two predicates hold together.
        // Rush and all-in rows stand above the MidGame row of the same state, so an attack wins
        // over the clock. The last Unknown row is the catch-all: at frame 4001 with nothing else
        // recognized, the enemy becomes OneZealotCore. No row starts from MidGame, so the table
        // offers no way out of it.
        return {
        {PvP::Unknown, false, PvP::WorkerRush, PvP::isEnemyWorkerRush},
        {PvP::Unknown, false, PvP::ZealotRush, PvP::isZealotRush},
        {PvP::Unknown, false, PvP::ProxyRush, PvP::isProxyRush},
        {PvP::Unknown, true, PvP::BlockScouting, scoutingBlocked},
        {PvP::Unknown, false, PvP::FastExpansion, PvP::isFastExpansion},
        {PvP::Unknown, false, PvP::EarlyRobo, PvP::isEarlyRobo},
        {PvP::Unknown, true, PvP::EarlyForge, PvP::isEarlyForge},
        {PvP::Unknown, true, PvP::TwoGate, PvP::isTwoGate},
        {PvP::Unknown, true, PvP::NoZealotCore, PvP::isNoZealotCore},
        {PvP::Unknown, true, PvP::OneZealotCore, PvP::isCoreBeforeSecondGateway},
        {PvP::Unknown, true, PvP::OneZealotCore, PvP::isGasBeforeSecondGateway},
        {PvP::Unknown, true, PvP::OneZealotCore, pastFrame4000},

        {PvP::WorkerRush, true, PvP::Unknown, notEnemyWorkerRush},

        {PvP::ProxyRush, false, PvP::WorkerRush, PvP::isEnemyWorkerRush},
        {PvP::ProxyRush, true, PvP::Unknown, proxyEvidenceGoneEarly},
        {PvP::ProxyRush, true, PvP::TwoGate, proxyTurnsOutTwoGate},

        {PvP::ZealotRush, false, PvP::WorkerRush, PvP::isEnemyWorkerRush},
        {PvP::ZealotRush, true, PvP::TwoGate, fromFrame6000},

        {PvP::EarlyForge, false, PvP::WorkerRush, PvP::isEnemyWorkerRush},
        {PvP::EarlyForge, false, PvP::ZealotAllIn, PvP::isZealotAllIn},
        {PvP::EarlyForge, false, PvP::DragoonAllIn, PvP::isDragoonAllIn},
        {PvP::EarlyForge, false, PvP::ProxyRush, PvP::isProxyRush},
        {PvP::EarlyForge, true, PvP::FastExpansion, PvP::isFastExpansion},
        {PvP::EarlyForge, true, PvP::EarlyRobo, PvP::isEarlyRobo},
        {PvP::EarlyForge, true, PvP::Turtle, PvP::isTurtle},
        {PvP::EarlyForge, true, PvP::MidGame, PvP::isMidGame},

        {PvP::TwoGate, false, PvP::WorkerRush, PvP::isEnemyWorkerRush},
        {PvP::TwoGate, false, PvP::ZealotRush, PvP::isZealotRush},
        {PvP::TwoGate, false, PvP::DarkTemplarRush, PvP::isDarkTemplarSuspected},
        {PvP::TwoGate, false, PvP::DarkTemplarRush, PvP::isDarkTemplarRush},
        {PvP::TwoGate, false, PvP::ZealotAllIn, PvP::isZealotAllIn},
        {PvP::TwoGate, false, PvP::DragoonAllIn, PvP::isDragoonAllIn},
        {PvP::TwoGate, true, PvP::EarlyRobo, PvP::isEarlyRobo},
        {PvP::TwoGate, true, PvP::Turtle, PvP::isTurtle},
        {PvP::TwoGate, true, PvP::MidGame, PvP::isMidGame},

        {PvP::NoZealotCore, false, PvP::DarkTemplarRush, PvP::isDarkTemplarSuspected},
        {PvP::NoZealotCore, false, PvP::DarkTemplarRush, PvP::isDarkTemplarRush},
        {PvP::NoZealotCore, false, PvP::ZealotAllIn, PvP::isZealotAllIn},
        {PvP::NoZealotCore, false, PvP::DragoonAllIn, PvP::isDragoonAllIn},
        {PvP::NoZealotCore, true, PvP::EarlyRobo, PvP::isEarlyRobo},
        {PvP::NoZealotCore, true, PvP::Turtle, PvP::isTurtle},
        {PvP::NoZealotCore, true, PvP::MidGame, PvP::isMidGame},

        {PvP::OneZealotCore, false, PvP::DarkTemplarRush, PvP::isDarkTemplarSuspected},
        {PvP::OneZealotCore, false, PvP::DarkTemplarRush, PvP::isDarkTemplarRush},
        {PvP::OneZealotCore, false, PvP::ZealotAllIn, PvP::isZealotAllIn},
        {PvP::OneZealotCore, false, PvP::DragoonAllIn, PvP::isDragoonAllIn},
        {PvP::OneZealotCore, true, PvP::EarlyRobo, PvP::isEarlyRobo},
        {PvP::OneZealotCore, true, PvP::Turtle, PvP::isTurtle},
        {PvP::OneZealotCore, true, PvP::MidGame, PvP::isMidGame},
        {PvP::OneZealotCore, true, PvP::NoZealotCore, PvP::isNoZealotCoreOnSighting},

        {PvP::FastExpansion, false, PvP::DarkTemplarRush, PvP::isDarkTemplarRush},
        {PvP::FastExpansion, false, PvP::ZealotAllIn, PvP::isZealotAllIn},
        {PvP::FastExpansion, false, PvP::DragoonAllIn, PvP::isDragoonAllIn},
        {PvP::FastExpansion, true, PvP::EarlyRobo, PvP::isEarlyRobo},
        {PvP::FastExpansion, true, PvP::Turtle, PvP::isTurtle},
        {PvP::FastExpansion, true, PvP::MidGame, PvP::isMidGame},

        {PvP::BlockScouting, false, PvP::WorkerRush, PvP::isEnemyWorkerRush},
        {PvP::BlockScouting, false, PvP::ProxyRush, PvP::isProxyRush},
        {PvP::BlockScouting, false, PvP::ZealotRush, PvP::isZealotRush},
        {PvP::BlockScouting, false, PvP::DarkTemplarRush, PvP::isDarkTemplarRush},
        {PvP::BlockScouting, false, PvP::ZealotAllIn, PvP::isZealotAllIn},
        {PvP::BlockScouting, false, PvP::DragoonAllIn, PvP::isDragoonAllIn},
        {PvP::BlockScouting, true, PvP::MidGame, PvP::isMidGame},

        {PvP::ZealotAllIn, false, PvP::DarkTemplarRush, PvP::isDarkTemplarRush},
        {PvP::ZealotAllIn, true, PvP::TwoGate, notZealotAllIn},
        {PvP::ZealotAllIn, true, PvP::MidGame, PvP::isMidGame},

        {PvP::DragoonAllIn, false, PvP::DarkTemplarRush, PvP::isDarkTemplarRush},
        {PvP::DragoonAllIn, true, PvP::EarlyRobo, roboAfterDragoonAllIn},
        {PvP::DragoonAllIn, true, PvP::MidGame, PvP::isMidGame},

        {PvP::Turtle, false, PvP::ZealotAllIn, PvP::isZealotAllIn},
        {PvP::Turtle, false, PvP::DragoonAllIn, PvP::isDragoonAllIn},
        {PvP::Turtle, false, PvP::ProxyRush, PvP::isProxyRush},
        {PvP::Turtle, false, PvP::DarkTemplarRush, PvP::isDarkTemplarRush},
        {PvP::Turtle, true, PvP::EarlyRobo, PvP::isEarlyRobo},
        {PvP::Turtle, true, PvP::MidGame, PvP::isMidGame},

        {PvP::EarlyRobo, false, PvP::ZealotAllIn, PvP::isZealotAllIn},
        {PvP::EarlyRobo, false, PvP::DragoonAllIn, PvP::isDragoonAllIn},
        {PvP::EarlyRobo, false, PvP::DarkTemplarRush, PvP::isDarkTemplarRush},
        {PvP::EarlyRobo, true, PvP::MidGame, PvP::isMidGame},

        {PvP::DarkTemplarRush, true, PvP::OneZealotCore, notDarkTemplarRush},
        {PvP::DarkTemplarRush, true, PvP::MidGame, PvP::isMidGame},
        };
    }
}

const StrategyTransitions &PvP::transitions()
{
    // Building once is enough because the rows store the predicates themselves, not their results;
    // each check still sees the current frame.
    static const StrategyTransitions table = makeTable();
    return table;
}
