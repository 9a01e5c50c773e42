#include "BWAPI/UpgradeType.h"

#include "BWAPI/Race.h"
#include "BWAPI/UnitType.h"
#include "BWAPI/WeaponType.h"
#include "NameTable.h"

#include <initializer_list>

namespace BWAPI
{
    namespace
    {
        namespace G = UpgradeTypes::Enum;
        namespace U = UnitTypes::Enum;
        namespace R = Races::Enum;

        struct UpgradeData
        {
            int race = R::None;
            int minerals = 0;
            int mineralFactor = 0;
            int gas = 0;
            int gasFactor = 0;
            int time = 0;
            int timeFactor = 0;
            int maxRepeats = 0;
            int upgrader = U::None;
            // What levels 1..3 need besides the upgrader.
            std::array<int, 3> required{U::None, U::None, U::None};
            // Units that benefit; empty for the armour and weapon levels, which are derived from the unit data.
            std::vector<int> users;
        };

        struct Row
        {
            int id;
            UpgradeData data;
        };

        // A three-level armour, weapon or shield upgrade and the buildings its levels 2 and 3 need.
        UpgradeData levels(int race, int price, int priceFactor, int upgrader, int level2, int level3)
        {
            UpgradeData d;
            d.race = race;
            d.minerals = d.gas = price;
            d.mineralFactor = d.gasFactor = priceFactor;
            d.time = 4000;
            d.timeFactor = 480;
            d.maxRepeats = 3;
            d.upgrader = upgrader;
            d.required = {U::None, level2, level3};
            return d;
        }

        // A single-level upgrade costing the same in minerals and gas.
        UpgradeData single(int race, int price, int time, int upgrader, std::vector<int> users, int required = U::None)
        {
            UpgradeData d;
            d.race = race;
            d.minerals = d.gas = price;
            d.time = time;
            d.maxRepeats = 1;
            d.upgrader = upgrader;
            d.required = {required, U::None, U::None};
            d.users = std::move(users);
            return d;
        }

