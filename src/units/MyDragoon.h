#pragma once

#include "units/MyUnitImpl.h"

// A Dragoon is stopped after each shot, which ends its attack animation early, and keeps its
// distance from the target between shots.
class MyDragoon : public MyUnitImpl
{
public:
    using MyUnitImpl::MyUnitImpl;
    ~MyDragoon() override = default;
    void update(BWAPI::Unit unit) override;
    void attack(const std::shared_ptr<UnitImpl> &target, const UnitsAndTargets &unitsAndTargets = {},
                bool checkThreat = false, int spacing = 0) override;
    bool isReady() const override;
    bool unstick() override;

    int attackStartFrame = 0;    // the weapon last went on cooldown
    int nextAttackFrame = 0;     // the current attack command can next fire; 0 with no attack in progress
    int stuckCheckFrame = 0;     // attack start + 6 while the Dragoon may hang in its attack; 0 otherwise
    int stopSuppressedUntil = 0; // no further post-shot Stop before this frame
};
