/*
 * Gives upgrade ids a typed handle: a plain enum fixes the numbers, a small class wraps one
 * number, and a set of compile-time constants names the wrapped values. The order of these blocks
 * matters, because the class takes its base argument and default id from the enum, and the
 * constants need the complete class. Callers pass handles around by value and ask them for race,
 * prices, times and unit requirements.
 */
#pragma once

#include "Type.h"

#include <vector>

namespace BWAPI
{
    // A forward declaration is enough for a return type or for a reference to a vector of it. Code
    // that calls a query returning a Race or UnitType by value must include the full definition
    // itself.
    class Race;
    class UnitType;

    namespace UpgradeTypes
    {
        namespace Enum
        {
            // The game's own upgrade numbering.
            enum Enum
            {
                // An enumerator without a value takes the previous one plus one, so this row is 0
                // to 3. The number opening each later row restates the running count. A name added
                // inside a row would run into the next such number and give two names one value,
                // which C++ accepts silently.
                Terran_Infantry_Armor = 0, Terran_Vehicle_Plating, Terran_Ship_Plating, Zerg_Carapace,
                Zerg_Flyer_Carapace = 4, Protoss_Ground_Armor, Protoss_Air_Armor, Terran_Infantry_Weapons,
                Terran_Vehicle_Weapons = 8, Terran_Ship_Weapons, Zerg_Melee_Attacks, Zerg_Missile_Attacks,
                Zerg_Flyer_Attacks = 12, Protoss_Ground_Weapons, Protoss_Air_Weapons, Protoss_Plasma_Shields,
                // The placeholder holds 18, so that Titan_Reactor stays 19 and Moebius_Reactor
                // ends the row at 21.
                U_238_Shells = 16, Ion_Thrusters, Unused_18, Titan_Reactor, Ocular_Implants, Moebius_Reactor,
                Apollo_Reactor = 22, Colossus_Reactor, Ventral_Sacs, Antennae, Pneumatized_Carapace,
                Metabolic_Boost = 27, Adrenal_Glands, Muscular_Augments, Grooved_Spines, Gamete_Meiosis,
                Metasynaptic_Node = 32, Singularity_Charge, Leg_Enhancements, Scarab_Damage, Reaver_Capacity,
                Gravitic_Drive = 37, Sensor_Array, Gravitic_Boosters, Khaydarin_Amulet, Apial_Sensors,
                // Khaydarin_Core is 44, the two placeholders take 45 and 46, and Argus_Jewel lands
                // on 47.
                Gravitic_Thrusters = 42, Carrier_Capacity, Khaydarin_Core, Unused_45, Unused_46, Argus_Jewel,
                Unused_48 = 48, Argus_Talisman, Unused_50, Caduceus_Reactor, Chitinous_Plating, Anabolic_Synthesis,
                // Counting on from 54, the placeholders are 55 to 59, Upgrade_60 is 60 and None is
                // 61. None is therefore not zero: id 0 is Terran_Infantry_Armor.
                Charon_Boosters = 54, Unused_55, Unused_56, Unused_57, Unused_58, Unused_59, Upgrade_60, None,
                Unknown = 62,
                // One past Unknown, so 63, which is the size a table indexed by these ids needs.
                MAX
            };
        }
    }

    class UpgradeType : public Type<UpgradeType, UpgradeTypes::Enum::Unknown>
    {
    public:
        // A default-built handle is None (61). The constructor is explicit so that a bare int does
        // not turn into an upgrade unnoticed, and constexpr so that the constants below can be
        // built at compile time.
        constexpr explicit UpgradeType(int id = UpgradeTypes::Enum::None) : Type(id) {}
        static const std::string &nameOf(int id);

        Race getRace() const;
        // Prices and times of a given level (1 = first): base + (level - 1) x factor.
        int mineralPrice(int level = 1) const;
        // The step added for each level after the first. With a base of 100 and a step of 75,
        // level 1 costs 100 and level 3 costs 100 + 2 x 75 = 250.
        int mineralPriceFactor() const;
        int gasPrice(int level = 1) const;
        int gasPriceFactor() const;
        int upgradeTime(int level = 1) const;
        int upgradeTimeFactor() const;
        int maxRepeats() const;
        UnitType whatUpgrades() const;
        // The building needed for a level (None when nothing beyond the upgrader is needed).
        UnitType whatsRequired(int level = 1) const;
        // The list is shared by const reference, so a caller that wants to sort or filter it must
        // take a copy.
        const std::vector<UnitType> &whatUses() const;
    };

