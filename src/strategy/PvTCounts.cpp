/*
 * Answers small counting questions about our own units, army and upgrades for the Terran matchup,
 * reading the live unit and game state on each call and storing nothing.
 */
#include "strategy/PvTCounts.h"

#include "combat/UnitCluster.h"
#include "combat/UnitSquad.h"
#include "plays/Director.h"
#include "plays/MainArmyPlay.h"
#include "units/MyUnitImpl.h"
#include "units/Units.h"

#include <BWAPI/Game.h>
#include <BWAPI/Player.h>

namespace PvTCounts
{
    int completed(BWAPI::UnitType type) { return Units::countCompleted(type); }
    int incomplete(BWAPI::UnitType type) { return Units::countAll(type) - Units::countCompleted(type); }

    int gatewayUnitsInProduction()
    {
        namespace UT = BWAPI::UnitTypes;
        return incomplete(UT::Protoss_Zealot) + incomplete(UT::Protoss_Dragoon) + incomplete(UT::Protoss_Dark_Templar);
    }

    int vanguardClusterSize(const StrategyEngine::Plays &plays)
    {
        const MainArmyPlay *main = Director::getMainArmyPlay(plays);
        const auto squad = main ? main->getSquad() : nullptr;
        // No main army play, no squad or no vanguard cluster gives 0, so callers need no null
        // checks.
        return squad && squad->vanguardCluster ? int(squad->vanguardCluster->units.size()) : 0;
    }

    bool singularityChargeDone()
    {
        // Without a running game there is no player to ask, and the upgrade counts as not done.
        const BWAPI::Player self = BWAPI::BroodwarPtr ? BWAPI::BroodwarPtr->self() : nullptr;
        return self && self->getUpgradeLevel(BWAPI::UpgradeTypes::Singularity_Charge) > 0;
    }
}
