#include "combat/WorkerDefense.h"

#include "economy/Workers.h"
#include "map/Base.h"
#include "placement/BuildingPlacement.h"
#include "shell/FrameCounter.h"
#include "shell/Geo.h"
#include "units/MyWorkerImpl.h"
#include "units/Players.h"
#include "units/ResourceImpl.h"
#include "units/UpgradeTracker.h"
#include "units/Units.h"

#include <BWAPI/Game.h>
#include <BWAPI/Player.h>
#include <BWAPI/Unit.h>

#include <algorithm>
#include <climits>

using namespace BWAPI;

namespace
{
    // Below these hit points plus shields a pulled Probe steps back rather than fight.
    int healthThreshold()
    {
        const Player enemy = BroodwarPtr->enemy();
        const Race race = enemy ? enemy->getRace() : Races::Unknown;
        if (race == Races::Terran) return 12;
        if (race == Races::Protoss) return 16;
        return 10;
    }

    // The patch farthest from the worker among those at least as far from the enemy as from it.
    Unit escapePatch(const Base &base, const MyWorkerImpl &worker, const UnitImpl &enemy)
    {
        Unit chosen = nullptr;
        int chosenDistance = -1;
        for (const auto &patch : base.minerals)
        {
            const Unit field = patch->getBwapiUnit();
            if (!field) continue;
            const UnitType fieldType = UnitTypes::Resource_Mineral_Field;
            const int dW = Geo::edgeToEdgeDistance(worker.type, worker.position.x, worker.position.y, fieldType, patch->position.x,
                                                   patch->position.y);
            const int dE = Geo::edgeToEdgeDistance(enemy.type, enemy.estimatedPosition.x, enemy.estimatedPosition.y, fieldType,
                                                   patch->position.x, patch->position.y);
            if (dW >= 10 && dW >= chosenDistance && dE >= dW)
            {
                chosen = field;
                chosenDistance = dW;
            }
        }
        return chosen;
    }

    // Our army targets the enemy but cannot hit it yet.
    bool armyClosingIn(const UnitsAndTargets &unitsAndTargets, const std::shared_ptr<UnitImpl> &enemy)
    {
        bool targeted = false;
        for (const auto &[unit, target] : unitsAndTargets)
        {
            if (target != enemy) continue;
            targeted = true;
            if (unit->isInOurWeaponRange(enemy, Positions::Invalid, 16)) return false;
        }
        return targeted;
    }

    // An enemy worker hitting one of our buildings: Probes that wait for it to turn on them watch a
    // worker rush take the Nexus down. Only a worker whose attack is aimed at the building counts:
    // one hitting a Probe that stands beside a building is for the Probes in its reach, and pulling
    // the whole mineral line at it sends them across the base to be dropped again on its first step.
    bool isWorkerAttackingOurBuilding(const std::shared_ptr<UnitImpl> &enemy)
    {
        if (!enemy->type.isWorker() || enemy->lastAttackStartFrame == -1 || enemy->lastAttackStartFrame < currentFrame - 48) return false;
        if (!enemy->gameUnit || !enemy->gameUnit->exists()) return false;
        const auto target = Units::get(enemy->gameUnit->getOrderTarget());
        return target && target->owner == BroodwarPtr->self() && target->type.isBuilding() &&
               enemy->isInOurWeaponRange(target, Positions::Invalid, 16);
    }

    void attackTarget(MyWorkerImpl &worker, const UnitImpl &enemy)
    {
        if (enemy.gameUnit && enemy.gameUnit->exists()) worker.attackUnit(enemy.gameUnit, true);
    }
}

