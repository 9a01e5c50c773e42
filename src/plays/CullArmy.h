#pragma once

#include "plays/PlayItem.h"

// Frees supply by having its own Dragoons destroy each other, as much as the engine asks.
class CullArmy : public PlayItem
{
public:
    explicit CullArmy(int supplyToCull) : PlayItem("CullArmy"), supplyToCull(supplyToCull) {}

    void update() override;
    void addUnit(const std::shared_ptr<MyUnitImpl> &unit) override;
    void removeUnit(const std::shared_ptr<MyUnitImpl> &unit) override;
    void disband(const UnitCallback &releaseCallback, const UnitCallback &moveCallback) override;

    int supplyToCull; // in the game's half-supply units; the engine changes it
    std::vector<std::shared_ptr<MyUnitImpl>> units;
};
