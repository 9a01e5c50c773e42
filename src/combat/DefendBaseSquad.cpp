/*
 * Keeps a squad's fight tied to one base: enemies without a game unit are dropped first, then the
 * inherited update runs and each executed cluster attacks the shared enemy set, or walks to the
 * base centre when it is empty. Probe orders come from one place per case, the vanguard cluster
 * or, without clusters, update itself.
 */
#include "combat/DefendBaseSquad.h"

#include "map/Base.h"

#include <string>

namespace
{
    std::string labelFor(const Base &base)
    {
        return "Defend base @ (" + std::to_string(base.depotTile.x) + "," + std::to_string(base.depotTile.y) + ")";
    }
}

DefendBaseSquad::DefendBaseSquad(Base *base)
    : UnitSquad(labelFor(*base)), base(base), workerDefense(std::make_unique<WorkerDefense>(base))
{
    targetPosition = base->centre;
}

void DefendBaseSquad::update()
{
    // Has to precede the inherited update, since targeting and Probe selection both read this set.
    std::erase_if(enemies, [](const auto &enemy) { return !enemy->gameUnit; });
    UnitSquad::update();
    if (clusters.empty()) workerDefense->issueOrders(workerDefense->selectWorkers(enemies), {});
}

void DefendBaseSquad::execute(UnitCluster &cluster)
{
    if (enemies.empty())
    {
        cluster.setActivity(UnitCluster::Activity::Moving);
        cluster.move(targetPosition.x, targetPosition.y);
        return;
    }
    recordEngagedEnemies(enemies);
    const UnitsAndTargets unitsAndTargets = cluster.selectTargets(enemies, false, targetPosition.x, targetPosition.y);
    cluster.setActivity(UnitCluster::Activity::Attacking);
    cluster.attack(unitsAndTargets, targetPosition.x, targetPosition.y);
    if (cluster.isVanguardCluster) workerDefense->issueOrders(workerDefense->selectWorkers(enemies), unitsAndTargets);
}

void DefendBaseSquad::disband() { workerDefense->releaseWorkers(); }
