#pragma once

// Minimal form of the forge expansion as the engines' play management sees it: a defensive main
// army play holding the wall squad. The play's own update and goals come with the play itself.
#include "combat/DefendWallSquad.h"
#include "combat/General.h"
#include "plays/MainArmyPlay.h"

class ForgeFastExpand : public MainArmyPlay
{
public:
    ForgeFastExpand() : MainArmyPlay("ForgeFastExpand"), squad(std::make_shared<DefendWallSquad>())
    {
        General::addSquad(squad);
    }

    std::shared_ptr<UnitSquad> getSquad() const override { return squad; }
    bool isDefensive() const override { return true; }

private:
    std::shared_ptr<DefendWallSquad> squad;
};
