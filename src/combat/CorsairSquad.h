#pragma once

#include "combat/UnitSquad.h"

#include <memory>
#include <set>

class Base;
class UnitImpl;

// Our Corsairs. They fight only flyers and die quickly to anti-air, so the squad picks one job per
// frame for all its clusters (defend a base against flyers, hunt flyers, scout, or wait by the main
// army) and every Corsair steps around the enemy's anti-air on its way.
class CorsairSquad : public UnitSquad
{
public:
    CorsairSquad();
    virtual ~CorsairSquad() = default;

    // Replaces the whole squad frame: no per-cluster execute, no engaged enemies, no support units.
    void update() override;

    // Fights the enemies with one cluster, weighing the ground anti-air around it too.
    void clusterAttack(UnitCluster &cluster, const std::set<std::shared_ptr<UnitImpl>> &enemies);
    // Defends the base against the enemies with one cluster.
    void clusterMove(UnitCluster &cluster, Base *base, const std::set<std::shared_ptr<UnitImpl>> &enemies);

private:
    void attackOrders(UnitCluster &cluster, const UnitsAndTargets &unitsAndTargets);
    void fallBackOrders(UnitCluster &cluster);
    void fightOrFallBack(UnitCluster &cluster, const UnitsAndTargets &unitsAndTargets,
                         std::set<std::shared_ptr<UnitImpl>> &simEnemies);
    // Moves the target by 32 pixels or more only, and then refreshes the clusters at once.
    void setTarget(BWAPI::Position position);
};
