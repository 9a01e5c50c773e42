#pragma once

#include "combat/UnitSquad.h"

#include <string>

class Base;

// The squad that attacks one base: each cluster gathers the enemies near it, simulates the fight
// and attacks, catches up with the leading cluster or regroups.
class AttackBaseSquad : public UnitSquad
{
public:
    AttackBaseSquad(Base *base, const std::string &prefix);
    virtual ~AttackBaseSquad() = default;

    void execute(UnitCluster &cluster) override;

    Base *targetBase;
    // Every cluster attacks whatever the decision says; the decision is still recorded.
    bool alwaysAttack = false;
};
