#pragma once

#include "units/MyUnitImpl.h"

#include <BWAPI/Position.h>
#include <BWAPI/UnitType.h>

// Small rules every cluster action shares.
namespace ClusterOrders
{
    // Cannons belong to clusters but never move.
    inline bool isCannon(const MyUnitImpl &unit) { return unit.type == BWAPI::UnitTypes::Protoss_Photon_Cannon; }

    // Move requests are made only for positions on the map.
    inline void moveIfValid(MyUnitImpl &unit, BWAPI::Position target, bool direct = false)
    {
        if (target.isValid()) unit.moveTo(target, direct);
    }

    // The enemy's ground threat (air threat for a flyer) reaches the unit's position.
    bool onEnemyThreat(const MyUnitImpl &unit);
}
