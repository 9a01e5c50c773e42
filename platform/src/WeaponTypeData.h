#pragma once

#include "BWAPI/DamageType.h"
#include "BWAPI/ExplosionType.h"
#include "BWAPI/TechType.h"
#include "BWAPI/UnitType.h"
#include "BWAPI/UpgradeType.h"
#include "BWAPI/WeaponType.h"

#include <vector>

namespace BWAPI::detail
{
    // What a weapon may hit, one bit each.
    enum WeaponTarget : unsigned
    {
        TargetsAir = 1u << 0,
        TargetsGround = 1u << 1,
        TargetsMechanical = 1u << 2,
        TargetsOrganic = 1u << 3,
        TargetsNonBuilding = 1u << 4,
        TargetsNonRobotic = 1u << 5,
        TargetsTerrain = 1u << 6,
        TargetsOrgOrMech = 1u << 7,
        TargetsOwn = 1u << 8,
    };

    // One weapon's static data: ranges and splash radii in pixels, the cooldown in frames.
    struct WeaponTypeRow
    {
        int id = WeaponTypes::Enum::None;
        int user = UnitTypes::Enum::None;
        int tech = TechTypes::Enum::None;
        int upgrade = UpgradeTypes::Enum::None;
        int damage = 0;
        int bonus = 0;
        int cooldown = 0;
        int factor = 0;
        int damageType = DamageTypes::Enum::None;
        int explosion = ExplosionTypes::Enum::None;
        int minRange = 0;
        int maxRange = 0;
        int innerSplash = 0;
        int medianSplash = 0;
        int outerSplash = 0;
        unsigned targets = 0;
    };

    // Every named weapon, in id order (generated from the host interface's table).
    const std::vector<WeaponTypeRow> &weaponTypeRows();
}
