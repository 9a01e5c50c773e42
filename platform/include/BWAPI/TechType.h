/*
 * Wraps a tech id in a small value type and declares the lookups for its cost, its user units, its
 * weapon and the kind of target it takes. The plain enum fixes the numbers, the handle class
 * carries one of them, and the constants at the end pair the two for callers. A handle holds
 * nothing but the id, so copying is cheap and the lookups have to find their data by that id.
 */
#pragma once

#include "Type.h"

#include <vector>

namespace BWAPI
{
    // Declarations are enough here, because these classes appear below only as return types or as
    // the element type of a vector reference. Code that calls those methods needs the full
    // definitions.
    class Race;
    class UnitType;
    class WeaponType;
    class Order;

    namespace TechTypes
    {
        namespace Enum
        {
            // The game's own tech numbering.
            enum Enum
            {
                // The explicit values at the row starts repeat what counting would give. A name
                // inserted after Lockdown would push Tank_Siege_Mode to 6, the same as
                // Defensive_Matrix, and the compiler accepts duplicate enum values silently.
                Stim_Packs = 0, Lockdown, EMP_Shockwave, Spider_Mines, Scanner_Sweep, Tank_Siege_Mode,
                Defensive_Matrix = 6, Irradiate, Yamato_Gun, Cloaking_Field, Personnel_Cloaking, Burrowing,
                Infestation = 12, Spawn_Broodlings, Dark_Swarm, Plague, Consume, Ensnare, Parasite, Psionic_Storm,
                Hallucination = 20, Recall, Stasis_Field, Archon_Warp, Restoration, Disruption_Web, Unused_26,
                Mind_Control = 27, Dark_Archon_Meld, Feedback, Optical_Flare, Maelstrom, Lurker_Aspect, Unused_33,
                Healing = 34, Unused_35, Unused_36, Unused_37, Unused_38, Unused_39, Unused_40, Unused_41,
                // Counting on from 42 gives None 44, Nuclear_Strike 45, Unknown 46 and MAX 47. A
                // loop that stops at None therefore misses Nuclear_Strike. Unknown has to stay the
                // highest real id, since Type uses it as the upper bound.
                Unused_42 = 42, Unused_43, None, Nuclear_Strike, Unknown,
                MAX
            };
        }
    }

    class TechType : public Type<TechType, TechTypes::Enum::Unknown>
    {
    public:
        // The Unused ids lie inside the range, so TechType(26) keeps its id and passes isValid(),
        // as does None. TechType(47) becomes Unknown.
        constexpr explicit TechType(int id = TechTypes::Enum::None) : Type(id) {}
        static const std::string &nameOf(int id);

        Race getRace() const;
        int mineralPrice() const;
        int gasPrice() const;
        int researchTime() const;
        int energyCost() const;
        UnitType whatResearches() const;
        WeaponType getWeapon() const;
        bool targetsUnit() const;
        bool targetsPosition() const;
        const std::vector<UnitType> &whatUses() const;
        Order getOrder() const;
        UnitType requiredUnit() const;
    };

    namespace TechTypes
    {
        // The Enum namespace keeps the two sets of names apart: TechTypes::Enum::Stim_Packs is a
        // bare number, TechTypes::Stim_Packs a handle.
        constexpr TechType Stim_Packs{Enum::Stim_Packs};
        constexpr TechType Lockdown{Enum::Lockdown};
        constexpr TechType EMP_Shockwave{Enum::EMP_Shockwave};
        constexpr TechType Spider_Mines{Enum::Spider_Mines};
        constexpr TechType Scanner_Sweep{Enum::Scanner_Sweep};
        constexpr TechType Tank_Siege_Mode{Enum::Tank_Siege_Mode};
        constexpr TechType Defensive_Matrix{Enum::Defensive_Matrix};
        constexpr TechType Irradiate{Enum::Irradiate};
        constexpr TechType Yamato_Gun{Enum::Yamato_Gun};
        constexpr TechType Cloaking_Field{Enum::Cloaking_Field};
        constexpr TechType Personnel_Cloaking{Enum::Personnel_Cloaking};
        constexpr TechType Burrowing{Enum::Burrowing};
        constexpr TechType Infestation{Enum::Infestation};
        constexpr TechType Spawn_Broodlings{Enum::Spawn_Broodlings};
        constexpr TechType Dark_Swarm{Enum::Dark_Swarm};
        constexpr TechType Plague{Enum::Plague};
        constexpr TechType Consume{Enum::Consume};
        constexpr TechType Ensnare{Enum::Ensnare};
        constexpr TechType Parasite{Enum::Parasite};
        constexpr TechType Psionic_Storm{Enum::Psionic_Storm};
        constexpr TechType Hallucination{Enum::Hallucination};
        constexpr TechType Recall{Enum::Recall};
        constexpr TechType Stasis_Field{Enum::Stasis_Field};
        constexpr TechType Archon_Warp{Enum::Archon_Warp};
        constexpr TechType Restoration{Enum::Restoration};
        constexpr TechType Disruption_Web{Enum::Disruption_Web};
        constexpr TechType Mind_Control{Enum::Mind_Control};
        constexpr TechType Dark_Archon_Meld{Enum::Dark_Archon_Meld};
        constexpr TechType Feedback{Enum::Feedback};
        constexpr TechType Optical_Flare{Enum::Optical_Flare};
        constexpr TechType Maelstrom{Enum::Maelstrom};
        constexpr TechType Lurker_Aspect{Enum::Lurker_Aspect};
        constexpr TechType Healing{Enum::Healing};
        constexpr TechType None{Enum::None};
        constexpr TechType Nuclear_Strike{Enum::Nuclear_Strike};
        constexpr TechType Unknown{Enum::Unknown};

        const std::vector<TechType> &allTechTypes();
    }
}
