/*
 * Numbers the kinds of explosion and wraps them as typed constants. The enum supplies the numbers,
 * ExplosionType holds one of them, and the constants are built from both, so the three parts must
 * stay in this order.
 */
#pragma once

#include "Type.h"

#include <vector>

namespace BWAPI
{
    namespace ExplosionTypes
    {
        namespace Enum
        {
            enum Enum
            {
                /* None is 0 here, whereas the bullet, order and error lists have it near their
                   end, so a zeroed number does mean "no explosion". */
                None = 0, Normal, Radial_Splash, Enemy_Splash, Lockdown, Nuclear_Missile, Parasite, Broodlings,
                EMP_Shockwave, Irradiate, Ensnare, Plague, Stasis_Field, Dark_Swarm, Consume, Yamato_Gun,
                Restoration, Disruption_Web, Corrosive_Acid, Mind_Control, Feedback, Optical_Flare, Maelstrom,
                /* Unused is 23 and keeps Air_Splash at 24. MAX is 26, one past Unknown. */
                Unused, Air_Splash, Unknown, MAX
            };
        }
    }

    class ExplosionType : public Type<ExplosionType, ExplosionTypes::Enum::Unknown>
    {
    public:
        /* Explicit, so a number from another list, such as a bullet's, isn't taken as an explosion
           without a visible conversion. */
        constexpr explicit ExplosionType(int id = ExplosionTypes::Enum::None) : Type(id) {}
        static const std::string &nameOf(int id);
    };

    namespace ExplosionTypes
    {
        constexpr ExplosionType None{Enum::None};
        constexpr ExplosionType Normal{Enum::Normal};
        constexpr ExplosionType Radial_Splash{Enum::Radial_Splash};
        constexpr ExplosionType Enemy_Splash{Enum::Enemy_Splash};
        constexpr ExplosionType Lockdown{Enum::Lockdown};
        constexpr ExplosionType Nuclear_Missile{Enum::Nuclear_Missile};
        constexpr ExplosionType Parasite{Enum::Parasite};
        constexpr ExplosionType Broodlings{Enum::Broodlings};
        constexpr ExplosionType EMP_Shockwave{Enum::EMP_Shockwave};
        constexpr ExplosionType Irradiate{Enum::Irradiate};
        constexpr ExplosionType Ensnare{Enum::Ensnare};
        constexpr ExplosionType Plague{Enum::Plague};
        constexpr ExplosionType Stasis_Field{Enum::Stasis_Field};
        constexpr ExplosionType Dark_Swarm{Enum::Dark_Swarm};
        constexpr ExplosionType Consume{Enum::Consume};
        constexpr ExplosionType Yamato_Gun{Enum::Yamato_Gun};
        constexpr ExplosionType Restoration{Enum::Restoration};
        constexpr ExplosionType Disruption_Web{Enum::Disruption_Web};
        constexpr ExplosionType Corrosive_Acid{Enum::Corrosive_Acid};
        constexpr ExplosionType Mind_Control{Enum::Mind_Control};
        constexpr ExplosionType Feedback{Enum::Feedback};
        constexpr ExplosionType Optical_Flare{Enum::Optical_Flare};
        constexpr ExplosionType Maelstrom{Enum::Maelstrom};
        /* Unlike the numbered unused bullets, this unused slot has a constant. */
        constexpr ExplosionType Unused{Enum::Unused};
        constexpr ExplosionType Air_Splash{Enum::Air_Splash};
        constexpr ExplosionType Unknown{Enum::Unknown};

        /* Returned by const reference, so looping over it makes no copy. */
        const std::vector<ExplosionType> &allExplosionTypes();
    }
}
