/*
 * Defines the unit size classes as numeric ids with matching typed constants, using the enum
 * first, then the class, then the constants.
 */
#pragma once

#include "Type.h"

#include <vector>

namespace BWAPI
{
    namespace UnitSizeTypes
    {
        namespace Enum
        {
            /* None is 4, not 0; zero is Independent. MAX is 6, the number of ids before it. */
            enum Enum { Independent = 0, Small, Medium, Large, None, Unknown, MAX };
        }
    }

    class UnitSizeType : public Type<UnitSizeType, UnitSizeTypes::Enum::Unknown>
    {
    public:
        constexpr explicit UnitSizeType(int id = UnitSizeTypes::Enum::None) : Type(id) {}
        static const std::string &nameOf(int id);
    };

    namespace UnitSizeTypes
    {
        constexpr UnitSizeType Independent{Enum::Independent};
        constexpr UnitSizeType Small{Enum::Small};
        constexpr UnitSizeType Medium{Enum::Medium};
        constexpr UnitSizeType Large{Enum::Large};
        constexpr UnitSizeType None{Enum::None};
        constexpr UnitSizeType Unknown{Enum::Unknown};

        /* Returned by const reference, so iterating needs no copy. */
        const std::vector<UnitSizeType> &allUnitSizeTypes();
    }
}
