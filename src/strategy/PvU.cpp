#include "strategy/PvU.h"

#include "plays/DefendMyMain.h"
#include "plays/EarlyGameWorkerScout.h"
#include "plays/ForgeFastExpand.h"
#include "plays/SaturateBases.h"
#include "strategy/OpeningSelection.h"
#include "strategy/Opponent.h"
#include "strategy/StrategyNames.h"

#include <BWAPI/UnitType.h>

void PvU::initialize(Plays &plays, bool, const std::string &)
{
    plays.push_back(std::make_shared<SaturateBases>());
    plays.push_back(std::make_shared<EarlyGameWorkerScout>());

    std::string opening = OpeningSelection::tier0Opening("PvU");
    if (opening.empty()) opening = OpeningSelection::selectOpening("PvU");

    // The forge expansion needs the natural wall; without one the Zealots hold the main.
    if (opening == StrategyNames::name(StrategyNames::pvuOur, ForgeFastExpand) && OpeningSelection::naturalWallIsComplete())
    {
        plays.push_back(std::make_shared<::ForgeFastExpand>());
        ourStrategy = ForgeFastExpand;
    }
    else
        plays.push_back(std::make_shared<DefendMyMain>());

    // The record keeps the strategy played, which is not the opening chosen on a map without a wall.
    Opponent::setMyStrategy(StrategyNames::name(StrategyNames::pvuOur, ourStrategy));
    Opponent::setEnemyStrategy("RandomUnknown");
}

void PvU::updateProduction(Plays &, PrioritizedProductionGoals &goals, MineralReservations &)
{
    goals[90].emplace_back(std::in_place_type<UnitProductionGoal>, "SE", BWAPI::UnitTypes::Protoss_Zealot, -1, 2);
}