        const std::array<UpgradeData, G::MAX> &table()
        {
            static const std::array<UpgradeData, G::MAX> data = [] {
                const std::initializer_list<Row> rows = {
                    {G::Terran_Infantry_Armor, levels(R::Terran, 100, 75, U::Terran_Engineering_Bay, U::Terran_Science_Facility, U::Terran_Science_Facility)},
                    {G::Terran_Vehicle_Plating, levels(R::Terran, 100, 75, U::Terran_Armory, U::Terran_Science_Facility, U::Terran_Science_Facility)},
                    {G::Terran_Ship_Plating, levels(R::Terran, 150, 75, U::Terran_Armory, U::Terran_Science_Facility, U::Terran_Science_Facility)},
                    {G::Zerg_Carapace, levels(R::Zerg, 150, 75, U::Zerg_Evolution_Chamber, U::Zerg_Lair, U::Zerg_Hive)},
                    {G::Zerg_Flyer_Carapace, levels(R::Zerg, 150, 75, U::Zerg_Spire, U::Zerg_Lair, U::Zerg_Hive)},
                    {G::Protoss_Ground_Armor, levels(R::Protoss, 100, 75, U::Protoss_Forge, U::Protoss_Templar_Archives, U::Protoss_Templar_Archives)},
                    {G::Protoss_Air_Armor, levels(R::Protoss, 150, 75, U::Protoss_Cybernetics_Core, U::Protoss_Fleet_Beacon, U::Protoss_Fleet_Beacon)},
                    {G::Terran_Infantry_Weapons, levels(R::Terran, 100, 75, U::Terran_Engineering_Bay, U::Terran_Science_Facility, U::Terran_Science_Facility)},
                    {G::Terran_Vehicle_Weapons, levels(R::Terran, 100, 75, U::Terran_Armory, U::Terran_Science_Facility, U::Terran_Science_Facility)},
                    {G::Terran_Ship_Weapons, levels(R::Terran, 100, 50, U::Terran_Armory, U::Terran_Science_Facility, U::Terran_Science_Facility)},
                    {G::Zerg_Melee_Attacks, levels(R::Zerg, 100, 50, U::Zerg_Evolution_Chamber, U::Zerg_Lair, U::Zerg_Hive)},
                    {G::Zerg_Missile_Attacks, levels(R::Zerg, 100, 50, U::Zerg_Evolution_Chamber, U::Zerg_Lair, U::Zerg_Hive)},
                    {G::Zerg_Flyer_Attacks, levels(R::Zerg, 100, 75, U::Zerg_Spire, U::Zerg_Lair, U::Zerg_Hive)},
                    {G::Protoss_Ground_Weapons, levels(R::Protoss, 100, 50, U::Protoss_Forge, U::Protoss_Templar_Archives, U::Protoss_Templar_Archives)},
                    {G::Protoss_Air_Weapons, levels(R::Protoss, 100, 75, U::Protoss_Cybernetics_Core, U::Protoss_Fleet_Beacon, U::Protoss_Fleet_Beacon)},
                    {G::Protoss_Plasma_Shields, levels(R::Protoss, 200, 100, U::Protoss_Forge, U::Protoss_Cybernetics_Core, U::Protoss_Cybernetics_Core)},

                    {G::U_238_Shells, single(R::Terran, 150, 1500, U::Terran_Academy, {U::Terran_Marine})},
                    {G::Ion_Thrusters, single(R::Terran, 100, 1500, U::Terran_Machine_Shop, {U::Terran_Vulture})},
                    {G::Titan_Reactor, single(R::Terran, 150, 2500, U::Terran_Science_Facility, {U::Terran_Science_Vessel})},
                    {G::Ocular_Implants, single(R::Terran, 100, 2500, U::Terran_Covert_Ops, {U::Terran_Ghost})},
                    {G::Moebius_Reactor, single(R::Terran, 150, 2500, U::Terran_Covert_Ops, {U::Terran_Ghost})},
                    {G::Apollo_Reactor, single(R::Terran, 200, 2500, U::Terran_Control_Tower, {U::Terran_Wraith})},
                    {G::Colossus_Reactor, single(R::Terran, 150, 2500, U::Terran_Physics_Lab, {U::Terran_Battlecruiser})},
                    {G::Caduceus_Reactor, single(R::Terran, 150, 2500, U::Terran_Academy, {U::Terran_Medic})},
                    {G::Charon_Boosters, single(R::Terran, 100, 2000, U::Terran_Machine_Shop, {U::Terran_Goliath}, U::Terran_Armory)},

                    {G::Ventral_Sacs, single(R::Zerg, 200, 2400, U::Zerg_Lair, {U::Zerg_Overlord})},
                    {G::Antennae, single(R::Zerg, 150, 2000, U::Zerg_Lair, {U::Zerg_Overlord})},
                    {G::Pneumatized_Carapace, single(R::Zerg, 150, 2000, U::Zerg_Lair, {U::Zerg_Overlord})},
                    {G::Metabolic_Boost, single(R::Zerg, 100, 1500, U::Zerg_Spawning_Pool, {U::Zerg_Zergling})},
                    {G::Adrenal_Glands, single(R::Zerg, 200, 1500, U::Zerg_Spawning_Pool, {U::Zerg_Zergling}, U::Zerg_Hive)},
                    {G::Muscular_Augments, single(R::Zerg, 150, 1500, U::Zerg_Hydralisk_Den, {U::Zerg_Hydralisk}, U::Zerg_Lair)},
                    {G::Grooved_Spines, single(R::Zerg, 150, 1500, U::Zerg_Hydralisk_Den, {U::Zerg_Hydralisk}, U::Zerg_Lair)},
                    {G::Gamete_Meiosis, single(R::Zerg, 150, 2500, U::Zerg_Queens_Nest, {U::Zerg_Queen})},
                    {G::Metasynaptic_Node, single(R::Zerg, 150, 2500, U::Zerg_Defiler_Mound, {U::Zerg_Defiler})},
                    {G::Chitinous_Plating, single(R::Zerg, 150, 2000, U::Zerg_Ultralisk_Cavern, {U::Zerg_Ultralisk})},
                    {G::Anabolic_Synthesis, single(R::Zerg, 200, 2000, U::Zerg_Ultralisk_Cavern, {U::Zerg_Ultralisk})},

                    {G::Singularity_Charge, single(R::Protoss, 150, 2500, U::Protoss_Cybernetics_Core, {U::Protoss_Dragoon})},
                    {G::Leg_Enhancements, single(R::Protoss, 150, 2000, U::Protoss_Citadel_of_Adun, {U::Protoss_Zealot})},
                    {G::Scarab_Damage, single(R::Protoss, 200, 2500, U::Protoss_Robotics_Support_Bay, {U::Protoss_Scarab})},
                    {G::Reaver_Capacity, single(R::Protoss, 200, 2500, U::Protoss_Robotics_Support_Bay, {U::Protoss_Reaver})},
                    {G::Gravitic_Drive, single(R::Protoss, 200, 2500, U::Protoss_Robotics_Support_Bay, {U::Protoss_Shuttle})},
                    {G::Sensor_Array, single(R::Protoss, 150, 2000, U::Protoss_Observatory, {U::Protoss_Observer})},
                    {G::Gravitic_Boosters, single(R::Protoss, 150, 2000, U::Protoss_Observatory, {U::Protoss_Observer})},
                    {G::Khaydarin_Amulet, single(R::Protoss, 150, 2500, U::Protoss_Templar_Archives, {U::Protoss_High_Templar})},
                    {G::Apial_Sensors, single(R::Protoss, 100, 2500, U::Protoss_Fleet_Beacon, {U::Protoss_Scout})},
                    {G::Gravitic_Thrusters, single(R::Protoss, 200, 2500, U::Protoss_Fleet_Beacon, {U::Protoss_Scout})},
                    {G::Carrier_Capacity, single(R::Protoss, 100, 1500, U::Protoss_Fleet_Beacon, {U::Protoss_Carrier})},
                    {G::Khaydarin_Core, single(R::Protoss, 150, 2500, U::Protoss_Arbiter_Tribunal, {U::Protoss_Arbiter})},
                    {G::Argus_Jewel, single(R::Protoss, 100, 2500, U::Protoss_Fleet_Beacon, {U::Protoss_Corsair})},
                    {G::Argus_Talisman, single(R::Protoss, 150, 2500, U::Protoss_Templar_Archives, {U::Protoss_Dark_Archon})},
                };
                std::array<UpgradeData, G::MAX> all{};
                for (const Row &row : rows) all[std::size_t(row.id)] = row.data;
                return all;
            }();
            return data;
        }

