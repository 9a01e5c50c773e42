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
    int mainArmy(const StrategyEngine::Plays &plays, BWAPI::UnitType type)
    {
        const MainArmyPlay *main = Director::getMainArmyPlay(plays);
        if (!main) return 0;
        int count = 0;
        if (const auto it = main->earmarkedIncompleteUnits.find(type.getID()); it != main->earmarkedIncompleteUnits.end())
            count += it->second;
        if (const auto squad = main->getSquad())
            for (const auto &unit : squad->getUnitSet())
                if (unit->type == type) ++count;
        return count;
    }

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
        return squad && squad->vanguardCluster ? int(squad->vanguardCluster->units.size()) : 0;
    }

    bool singularityChargeDone()
    {
        const BWAPI::Player self = BWAPI::BroodwarPtr ? BWAPI::BroodwarPtr->self() : nullptr;
        return self && self->getUpgradeLevel(BWAPI::UpgradeTypes::Singularity_Charge) > 0;
    }
}
