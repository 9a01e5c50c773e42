/*
 * Tells which Protoss opening the enemy is playing from what has been sighted and when it was
 * started. The tests are separate yes-or-no answers and several can hold at once, so which one
 * wins is up to the caller. Many compare start frames with limits from one shared set of
 * thresholds. Some also ask the opponent economic model, whose view counts only while it is
 * active.
 */
#include "strategy/PvP.h"

#include "shell/FrameCounter.h"
#include "strategy/EnemySightings.h"
#include "strategy/OpponentEconomicModelState.h"

#include <algorithm>

namespace
{
    namespace UT = BWAPI::UnitTypes;
    using namespace EnemySightings;

    const PvP::RecognizerThresholds &thresholds() { return PvP::recognizerThresholds(); }

    // No unit of `later` sighted, or the first one started no earlier than the k-th sighted `type`.
    bool noneOrNotBefore(BWAPI::UnitType later, BWAPI::UnitType type, int k)
    {
        // Equal frames pass. With k at 3 and the third Gateway started at 4000, a Robotics
        // Facility from 4200 passes and one from 3800 fails. The caller must make sure that k
        // units are sighted.
        return !sighted(later) || startOf(later, 1) >= startOf(type, k);
    }

    // Neither an `early` sighted, nor its first started after the second sighted Gateway.
    bool secondGatewayNoLaterThan(BWAPI::UnitType early)
    {
        // isTwoGate checks the Gateway count first, so that there is a second start to compare.
        return !sighted(early) || startOf(UT::Protoss_Gateway, 2) <= startOf(early, 1);
    }

    // The first sighted `type` started no later than the second sighted Gateway (or there is no
    // second Gateway).
    bool sightedBeforeSecondGateway(BWAPI::UnitType type)
    {
        // On equal start frames this holds and so does secondGatewayNoLaterThan, so isTwoGate and
        // isCoreBeforeSecondGateway can both be true.
        return sighted(type) && (count(UT::Protoss_Gateway) < 2 || startOf(type, 1) <= startOf(UT::Protoss_Gateway, 2));
    }

    // The upper end of the model's range: 0 means that it leaves no room for a single Zealot.
    int modelMaxZealots() { return OpponentEconomicModel::unitCountRange(UT::Protoss_Zealot).second; }

    // Units of the type in the economic model's list, seen or inferred, alive or not.
    int modelUnitsOfType(BWAPI::UnitType type)
    {
        const auto &model = OpponentEconomicModel::model;
        const auto ofType = [&](const EcoUnitPtr &unit) { return unit->type == type; };
        // Adds the two lists without matching them, so it relies on a unit standing in only one of
        // them.
        return int(std::count_if(model.observed.begin(), model.observed.end(), ofType) +
                   std::count_if(model.inferred.begin(), model.inferred.end(), ofType));
    }

    const BWAPI::UnitType midGameTypes[] = {
        UT::Protoss_Templar_Archives, UT::Protoss_Dark_Templar,       UT::Protoss_High_Templar, UT::Protoss_Dark_Archon,
        UT::Protoss_Archon,           UT::Protoss_Robotics_Facility,  UT::Protoss_Robotics_Support_Bay,
        UT::Protoss_Observatory,      UT::Protoss_Shuttle,            UT::Protoss_Reaver,       UT::Protoss_Observer,
        UT::Protoss_Stargate,         UT::Protoss_Fleet_Beacon,       UT::Protoss_Arbiter_Tribunal,
        UT::Protoss_Scout,            UT::Protoss_Corsair,            UT::Protoss_Carrier,      UT::Protoss_Arbiter};
}

bool PvP::isEnemyWorkerRush()
{
    return EnemyStrategyRecognizer::isEnemyWorkerRush(thresholds().workerRushWindow, thresholds().workerRushMinWorkers);
}

bool PvP::isZealotRush()
{
    // Shares the window of the worker rush test, so changing that threshold moves both. Inside it,
    // any one of the early starts is enough.
    const auto &t = thresholds();
    return currentFrame < t.workerRushWindow &&
           (startedBefore(UT::Protoss_Zealot, 1, t.zealotFirstBy) || startedBefore(UT::Protoss_Zealot, 2, t.zealotSecondBy) ||
            startedBefore(UT::Protoss_Gateway, 2, t.gatewaySecondBy));
}

// The second Nexus, because the first is the one a player starts with.
bool PvP::isFastExpansion() { return startedBefore(UT::Protoss_Nexus, 2, thresholds().fastExpansionNexusBy); }

bool PvP::isEarlyRobo() { return startedBefore(UT::Protoss_Robotics_Facility, 1, thresholds().earlyRoboBy); }