        const UpgradeData &dataOf(int id) { return table()[std::size_t(id)]; }

        // The units an armour, weapon or shield level applies to, read from the unit data so the two agree.
        std::vector<UnitType> derivedUsers(UpgradeType upgrade)
        {
            std::vector<UnitType> users;
            for (UnitType unit : UnitTypes::allUnitTypes())
            {
                const bool uses = upgrade == UpgradeTypes::Protoss_Plasma_Shields
                                      ? unit.getRace() == Races::Protoss && unit.maxShields() > 0
                                      : unit.armorUpgrade() == upgrade || unit.groundWeapon().upgradeType() == upgrade ||
                                            unit.airWeapon().upgradeType() == upgrade;
                if (uses) users.push_back(unit);
            }
            return users;
        }
    }

    const std::string &UpgradeType::nameOf(int id)
    {
        static const std::array<std::string, UpgradeTypes::Enum::MAX> names{
            "Terran_Infantry_Armor", "Terran_Vehicle_Plating", "Terran_Ship_Plating", "Zerg_Carapace",
            "Zerg_Flyer_Carapace", "Protoss_Ground_Armor", "Protoss_Air_Armor", "Terran_Infantry_Weapons",
            "Terran_Vehicle_Weapons", "Terran_Ship_Weapons", "Zerg_Melee_Attacks", "Zerg_Missile_Attacks",
            "Zerg_Flyer_Attacks", "Protoss_Ground_Weapons", "Protoss_Air_Weapons", "Protoss_Plasma_Shields",
            "U_238_Shells", "Ion_Thrusters", "Unused_18", "Titan_Reactor", "Ocular_Implants",
            "Moebius_Reactor", "Apollo_Reactor", "Colossus_Reactor", "Ventral_Sacs", "Antennae",
            "Pneumatized_Carapace", "Metabolic_Boost", "Adrenal_Glands", "Muscular_Augments", "Grooved_Spines",
            "Gamete_Meiosis", "Metasynaptic_Node", "Singularity_Charge", "Leg_Enhancements", "Scarab_Damage",
            "Reaver_Capacity", "Gravitic_Drive", "Sensor_Array", "Gravitic_Boosters", "Khaydarin_Amulet",
            "Apial_Sensors", "Gravitic_Thrusters", "Carrier_Capacity", "Khaydarin_Core", "Unused_45",
            "Unused_46", "Argus_Jewel", "Unused_48", "Argus_Talisman", "Unused_50", "Caduceus_Reactor",
            "Chitinous_Plating", "Anabolic_Synthesis", "Charon_Boosters", "Unused_55", "Unused_56",
            "Unused_57", "Unused_58", "Unused_59", "Upgrade_60", "None", "Unknown"};
        return detail::nameAt(names, id);
    }

