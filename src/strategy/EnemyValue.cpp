/*
 * Weighs enemy units with the combat simulator's figures: a type's full value adds its fixed and
 * scaled parts, while a base's total sums the values of its individual units.
 */
#include "strategy/EnemyValue.h"

#include "combat/CombatSim.h"
#include "units/UnitImpl.h"
#include "units/Units.h"

namespace EnemyValue
{
    int fullValue(BWAPI::UnitType type)
    {
        return CombatSim::fixedValue[type.getID()] + CombatSim::scaledValue[type.getID()];
    }

    int atBase(Base *base, const std::function<bool(const UnitImpl &)> &counts)
    {
        int value = 0;
        for (const auto &unit : Units::enemyUnitsAtBase(base))
            if (!counts || counts(*unit)) value += CombatSim::unitValue(unit);
        return value;
    }

    bool threatensExpansion(const UnitImpl &unit)
    {
        // The types named below carry no ground weapon of their own in BWAPI, so the weapon test
        // alone would miss them.
        const BWAPI::UnitType t = unit.type;
        return unit.isTransport() || t.groundWeapon() != BWAPI::WeaponTypes::None || t == BWAPI::UnitTypes::Protoss_Carrier ||
               t == BWAPI::UnitTypes::Protoss_Reaver || t == BWAPI::UnitTypes::Terran_Science_Vessel ||
               t == BWAPI::UnitTypes::Terran_Bunker;
    }
}
