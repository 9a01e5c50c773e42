#pragma once

#include "combat/UnitSquad.h"
#include "combat/WorkerDefense.h"

#include <memory>
#include <set>

class Base;

// Defends one of our bases against the enemies its play puts in every frame: the clusters attack
// them, and the leading cluster (or, without any army, the squad itself) pulls the base's Probes.
class DefendBaseSquad : public UnitSquad
{
public:
    explicit DefendBaseSquad(Base *base);
    virtual ~DefendBaseSquad() = default;

    void update() override;
    void execute(UnitCluster &cluster) override;
    void disband() override;

    Base *base;
    std::set<std::shared_ptr<UnitImpl>> enemies;
    std::unique_ptr<WorkerDefense> workerDefense;
};
