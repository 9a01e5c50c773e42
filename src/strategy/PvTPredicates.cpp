/*
 * Judges what a Terran opponent is doing, one yes-or-no question per predicate. The answers come
 * from recorded sightings, the enemy units now known, the worker scout's status and the map's
 * bases, compared with the limits in the thresholds record. The predicates keep nothing between
 * calls here, so each answer may change from one frame to the next. The transition table decides
 * when each is asked, and several can hold at once; the table's order then picks the winner.
 */
#include "strategy/PvT.h"

#include "map/Base.h"
#include "map/Choke.h"
#include "map/Map.h"
#include "map/NavGrid.h"
#include "map/PathFinding.h"
#include "map/PlayerBases.h"
#include "plays/Director.h"
#include "shell/FrameCounter.h"
#include "strategy/EnemySightings.h"
#include "units/UnitImpl.h"
#include "units/Units.h"

#include <BWAPI/Game.h>

namespace
{
    namespace UT = BWAPI::UnitTypes;
    using Status = Director::WorkerScoutStatus;
    using namespace EnemySightings;

    const PvT::RecognizerThresholds &thresholds() { return PvT::recognizerThresholds(); }

    // Null when no game is attached, and also when the game names no enemy, so callers that
    // compare owners must allow for it.
    BWAPI::Player enemyPlayer() { return BWAPI::BroodwarPtr ? BWAPI::BroodwarPtr->enemy() : nullptr; }

    int known(BWAPI::UnitType type) { return Units::enemyUnitCountOfType(type); }
    int knownTanks() { return known(UT::Terran_Siege_Tank_Tank_Mode) + known(UT::Terran_Siege_Tank_Siege_Mode); }

    // Walking distance for a Probe. The result can be -1, which callers must test before comparing
    // it with a limit.
    int probeDistance(BWAPI::Position from, const Base *to)
    {
        return PathFinding::getGroundDistance(from.x, from.y, to->centre.x, to->centre.y, UT::Protoss_Probe);
    }

    // Buildings that say where the enemy's production stands: not gas, not a depot.
    bool isProductionSign(BWAPI::UnitType type) { return type.isBuilding() && !type.isRefinery() && !type.isResourceDepot(); }

    // A building away from both the enemy's main and its natural; an unknown main or natural cannot
    // vouch for it.
    bool standsAwayFromHome(const UnitImpl &building, const PlayerBases &enemy)
    {
        if (!enemy.main) return true;
        const int toMain = probeDistance(building.position, enemy.main);
        // Without the test for -1, a building with no route to the main would pass as nearer than
        // any limit and count as home. With a limit of 1000, say, 800 is home, while 1200 and -1
        // both go on to the natural.
        if (toMain != -1 && toMain < thresholds().proxyMainDist) return false;
        if (!enemy.natural) return true;
        const int toNatural = probeDistance(building.position, enemy.natural);
        return toNatural == -1 || toNatural >= thresholds().proxyNaturalDist;
    }

    bool scoutSawEnemyMain(Status status)
    {
        return status == Status::EnemyBaseScouted || status == Status::MonitoringEnemyChoke || status == Status::ScoutingCompleted;
    }
}

bool PvT::isEnemyWorkerRush()
{
    return EnemyStrategyRecognizer::isEnemyWorkerRush(thresholds().workerRushWindow, thresholds().workerRushMinWorkers);
}

// The enemy begins with one Command Center, so the second one is the expansion.
bool PvT::isFastExpansion() { return startedBefore(UT::Terran_Command_Center, 2, thresholds().fastExpansionCCBy); }

