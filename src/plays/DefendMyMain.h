#pragma once

#include "plays/MainArmyPlay.h"

#include <BWAPI/UnitType.h>

class EarlyGameDefendMainBaseSquad;
class MyWorkerImpl;

// The defensive main army play of the early game: its squad holds the army at home. The play
// watches the enemies inside our main, orders emergency Zealots or Dragoons while the squad is
// outnumbered, and kills an enemy refinery on our main's geyser with one squad unit and a few
// pulled workers.
class DefendMyMain : public MainArmyPlay
{
public:
    DefendMyMain();

    std::shared_ptr<UnitSquad> getSquad() const override;
    void update() override;
    void addPrioritizedProductionGoals(PrioritizedProductionGoals &goals) override;
    void removeUnit(const std::shared_ptr<MyUnitImpl> &unit) override;
    void disband(const UnitCallback &releaseCallback, const UnitCallback &moveCallback) override;
    bool isDefensive() const override { return true; }

    BWAPI::UnitType emergencyUnitType = BWAPI::UnitTypes::None;
    std::shared_ptr<EarlyGameDefendMainBaseSquad> squad;
    int lastThreatFrame = 0;
    std::shared_ptr<MyUnitImpl> refineryAttacker;
    std::vector<std::shared_ptr<MyWorkerImpl>> refineryWorkers; // lent by the economy

private:
    void fightRefinery(const std::shared_ptr<UnitImpl> &refinery);
    void stopFightingRefinery();
};
