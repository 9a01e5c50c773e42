#pragma once

#include "units/MyUnitImpl.h"

// A Photon Cannon fires at what it is told and never counts as stuck.
class MyCannon : public MyUnitImpl
{
public:
    using MyUnitImpl::MyUnitImpl;
    void attack(const std::shared_ptr<UnitImpl> &target, const UnitsAndTargets &unitsAndTargets = {},
                bool checkThreat = false, int spacing = 0) override;
    bool isReady() const override;
    bool unstick() override { return false; }
};
