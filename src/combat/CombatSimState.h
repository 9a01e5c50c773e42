#pragma once

#include "combat/SimBattle.h"

#include <BWAPI/Forward.h>
#include <BWAPI/UnitType.h>

// State the simulation keeps between calls within one game.
namespace CombatSim
{
    // The fight being simulated; its grids are sized for the map at start-up.
    SimBattle &sharedBattle();
    // Air weapon cooldown of a type for a player, looked up once per game.
    int airCooldown(BWAPI::Player owner, BWAPI::UnitType type);
}
