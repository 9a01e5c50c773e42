#pragma once

#include "strategy/StrategyEngine.h"

#include <BWAPI/UnitType.h>

// What the PvT engine counts afresh each time it decides: nothing of it is kept between frames.
namespace PvTCounts
{
    // Our Zealots, Dragoons and Dark Templar still in production.
    int gatewayUnitsInProduction();
    // Units in the vanguard cluster of the main army's squad; 0 without one.
    int vanguardClusterSize(const StrategyEngine::Plays &plays);
    bool singularityChargeDone();
    int completed(BWAPI::UnitType type);
    int incomplete(BWAPI::UnitType type);
}
