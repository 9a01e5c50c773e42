#include "strategy/PvP.h"

#include "map/Map.h"
#include "map/PathFinding.h"
#include "plays/Director.h"
#include "shell/FrameCounter.h"
#include "strategy/EnemySightings.h"
#include "units/UnitImpl.h"

#include <BWAPI/Game.h>

namespace
{
    namespace UT = BWAPI::UnitTypes;
    using Status = Director::WorkerScoutStatus;
    using namespace EnemySightings;

    int probeDistance(BWAPI::Position from, const Base *to)
    {
        return PathFinding::getGroundDistance(from.x, from.y, to->centre.x, to->centre.y, UT::Protoss_Probe);
    }

    // Buildings that say where the enemy's production stands: not gas, not a depot.
    bool isProductionSign(BWAPI::UnitType type)
    {
        return type.isBuilding() && !type.isRefinery() && !type.isResourceDepot();
    }

    // A building away from both the enemy's main and its natural; an unknown main or natural cannot
    // vouch for it.
    bool standsAwayFromHome(const UnitImpl &building, const PlayerBases &enemy, const PvP::RecognizerThresholds &t)
    {
        if (!enemy.main) return true;
        const int toMain = probeDistance(building.position, enemy.main);
        if (toMain != -1 && toMain < t.proxyMainDist) return false;
        if (!enemy.natural) return true;
        const int toNatural = probeDistance(building.position, enemy.natural);
        return toNatural == -1 || toNatural >= t.proxyNaturalDist;
    }

    // The scout has looked into the enemy's main.
    bool scoutSawEnemyMain(Status status)
    {
        return status == Status::EnemyBaseScouted || status == Status::MonitoringEnemyChoke || status == Status::ScoutingCompleted;
    }
}

bool PvP::isProxyRush()
{
    const auto &t = recognizerThresholds();
    if (isFastExpansion() || currentFrame >= t.proxyWindow) return false;
    if (Units::enemyUnitCountOfType(UT::Protoss_Assimilator) > 0) return false;

    const BWAPI::Player enemy = BWAPI::BroodwarPtr ? BWAPI::BroodwarPtr->enemy() : nullptr;
    const PlayerBases &enemyBases = Map::getPlayerBases(enemy);
    for (const auto &unit : Units::enemyUnits)
        if (isProductionSign(unit->type) && standsAwayFromHome(*unit, enemyBases, t)) return true;

    // What the scout did not find in the enemy's main is somewhere else.
    const Status status = Director::workerScoutStatus;
    if (!scoutSawEnemyMain(status)) return false;
    if (currentFrame > t.proxyFirstPylonBy && !sighted(UT::Protoss_Pylon)) return true;
    if (currentFrame > t.proxyFirstProdBy && !sighted(UT::Protoss_Gateway) && !sighted(UT::Protoss_Forge)) return true;
    return currentFrame > t.proxySecondPylonBy && (status == Status::EnemyBaseScouted || status == Status::MonitoringEnemyChoke) &&
           !sighted(UT::Protoss_Forge) && count(UT::Protoss_Pylon) < 2;
}
