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

    inline const TypeFacts &typeFacts(BWAPI::UnitType type)
    {
        constexpr int count = BWAPI::UnitTypes::Enum::MAX;
        static const std::array<TypeFacts, count + 1> table = [] {
            std::array<TypeFacts, count + 1> all{}; // the last entry stands for ids outside the table
            for (int id = 0; id < count; ++id)
            {
                const BWAPI::UnitType t(id);
                all[std::size_t(id)] = {std::uint8_t(t.tileWidth()), std::uint8_t(t.tileHeight()), t.isBuilding()};
            }
            return all;
        }();
        const int id = type.getID();
        return table[std::size_t(id >= 0 && id < count ? id : count)];
    }
}
