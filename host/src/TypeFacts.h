#pragma once

#include <BWAPI/UnitType.h>

#include <array>
#include <cstdint>

namespace host
{
    // The few facts of a unit type that the host reads for every unit many times a frame (sight
    // and access checks, footprints), kept in one small table so that a read is a load.
    struct TypeFacts
    {
        std::uint8_t tileWidth = 0, tileHeight = 0;
        bool building = false;
    };

    namespace detail
    {
        constexpr int typeFactCount = BWAPI::UnitTypes::Enum::MAX;

        inline std::array<TypeFacts, typeFactCount + 1> makeTypeFacts()
        {
            std::array<TypeFacts, typeFactCount + 1> all{}; // the last entry stands for ids outside the table
            for (int id = 0; id < typeFactCount; ++id)
            {
                const BWAPI::UnitType t(id);
                all[std::size_t(id)] = {std::uint8_t(t.tileWidth()), std::uint8_t(t.tileHeight()), t.isBuilding()};
            }
            return all;
        }

        // Filled before main, so that reads need no check of whether it is ready.
        inline const std::array<TypeFacts, typeFactCount + 1> typeFactTable = makeTypeFacts();
    }

    inline const TypeFacts &typeFacts(BWAPI::UnitType type)
    {
        const unsigned id = unsigned(type.getID());
        return detail::typeFactTable[id < unsigned(detail::typeFactCount) ? id : unsigned(detail::typeFactCount)];
    }
}
