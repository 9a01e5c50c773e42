/*
 * Wraps a race id in a small value type and links a race to the unit types that fill its basic
 * roles. The constants are constexpr, so they can serve as switch labels.
 */
#pragma once

#include "Type.h"
#include "UnitType.h"

#include <vector>

namespace BWAPI
{
    namespace Races
    {
        namespace Enum
        {
            enum Enum { Zerg = 0, Terran, Protoss, Other, Unused, Select, Random, None, Unknown, MAX };
        }
    }

    class Race : public Type<Race, Races::Enum::Unknown>
    {
    public:
        /* Race() is None, id 7, which still passes isValid(); Race(42) becomes Unknown, id 8,
           which does not. */
        constexpr explicit Race(int id = Races::Enum::None) : Type(id) {}

        UnitType getWorker() const;
        UnitType getResourceDepot() const;
        UnitType getCenter() const { return getResourceDepot(); }
        UnitType getRefinery() const;
        UnitType getTransport() const;
        UnitType getSupplyProvider() const;

        /* Type::getName() calls this statically with an id already forced into 0..8. */
        static const std::string &nameOf(int id);
    };

    namespace Races
    {
        constexpr Race Zerg{Enum::Zerg};
        constexpr Race Terran{Enum::Terran};
        constexpr Race Protoss{Enum::Protoss};
        constexpr Race Other{Enum::Other};
        constexpr Race Unused{Enum::Unused};
        constexpr Race Select{Enum::Select};
        constexpr Race Random{Enum::Random};
        constexpr Race None{Enum::None};
        constexpr Race Unknown{Enum::Unknown};

        const std::vector<Race> &allRaces();
    }
}
