/*
 * Tells whether a unit stands under enemy threat by reading the enemy's grids at its position;
 * with no enemy or an invalid position the answer is false.
 */
#include "combat/ClusterOrders.h"

#include "units/PlayerGrids.h"
#include "units/Players.h"

#include <BWAPI/Game.h>

namespace ClusterOrders
{
    bool onEnemyThreat(const MyUnitImpl &unit)
    {
        const BWAPI::Player enemy = BWAPI::BroodwarPtr->enemy();
        if (!enemy || !unit.position.isValid()) return false;
        const PlayerGrids &grids = Players::get(enemy);
        const int threat = unit.flying ? grids.airThreat(unit.position.x, unit.position.y)
                                       : grids.groundThreat(unit.position.x, unit.position.y);
        return threat > 0;
    }
}