bool PvT::isMarineRush()
{
    const auto &t = thresholds();
    // Any one of the three timings is enough, and they are tested before gas: an early Refinery
    // does not excuse Marines that came too soon.
    if (currentFrame < t.workerRushWindow)
    {
        if (startedBefore(UT::Terran_Marine, 2, t.marineFirstBy)) return true;
        if (startedBefore(UT::Terran_Barracks, 2, t.barracksSecondBy)) return true;
        if (startedBefore(UT::Terran_Marine, t.marineAllInEarlyCount, t.marineAllInEarlyBy)) return true;
        // Gas or a Factory means tech; two Barracks without either mean Marines.
        if (sighted(UT::Terran_Refinery) || sighted(UT::Terran_Factory)) return false;
        return count(UT::Terran_Barracks) >= 2;
    }
    const bool mid = currentFrame < t.marineAllInMidWindow;
    const int marines = mid ? t.marineAllInMidCount : t.marineAllInLateCount;
    const int by = mid ? t.marineAllInMidBy : t.marineAllInLateBy;
    // Later on both tests must hold: enough Marines started by the deadline, and more than the
    // live limit still known. Mid and late stages share that live limit.
    if (!startedBefore(UT::Terran_Marine, marines, by)) return false;
    return known(UT::Terran_Marine) > t.marineAllInMidLiveMarines;
}

bool PvT::isProxyRush()
{
    const auto &t = thresholds();
    if (currentFrame >= t.proxyWindow) return false;
    // Known gas rules out a proxy before any building is measured.
    if (known(UT::Terran_Refinery) > 0) return false;

    const PlayerBases &enemyBases = Map::getPlayerBases(enemyPlayer());
    for (const auto &unit : Units::enemyUnits)
        if (isProductionSign(unit->type) && standsAwayFromHome(*unit, enemyBases)) return true;

    // What the scout did not find in the enemy's main is somewhere else.
    if (!scoutSawEnemyMain(Director::workerScoutStatus)) return false;
    // Until this frame an empty main proves nothing. After it, a scouted main with neither
    // Barracks nor Refinery sighted means production elsewhere, unless a second Command Center
    // explains where the money went.
    if (currentFrame > t.proxyFirstProdBy)
    {
        if (sighted(UT::Terran_Barracks) || sighted(UT::Terran_Refinery)) return false;
        return count(UT::Terran_Command_Center) < 2;
    }
    return false;
}

bool PvT::isWallIn()
{
    if (Director::workerScoutStatus != Status::ScoutingBlocked) return false;
    if (currentFrame > thresholds().wallInWindow) return false;
    const Base *enemyMain = Map::getPlayerBases(enemyPlayer()).main;
    const Choke *ourChoke = BWAPI::BroodwarPtr ? Map::getPlayerBases(BWAPI::BroodwarPtr->self()).mainChoke : nullptr;
    if (!enemyMain || !ourChoke) return false;
    NavGrid *grid = PathFinding::getNavGrid(enemyMain->centre.x, enemyMain->centre.y);
    if (!grid) return false;
    // Dividing by 32 turns pixels into tiles: x = 1000 falls in column 31. A missing node is no
    // proof of a wall and gives false.
    const NavGrid::GridNode *node = grid->nodeAt(ourChoke->centre.x / 32, ourChoke->centre.y / 32);
    // No ground route from our choke into their main: the way in is closed.
    return node && !node->next;
}

bool PvT::isMidGameMech()
{
    const auto &t = thresholds();
    if (currentFrame < t.midGameFrom) return false;
    if (count(UT::Terran_Command_Center) >= 2) return true;
    const Base *enemyNatural = Map::getPlayerBases(enemyPlayer()).natural;
    // The owner is tested first because an unowned natural and a missing enemy player are both
    // null and would compare equal.
    if (enemyNatural && enemyNatural->owner && enemyNatural->owner == enemyPlayer()) return true;
    if (!sighted(UT::Terran_Siege_Tank_Siege_Mode)) return false;
    const int limit = currentFrame > t.midGameTankLateFrom ? t.midGameTankLateCount : t.midGameTankEarlyCount;
    return knownTanks() > limit;
}

bool PvT::isMechHeavy()
{
    // Below the bio limit the answer is yes whatever the mech count. Above it the halving rounds
    // down: 21 bio units need 10 mech units, not 11.
    const int bio = known(UT::Terran_Marine) + known(UT::Terran_Medic) + known(UT::Terran_Firebat);
    const int mech = known(UT::Terran_Vulture) + known(UT::Terran_Goliath) + knownTanks();
    return bio < thresholds().bioLowThreshold || mech >= bio / 2;
}
