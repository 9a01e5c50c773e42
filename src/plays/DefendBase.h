#pragma once

// Minimal form of the defence of one of our bases as the engines' play management sees it: the base,
// the enemy value the engine keeps up to date, and the squad on the base. The play's own update and
// goals come with the play itself.
#include "combat/DefendBaseSquad.h"
#include "combat/General.h"
#include "map/Base.h"
#include "plays/PlayItem.h"

class DefendBase : public PlayItem
{
public:
    DefendBase(Base *base, int enemyValue)
        : PlayItem("Defend base @ " + tileLabel(base->depotTile)), base(base), enemyValue(enemyValue),
          squad(std::make_shared<DefendBaseSquad>(base))
    {
        General::addSquad(squad);
    }

    std::shared_ptr<UnitSquad> getSquad() const override { return squad; }

    Base *base;
    int enemyValue;
    std::shared_ptr<DefendBaseSquad> squad;
};
