#pragma once

// Minimal form of the early main-base defence as the engines' play management sees it: a defensive
// main army play with its squad. The play's own update and goals come with the play itself.
#include "combat/EarlyGameDefendMainBaseSquad.h"
#include "combat/General.h"
#include "plays/MainArmyPlay.h"

class DefendMyMain : public MainArmyPlay
{
public:
    DefendMyMain() : MainArmyPlay("DefendMyMain"), squad(std::make_shared<EarlyGameDefendMainBaseSquad>())
    {
        General::addSquad(squad);
    }

    std::shared_ptr<UnitSquad> getSquad() const override { return squad; }
    bool isDefensive() const override { return true; }

private:
    std::shared_ptr<EarlyGameDefendMainBaseSquad> squad;
};
