#pragma once

#include "plays/PlayItem.h"

#include <memory>

class AttackBaseSquad;
class Base;

// Two plays attack an enemy expansion apart from the main army, each with its own squad on the base,
// and complete once the enemy no longer owns it. Both hold their army back while they lack the
// detection the enemy there calls for.

// A Dragoon force sized against the defenders of a ground-reachable enemy base.
class AttackExpansion : public PlayItem
{
public:
    AttackExpansion(Base *base, int value);
    ~AttackExpansion() override = default;

    std::shared_ptr<UnitSquad> getSquad() const override;
    void update() override;
    // Open Observer requirements become orders; the engine produces the army.
    void addPrioritizedProductionGoals(PrioritizedProductionGoals &goals) override;

    Base *const base;
    // The enemy's strength at the base, which the engine refreshes every frame.
    int value;
    std::shared_ptr<AttackBaseSquad> squad;
};

// Carriers gathered for an enemy base on an island.
class AttackIslandExpansion : public PlayItem
{
public:
    explicit AttackIslandExpansion(Base *base);
    ~AttackIslandExpansion() override = default;

    std::shared_ptr<UnitSquad> getSquad() const override;
    void update() override;
    void addPrioritizedProductionGoals(PrioritizedProductionGoals &goals) override;

    Base *const base;
    std::shared_ptr<AttackBaseSquad> squad;
};
