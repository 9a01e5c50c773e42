#pragma once

#include "Type.h"
#include "UnitSizeType.h"

#include <vector>

namespace BWAPI
{
    namespace DamageTypes
    {
        namespace Enum
        {
            enum Enum { Independent = 0, Explosive, Concussive, Normal, Ignore_Armor, None, Unknown, MAX };
        }
    }

    class DamageType : public Type<DamageType, DamageTypes::Enum::Unknown>
    {
    public:
        constexpr explicit DamageType(int id = DamageTypes::Enum::None) : Type(id) {}
        static const std::string &nameOf(int id);

        // The game's damage factor against a unit size, in 256ths: explosive deals
        // 50% to small and 75% to medium, concussive 50% to medium and 25% to large.
        int damageRatio256(UnitSizeType size) const;
    };

    namespace DamageTypes
    {
        constexpr DamageType Independent{Enum::Independent};
        constexpr DamageType Explosive{Enum::Explosive};
        constexpr DamageType Concussive{Enum::Concussive};
        constexpr DamageType Normal{Enum::Normal};
        constexpr DamageType Ignore_Armor{Enum::Ignore_Armor};
        constexpr DamageType None{Enum::None};
        constexpr DamageType Unknown{Enum::Unknown};

        const std::vector<DamageType> &allDamageTypes();
    }
}
