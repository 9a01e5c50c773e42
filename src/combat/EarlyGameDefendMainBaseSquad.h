#pragma once

#include "combat/UnitSquad.h"
#include "combat/WorkerDefense.h"

#include <BWAPI/Position.h>

#include <memory>

class Choke;

// Holds our main base early in the game: clusters inside the main and outside it never mix, the
// enemies in the main's areas and at the main choke are fought when a simulation of their attack
// is favourable, and otherwise the army falls back to the mineral line and fights beside the
// Probes pulled against intruders.
class EarlyGameDefendMainBaseSquad : public UnitSquad
{
public:
    EarlyGameDefendMainBaseSquad();
    virtual ~EarlyGameDefendMainBaseSquad() = default;

    void update() override;
    void execute(UnitCluster &cluster) override;
    void disband() override;
    bool shouldAddToCluster(const std::shared_ptr<MyUnitImpl> &unit, const UnitCluster &cluster, int distance) override;
    bool shouldCombineClusters(const UnitCluster &a, const UnitCluster &b) override;
    bool shouldRemoveFromCluster(const std::shared_ptr<MyUnitImpl> &unit, const UnitCluster &cluster) override;

    // Takes our main choke as it is now, its end on our side and the squad's target.
    void setupChoke();

    Choke *mainChoke = nullptr;
    BWAPI::Position chokeEnd{0, 0};
    std::unique_ptr<WorkerDefense> workerDefense;

private:
    bool decideAttack(UnitCluster &cluster, const CombatSimResult &result) const;
    void attackFrom(UnitCluster &cluster, std::set<std::shared_ptr<UnitImpl>> &enemies, const UnitsAndTargets &unitsAndTargets,
                    bool inside);
    void fallBack(const UnitsAndTargets &unitsAndTargets, const std::vector<WorkerDefense::WorkerPair> &workerPairs);
};

// Within 320 pixels of our main choke's centre, or in one of our main's areas.
bool isInMain(int x, int y);