bool PvP::isZealotAllIn()
{
    const auto &t = thresholds();
    // The limits depend on the stretch of the game. Only in the earliest can two Gateways without
    // gas decide; later, enough Zealots must have started in time and enough must still be known.
    if (currentFrame < t.zealotAllInEarlyWindow)
    {
        if (startedBefore(UT::Protoss_Zealot, t.zealotAllInEarlyZealotCount, t.zealotAllInEarlyZealotsBy)) return true;
        // Two Gateways and no sign of gas: nothing but Zealots can come.
        return !sighted(UT::Protoss_Assimilator) && !sighted(UT::Protoss_Cybernetics_Core) && count(UT::Protoss_Gateway) >= 2;
    }
    const bool mid = currentFrame < t.zealotAllInMidWindow;
    const int zealots = mid ? t.zealotAllInMidZealotCount : t.zealotAllInLateZealotCount;
    const int by = mid ? t.zealotAllInMidZealotsBy : t.zealotAllInLateZealotsBy;
    if (!startedBefore(UT::Protoss_Zealot, zealots, by)) return false;
    // One limit on current Zealots serves both the middle and the late stretch, so an attack
    // already beaten down no longer counts.
    return Units::enemyUnitCountOfType(UT::Protoss_Zealot) > t.zealotAllInMidLiveZealots;
}

bool PvP::isDragoonAllIn()
{
    const int gates = thresholds().dragoonAllInGateCount;
    // gates is both the required count and k, so the Gateway whose start is compared is sure to
    // have been sighted.
    if (currentFrame < thresholds().dragoonAllInWindow && count(UT::Protoss_Gateway) >= gates &&
        noneOrNotBefore(UT::Protoss_Robotics_Facility, UT::Protoss_Gateway, gates) &&
        noneOrNotBefore(UT::Protoss_Templar_Archives, UT::Protoss_Gateway, gates))
        return true;

    // The model's view: Gateways it sees or must assume, one base, no tech.
    if (!OpponentEconomicModel::isActive()) return false;
    // A second Nexus whose start lies at or after the current frame still leaves the enemy on one
    // base.
    const bool oneBase = count(UT::Protoss_Nexus) < 2 || startOf(UT::Protoss_Nexus, 2) >= currentFrame;
    return oneBase && modelUnitsOfType(UT::Protoss_Gateway) >= gates && !OpponentEconomicModel::hasUnitType(UT::Protoss_Robotics_Facility) &&
           !OpponentEconomicModel::hasUnitType(UT::Protoss_Templar_Archives);
}

bool PvP::isTurtle()
{
    const auto &t = thresholds();
    return startedBefore(UT::Protoss_Photon_Cannon, 2, t.turtleCannon2By) || startedBefore(UT::Protoss_Photon_Cannon, 3, t.turtleCannon3By) ||
           startedBefore(UT::Protoss_Photon_Cannon, 4, t.turtleCannon4By) || startedBefore(UT::Protoss_Photon_Cannon, 5, t.turtleCannon5By);
}

bool PvP::isMidGame()
{
    if (currentFrame < thresholds().midGameFrom) return false;
    if (count(UT::Protoss_Nexus) >= 2) return true;
    return std::any_of(std::begin(midGameTypes), std::end(midGameTypes), [](BWAPI::UnitType type) { return sighted(type); });
}

bool PvP::isDarkTemplarRush()
{
    // The Archives alone are enough, so the answer can come before a Dark Templar is seen.
    return startedBefore(UT::Protoss_Templar_Archives, 1, thresholds().dtRushArchivesBy) ||
           startedBefore(UT::Protoss_Dark_Templar, 1, thresholds().dtRushFirstDtBy);
}

bool PvP::isEarlyForge() { return sighted(UT::Protoss_Forge) || sighted(UT::Protoss_Photon_Cannon); }

bool PvP::isTwoGate()
{
    return count(UT::Protoss_Gateway) >= 2 && secondGatewayNoLaterThan(UT::Protoss_Cybernetics_Core) &&
           secondGatewayNoLaterThan(UT::Protoss_Assimilator);
}

bool PvP::isCoreBeforeSecondGateway() { return sightedBeforeSecondGateway(UT::Protoss_Cybernetics_Core); }

bool PvP::isGasBeforeSecondGateway() { return sightedBeforeSecondGateway(UT::Protoss_Assimilator); }

// Without an active model the answer is false: not having seen a Zealot does not prove that there
// is none.
bool PvP::isNoZealotCore() { return isCoreBeforeSecondGateway() && OpponentEconomicModel::isActive() && modelMaxZealots() == 0; }

bool PvP::isNoZealotCoreOnSighting()
{
    if (!wasOneZealotCoreAtScanStart) return false;
    // Limits the answer to the frame in which the Core or the Assimilator is first seen; on later
    // frames isNoZealotCore has to carry the verdict.
    if (!firstSeenAt(UT::Protoss_Cybernetics_Core, currentFrame) && !firstSeenAt(UT::Protoss_Assimilator, currentFrame)) return false;
    return OpponentEconomicModel::isActive() && modelMaxZealots() == 0;
}
