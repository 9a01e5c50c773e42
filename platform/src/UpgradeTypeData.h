#pragma once

#include "BWAPI/Race.h"
#include "BWAPI/UnitType.h"
#include "BWAPI/UpgradeType.h"

#include <vector>

namespace BWAPI::detail
{
    // One upgrade's static data; a level's price and time are base + (level - 1) x factor.
    struct UpgradeTypeRow
    {
        int id = UpgradeTypes::Enum::None;
        int race = Races::Enum::None;
        int upgrader = UnitTypes::Enum::None;
        int maxRepeats = 0;
        int minerals = 0;
        int mineralFactor = 0;
        int gas = 0;
        int gasFactor = 0;
        int time = 0;
        int timeFactor = 0;
        // What levels 1, 2 and 3 need besides the upgrader.
        int required1 = UnitTypes::Enum::None;
        int required2 = UnitTypes::Enum::None;
        int required3 = UnitTypes::Enum::None;
        std::vector<int> users{};  // unit ids, in id order
    };

    // Every named upgrade, in id order (generated from the host interface's table).
    const std::vector<UpgradeTypeRow> &upgradeTypeRows();
}
