/*
 * Builds the table by which the recognized Terran strategy moves from one state to the next. Each
 * entry names the state it leaves, the state it enters and the predicate that allows the move. The
 * predicates read the live game each time, so the table itself is built once and never changes.
 * Small local predicates cover the scout's status and the fixed frames; the larger ones belong to
 * PvT.
 */
#include "strategy/PvT.h"

#include "plays/Director.h"
#include "shell/FrameCounter.h"
#include "strategy/EnemySightings.h"
#include "units/Units.h"

#include <BWAPI/UnitType.h>

namespace
{
    namespace UT = BWAPI::UnitTypes;
    using Status = Director::WorkerScoutStatus;

    bool scoutingBlocked() { return Director::workerScoutStatus == Status::ScoutingBlocked; }
    // Only the Unknown state leads to TwoFactory, so a second Factory seen after Normal has been
    // entered does not bring it about.
    bool twoFactories() { return EnemySightings::count(UT::Terran_Factory) >= 2; }
    // Nothing told us anything by then, or the scout saw the main: an ordinary opening.
    bool normalOpening()
    {
        // This is the last entry for Unknown and catches what no earlier one matched. Past the
        // frame limit it holds whatever the scout's status, so Unknown cannot last for good.
        const Status s = Director::workerScoutStatus;
        return currentFrame > PvT::recognizerThresholds().normalOpeningBy || s == Status::EnemyBaseScouted ||
               s == Status::MonitoringEnemyChoke || s == Status::ScoutingCompleted;
    }
    bool notEnemyWorkerRush() { return !PvT::isEnemyWorkerRush(); }
    // From frame 6000 on, missing evidence alone no longer clears a proxy; one of the next two
    // predicates has to hold.
    bool proxyEvidenceGoneEarly() { return currentFrame < 6000 && !PvT::isProxyRush(); }
    // Gas at home, or a scout that can learn no more, by the time the proxy would have struck.
    bool proxyRuledOut()
    {
        // A known Refinery clears the proxy at any frame, while the scout's status counts only
        // from frame 6000.
        if (Units::enemyUnitCountOfType(UT::Terran_Refinery) > 0) return true;
        const Status s = Director::workerScoutStatus;
        return currentFrame >= 6000 && (s == Status::ScoutingBlocked || s == Status::ScoutingFailed || s == Status::ScoutingCompleted);
    }
    // Our Dragoons outnumber what the proxy has made.
    bool proxyOutnumbered()
    {
        // The comparison is strict and takes finished Dragoons only: 5 known Marines need 6
        // Dragoons, and 0 against 0 does not clear the proxy.
        return currentFrame >= 6000 && Units::enemyUnitCountOfType(UT::Terran_Marine) < Units::countCompleted(UT::Protoss_Dragoon);
    }
    bool fromFrame6000() { return currentFrame >= 6000; }
    bool blockScoutReleased() { return currentFrame > PvT::recognizerThresholds().blockScoutReleaseBy; }
    bool notMechHeavy() { return !PvT::isMechHeavy(); }

    // The entries every opening state shares, in order: worker rush, proxy, Marine rush, mid game.
    void appendOpeningExits(StrategyTransitions &table, int from)
    {
        // Proxy is tried before Marine rush here, but after it in the Unknown state. If both hold,
        // Unknown moves to MarineRush and an opening state to ProxyRush.
        table.push_back({from, false, PvT::WorkerRush, PvT::isEnemyWorkerRush});
        table.push_back({from, false, PvT::ProxyRush, PvT::isProxyRush});
        table.push_back({from, false, PvT::MarineRush, PvT::isMarineRush});
        table.push_back({from, true, PvT::MidGameMech, PvT::isMidGameMech});
    }

    // In order: within one state, the first entry whose predicate holds is taken.
    StrategyTransitions makeTable()
    {
        // WorkerRush and ProxyRush fall back to Unknown, so the opening is then recognized afresh,
        // while MarineRush passes to Normal. Moving a row within one state changes which strategy
        // wins when two predicates hold.
        StrategyTransitions table = {
            {PvT::Unknown, false, PvT::WorkerRush, PvT::isEnemyWorkerRush},
            {PvT::Unknown, false, PvT::MarineRush, PvT::isMarineRush},
            {PvT::Unknown, false, PvT::ProxyRush, PvT::isProxyRush},
            {PvT::Unknown, false, PvT::WallIn, PvT::isWallIn},
            {PvT::Unknown, false, PvT::FastExpansion, PvT::isFastExpansion},
            {PvT::Unknown, true, PvT::BlockScouting, scoutingBlocked},
            {PvT::Unknown, true, PvT::TwoFactory, twoFactories},
            {PvT::Unknown, true, PvT::Normal, normalOpening},

            {PvT::WorkerRush, true, PvT::Unknown, notEnemyWorkerRush},

            {PvT::ProxyRush, false, PvT::WorkerRush, PvT::isEnemyWorkerRush},
            {PvT::ProxyRush, true, PvT::Unknown, proxyEvidenceGoneEarly},
            {PvT::ProxyRush, true, PvT::Unknown, proxyRuledOut},
            {PvT::ProxyRush, true, PvT::Unknown, proxyOutnumbered},

            {PvT::MarineRush, false, PvT::WorkerRush, PvT::isEnemyWorkerRush},
            {PvT::MarineRush, true, PvT::Normal, fromFrame6000},

            {PvT::WallIn, false, PvT::WorkerRush, PvT::isEnemyWorkerRush},
            {PvT::WallIn, false, PvT::MarineRush, PvT::isMarineRush},
            {PvT::WallIn, false, PvT::FastExpansion, PvT::isFastExpansion},
            {PvT::WallIn, true, PvT::MidGameMech, PvT::isMidGameMech},

            {PvT::BlockScouting, false, PvT::WorkerRush, PvT::isEnemyWorkerRush},
            {PvT::BlockScouting, false, PvT::ProxyRush, PvT::isProxyRush},
            {PvT::BlockScouting, false, PvT::MarineRush, PvT::isMarineRush},
            {PvT::BlockScouting, false, PvT::FastExpansion, PvT::isFastExpansion},
            {PvT::BlockScouting, true, PvT::Normal, blockScoutReleased},
            {PvT::BlockScouting, true, PvT::MidGameMech, PvT::isMidGameMech},
        };
        // Appending is harmless to the order above, since these three states have no earlier
        // entries of their own.
        for (int from : {PvT::TwoFactory, PvT::FastExpansion, PvT::Normal}) appendOpeningExits(table, from);
        // The two mid-game states lead only to each other. Their predicates are exact opposites,
        // so at any moment only one of them wants to move, and no opening strategy can return.
        table.push_back({PvT::MidGameMech, true, PvT::MidGameBio, notMechHeavy});
        table.push_back({PvT::MidGameBio, true, PvT::MidGameMech, PvT::isMechHeavy});
        return table;
    }
}

const StrategyTransitions &PvT::transitions()
{
    // Built at the first call and then shared by reference.
    static const StrategyTransitions table = makeTable();
    return table;
}