    namespace UpgradeTypes
    {
        // These constants can reuse the enumerator names because the enumerators sit in the nested
        // Enum namespace: the Enum one converts to int, this one is a handle.
        constexpr UpgradeType Terran_Infantry_Armor{Enum::Terran_Infantry_Armor};
        constexpr UpgradeType Terran_Vehicle_Plating{Enum::Terran_Vehicle_Plating};
        constexpr UpgradeType Terran_Ship_Plating{Enum::Terran_Ship_Plating};
        constexpr UpgradeType Zerg_Carapace{Enum::Zerg_Carapace};
        constexpr UpgradeType Zerg_Flyer_Carapace{Enum::Zerg_Flyer_Carapace};
        constexpr UpgradeType Protoss_Ground_Armor{Enum::Protoss_Ground_Armor};
        constexpr UpgradeType Protoss_Air_Armor{Enum::Protoss_Air_Armor};
        constexpr UpgradeType Terran_Infantry_Weapons{Enum::Terran_Infantry_Weapons};
        constexpr UpgradeType Terran_Vehicle_Weapons{Enum::Terran_Vehicle_Weapons};
        constexpr UpgradeType Terran_Ship_Weapons{Enum::Terran_Ship_Weapons};
        constexpr UpgradeType Zerg_Melee_Attacks{Enum::Zerg_Melee_Attacks};
        constexpr UpgradeType Zerg_Missile_Attacks{Enum::Zerg_Missile_Attacks};
        constexpr UpgradeType Zerg_Flyer_Attacks{Enum::Zerg_Flyer_Attacks};
        constexpr UpgradeType Protoss_Ground_Weapons{Enum::Protoss_Ground_Weapons};
        constexpr UpgradeType Protoss_Air_Weapons{Enum::Protoss_Air_Weapons};
        constexpr UpgradeType Protoss_Plasma_Shields{Enum::Protoss_Plasma_Shields};
        constexpr UpgradeType U_238_Shells{Enum::U_238_Shells};
        constexpr UpgradeType Ion_Thrusters{Enum::Ion_Thrusters};
        // The handles step from 17 to 19 here, as placeholder ids get no named constant.
        constexpr UpgradeType Titan_Reactor{Enum::Titan_Reactor};
        constexpr UpgradeType Ocular_Implants{Enum::Ocular_Implants};
        constexpr UpgradeType Moebius_Reactor{Enum::Moebius_Reactor};
        constexpr UpgradeType Apollo_Reactor{Enum::Apollo_Reactor};
        constexpr UpgradeType Colossus_Reactor{Enum::Colossus_Reactor};
        constexpr UpgradeType Ventral_Sacs{Enum::Ventral_Sacs};
        constexpr UpgradeType Antennae{Enum::Antennae};
        constexpr UpgradeType Pneumatized_Carapace{Enum::Pneumatized_Carapace};
        constexpr UpgradeType Metabolic_Boost{Enum::Metabolic_Boost};
        constexpr UpgradeType Adrenal_Glands{Enum::Adrenal_Glands};
        constexpr UpgradeType Muscular_Augments{Enum::Muscular_Augments};
        constexpr UpgradeType Grooved_Spines{Enum::Grooved_Spines};
        constexpr UpgradeType Gamete_Meiosis{Enum::Gamete_Meiosis};
        constexpr UpgradeType Metasynaptic_Node{Enum::Metasynaptic_Node};
        constexpr UpgradeType Singularity_Charge{Enum::Singularity_Charge};
        constexpr UpgradeType Leg_Enhancements{Enum::Leg_Enhancements};
        constexpr UpgradeType Scarab_Damage{Enum::Scarab_Damage};
        constexpr UpgradeType Reaver_Capacity{Enum::Reaver_Capacity};
        constexpr UpgradeType Gravitic_Drive{Enum::Gravitic_Drive};
        constexpr UpgradeType Sensor_Array{Enum::Sensor_Array};
        constexpr UpgradeType Gravitic_Boosters{Enum::Gravitic_Boosters};
        constexpr UpgradeType Khaydarin_Amulet{Enum::Khaydarin_Amulet};
        constexpr UpgradeType Apial_Sensors{Enum::Apial_Sensors};
        constexpr UpgradeType Gravitic_Thrusters{Enum::Gravitic_Thrusters};
        constexpr UpgradeType Carrier_Capacity{Enum::Carrier_Capacity};
        constexpr UpgradeType Khaydarin_Core{Enum::Khaydarin_Core};
        constexpr UpgradeType Argus_Jewel{Enum::Argus_Jewel};
        constexpr UpgradeType Argus_Talisman{Enum::Argus_Talisman};
        constexpr UpgradeType Caduceus_Reactor{Enum::Caduceus_Reactor};
        constexpr UpgradeType Chitinous_Plating{Enum::Chitinous_Plating};
        constexpr UpgradeType Anabolic_Synthesis{Enum::Anabolic_Synthesis};
        constexpr UpgradeType Charon_Boosters{Enum::Charon_Boosters};
        constexpr UpgradeType Upgrade_60{Enum::Upgrade_60};
        constexpr UpgradeType None{Enum::None};
        constexpr UpgradeType Unknown{Enum::Unknown};

        const std::vector<UpgradeType> &allUpgradeTypes();
        // The upgrades of one race, in id order.
        const std::vector<UpgradeType> &upgradesOfRace(Race race);
    }
}