bool WorkerDefense::cannonReady() const
{
    const auto found = BuildingPlacement::staticDefenseLocations.find(base);
    if (found == BuildingPlacement::staticDefenseLocations.end()) return false;
    const BaseStaticDefenseLocations &r = found->second;
    // A base without a planned Pylon (no valid tile) has no cannon to wait for.
    if (!r.pylon.isValid() || r.cannons.empty()) return false;
    const auto cannon = Units::myBuildingAt(r.cannons.front().x, r.cannons.front().y);
    return cannon && cannon->exists() && cannon->completed && cannon->gameUnit->isPowered();
}

std::shared_ptr<UnitImpl> WorkerDefense::findTarget(const std::shared_ptr<MyWorkerImpl> &worker,
                                                    const std::set<std::shared_ptr<UnitImpl>> &enemies, bool cannon) const
{
    // A powered cannon lets the Probes wait until an enemy is really in reach.
    const int margin = cannon ? 0 : 48;
    std::shared_ptr<UnitImpl> best;
    int bestDistance = INT_MAX;
    for (const auto &enemy : enemies)
    {
        if (!worker->canAttack(enemy)) continue;
        if (!worker->isInEnemyWeaponRange(enemy, Positions::Invalid, margin) && !isWorkerAttackingOurBuilding(enemy)) continue;
        if (const int d = worker->getDistance(enemy); d < bestDistance)
        {
            best = enemy;
            bestDistance = d;
        }
    }
    return best;
}

std::vector<WorkerDefense::WorkerPair> WorkerDefense::selectWorkers(const std::set<std::shared_ptr<UnitImpl>> &enemies)
{
    const bool cannon = cannonReady();
    std::vector<WorkerPair> result;
    std::vector<std::shared_ptr<MyWorkerImpl>> kept;
    for (const auto &worker : workers)
    {
        if (!worker->gameUnit) continue;
        if (const auto target = findTarget(worker, enemies, cannon))
        {
            result.emplace_back(worker, target);
            kept.push_back(worker);
        }
        else
            Workers::releaseWorker(worker);
    }
    workers = std::move(kept);

    for (const auto &worker : Workers::baseWorkers(base))
    {
        const auto target = findTarget(worker, enemies, cannon);
        if (!target) continue;
        Workers::reserveWorker(worker);
        workers.push_back(worker);
        result.emplace_back(worker, target);
    }
    return result;
}

void WorkerDefense::issueOrders(const std::vector<WorkerPair> &pairs, const UnitsAndTargets &unitsAndTargets)
{
    // A defence made before our main was known has no base and so no workers to order.
    if (!base) return;
    const int threshold = healthThreshold();
    const int now = currentFrame;
    for (const auto &[worker, enemy] : pairs)
    {
        if (!worker->gameUnit) continue;
        const Unit patch = escapePatch(*base, *worker, *enemy);
        if (!patch)
        {
            attackTarget(*worker, *enemy);
            continue;
        }
        // -1 is "never attacked", which at frame 0 would pass the comparison.
        const bool justAttacked = worker->lastAttackStartFrame != -1 && worker->lastAttackStartFrame >= now - 1;
        const bool aboutToDie = worker->predictedHitPoints + worker->predictedShields <= threshold;
        const bool leaveToArmy = !worker->isInEnemyWeaponRange(enemy, Positions::Invalid, 0) && armyClosingIn(unitsAndTargets, enemy);
        const int range = Players::upgradeTracker(worker->owner)->weaponRange(worker->type.groundWeapon());
        const bool coolingDownClose = worker->cooldownUntil - now > BroodwarPtr->getRemainingLatencyFrames() + 6 &&
                                      worker->getDistance(enemy) < range - 2;
        if (justAttacked || aboutToDie || leaveToArmy || coolingDownClose) worker->gather(patch);
        else attackTarget(*worker, *enemy);
    }
}

void WorkerDefense::releaseWorkers()
{
    for (const auto &worker : workers)
        if (worker->gameUnit && worker->type.isWorker() && worker->completed && Workers::jobOf(worker) == WorkerJob::Reserved)
            Workers::releaseWorker(worker);
    workers.clear();
}
