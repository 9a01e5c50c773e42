/*
 * Holds what outlives a single run: the one battle that simulations reuse and the cached air
 * cooldowns. initialize() has to run at each game start before a simulation, as it sizes the grids
 * and drops the last game's cooldowns.
 */
#include "combat/CombatSim.h"
#include "combat/CombatSimState.h"
#include "units/UnitUtil.h"

#include <BWAPI/Game.h>

#include <map>
#include <utility>

namespace CombatSim
{
    int simFrames = 288;

    namespace
    {
        SimBattle battle;
        std::map<std::pair<BWAPI::Player, BWAPI::UnitType>, int> airCooldowns;
    }

    SimBattle &sharedBattle() { return battle; }

    int airCooldown(BWAPI::Player owner, BWAPI::UnitType type)
    {
        // A Bunker fires with the Marines inside; they share one entry.
        if (type == BWAPI::UnitTypes::Terran_Bunker) type = BWAPI::UnitTypes::Terran_Marine;
        auto [it, added] = airCooldowns.try_emplace({owner, type}, 0);
        // Testing `added` instead of the value keeps a cooldown of 0 from being looked up again.
        if (added) it->second = UnitUtil::airWeapon(type).damageCooldown();
        return it->second;
    }

    void initialize()
    {
        battle.resize(BWAPI::BroodwarPtr->mapWidth(), BWAPI::BroodwarPtr->mapHeight());
        airCooldowns.clear();
        buildValueTables();
        simFrames = 288;
    }
}
