#pragma once

// Minimal form of the attacks on enemy expansions as the engines' play management sees them: the
// target base, the engine's value for it and the squad on it. The plays' own update and goals come
// with the plays themselves.
#include "combat/AttackBaseSquad.h"
#include "combat/General.h"
#include "map/Base.h"
#include "plays/PlayItem.h"

class AttackExpansion : public PlayItem
{
public:
    AttackExpansion(Base *base, int value)
        : PlayItem("Attack expansion @ " + tileLabel(base->depotTile)), base(base), value(value),
          squad(std::make_shared<AttackBaseSquad>(base, ""))
    {
        General::addSquad(squad);
    }

    std::shared_ptr<UnitSquad> getSquad() const override { return squad; }

    Base *base;
    int value;
    std::shared_ptr<AttackBaseSquad> squad;
};

class AttackIslandExpansion : public PlayItem
{
public:
    explicit AttackIslandExpansion(Base *base)
        : PlayItem("Attack island expansion @ " + tileLabel(base->depotTile)), base(base),
          squad(std::make_shared<AttackBaseSquad>(base, ""))
    {
        General::addSquad(squad);
    }

    std::shared_ptr<UnitSquad> getSquad() const override { return squad; }

    Base *base;
    std::shared_ptr<AttackBaseSquad> squad;
};
