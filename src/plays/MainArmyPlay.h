#pragma once

#include "plays/PlayItem.h"

class AttackBaseSquad;
class MopUpSquad;
class Base;

// A play that can own the main army: units no other requirement wants end up in it. Exactly one holds
// the role at a time; the engine replaces one by another through a transition.
class MainArmyPlay : public PlayItem
{
public:
    using PlayItem::PlayItem;

    bool isMainArmyPlay() const override { return true; }
    // Asks for Observers while the squad fights enemies that can turn invisible.
    void update() override;
    // Every requirement still open after the assignment becomes an order for the missing units.
    void addPrioritizedProductionGoals(PrioritizedProductionGoals &goals) override;
    virtual bool isDefensive() const = 0;
};

// The main army attacking one enemy base.
class AttackEnemyBase : public MainArmyPlay
{
public:
    explicit AttackEnemyBase(Base *base);

    std::shared_ptr<UnitSquad> getSquad() const override;
    bool isDefensive() const override { return false; }

    Base *const base;

private:
    std::shared_ptr<AttackBaseSquad> squad;
};

// The main army hunting down what is left of the enemy once its bases are gone.
class MopUp : public MainArmyPlay
{
public:
    MopUp();

    std::shared_ptr<UnitSquad> getSquad() const override;
    bool isDefensive() const override { return false; }

private:
    std::shared_ptr<MopUpSquad> squad;
};