    const std::vector<UpgradeType> &UpgradeTypes::allUpgradeTypes()
    {
        static const auto all = detail::allOf<UpgradeType>(Enum::MAX);
        return all;
    }

    const std::vector<UpgradeType> &UpgradeTypes::upgradesOfRace(Race race)
    {
        static const auto byRace = [] {
            std::array<std::vector<UpgradeType>, Races::Enum::MAX> lists;
            for (UpgradeType upgrade : allUpgradeTypes()) lists[std::size_t(upgrade.getRace().getID())].push_back(upgrade);
            return lists;
        }();
        return byRace[std::size_t(race.getID())];
    }

    Race UpgradeType::getRace() const { return Race(dataOf(getID()).race); }

    int UpgradeType::mineralPrice(int level) const
    {
        const UpgradeData &d = dataOf(getID());
        return d.minerals + (level > 1 ? level - 1 : 0) * d.mineralFactor;
    }

    int UpgradeType::mineralPriceFactor() const { return dataOf(getID()).mineralFactor; }

    int UpgradeType::gasPrice(int level) const
    {
        const UpgradeData &d = dataOf(getID());
        return d.gas + (level > 1 ? level - 1 : 0) * d.gasFactor;
    }

    int UpgradeType::gasPriceFactor() const { return dataOf(getID()).gasFactor; }

    int UpgradeType::upgradeTime(int level) const
    {
        const UpgradeData &d = dataOf(getID());
        return d.time + (level > 1 ? level - 1 : 0) * d.timeFactor;
    }

    int UpgradeType::upgradeTimeFactor() const { return dataOf(getID()).timeFactor; }
    int UpgradeType::maxRepeats() const { return dataOf(getID()).maxRepeats; }
    UnitType UpgradeType::whatUpgrades() const { return UnitType(dataOf(getID()).upgrader); }

    UnitType UpgradeType::whatsRequired(int level) const
    {
        if (level < 1 || level > 3) return UnitTypes::None;
        return UnitType(dataOf(getID()).required[std::size_t(level - 1)]);
    }

    const std::vector<UnitType> &UpgradeType::whatUses() const
    {
        static const auto users = [] {
            std::array<std::vector<UnitType>, UpgradeTypes::Enum::MAX> lists;
            for (UpgradeType upgrade : UpgradeTypes::allUpgradeTypes())
            {
                auto &list = lists[std::size_t(upgrade.getID())];
                if (upgrade.getID() <= UpgradeTypes::Enum::Protoss_Plasma_Shields) list = derivedUsers(upgrade);
                else
                    for (int unit : dataOf(upgrade.getID()).users) list.push_back(UnitType(unit));
            }
            return lists;
        }();
        return users[std::size_t(getID())];
    }
}
