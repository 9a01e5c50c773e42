#pragma once

// The combat value of the enemy at a base, in the combat simulation's units, as the engines'
// play management weighs it.
#include <BWAPI/UnitType.h>

#include <functional>
#include <memory>

class Base;
class UnitImpl;

namespace EnemyValue
{
    // The value of an undamaged unit of the type.
    int fullValue(BWAPI::UnitType type);
    // Summed over the enemy units assigned to the base that pass the filter (all when none is given).
    int atBase(Base *base, const std::function<bool(const UnitImpl &)> &counts = {});
    // Units that can hurt a base being taken: transports and ground fighters.
    bool threatensExpansion(const UnitImpl &unit);
}
