#pragma once

#include "units/MyUnitImpl.h"

// A Corsair fires while moving, chasing or kiting its target, and flies away from Scourge.
class MyCorsair : public MyUnitImpl
{
public:
    using MyUnitImpl::MyUnitImpl;
    void attack(const std::shared_ptr<UnitImpl> &target, const UnitsAndTargets &unitsAndTargets = {},
                bool checkThreat = false, int spacing = 0) override;
    bool isReady() const override;

private:
    // Whether, k frames ahead, the target is within our weapon range and ahead of our heading.
    bool inAttackPosition(const std::shared_ptr<UnitImpl> &target, int k);
    bool scourgeThreat(const std::shared_ptr<UnitImpl> &target, const UnitsAndTargets &unitsAndTargets);
};
