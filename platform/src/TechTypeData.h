#pragma once

#include "BWAPI/Order.h"
#include "BWAPI/Race.h"
#include "BWAPI/TechType.h"
#include "BWAPI/UnitType.h"
#include "BWAPI/WeaponType.h"

#include <vector>

namespace BWAPI::detail
{
    // What a tech is cast on, one bit each.
    enum TechTarget : unsigned
    {
        OnUnit = 1u << 0,
        OnPosition = 1u << 1,
    };

    // One tech's static data: prices, research time in frames, the energy a cast costs.
    struct TechTypeRow
    {
        int id = TechTypes::Enum::None;
        int race = Races::Enum::None;
        int researcher = UnitTypes::Enum::None;
        int requiredUnit = UnitTypes::Enum::None;
        int minerals = 0;
        int gas = 0;
        int time = 0;
        int energy = 0;
        int weapon = WeaponTypes::Enum::None;
        int order = Orders::Enum::None;
        std::vector<int> users{};  // unit ids, in id order
        unsigned targeting = 0;
    };

    // Every named tech, in id order (generated from the host interface's table).
    const std::vector<TechTypeRow> &techTypeRows();
}
