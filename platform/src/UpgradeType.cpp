/*
 * Looks up an upgrade's static data by using its id as an index into one table, built from
 * detail::upgradeTypeRows() on first use and unchanged afterwards. The data queries read one row,
 * wrapping stored ids in their types or working out a level's cost; names come from a separate
 * array. The full list and the lists by race are also built once, from the same rows, so an id
 * without a row appears in neither.
 */
#include "BWAPI/UpgradeType.h"

#include "BWAPI/Race.h"
#include "BWAPI/UnitType.h"
#include "BWAPI/WeaponType.h"
#include "NameTable.h"
#include "UpgradeTypeData.h"

#include <array>

namespace BWAPI
{
    namespace
    {
        namespace G = UpgradeTypes::Enum;
        using detail::UpgradeTypeRow;

        // The upgrade data indexed by id, with the user list the query hands out by reference.
        struct UpgradeData
        {
            UpgradeTypeRow row;
            std::vector<UnitType> users;
        };

        // Entries start at their defaults, so an id without a row answers with None, zero costs
        // and no users.
        const std::array<UpgradeData, G::MAX> &table()
        {
            static const auto data = [] {
                std::array<UpgradeData, G::MAX> all{};
                for (const UpgradeTypeRow &row : detail::upgradeTypeRows())
                {
                    // Rows are placed by their id, not their position. Ids must be unique: a
                    // second row with the same id would replace the first but add to its users.
                    UpgradeData &d = all[std::size_t(row.id)];
                    d.row = row;
                    for (int unit : row.users) d.users.push_back(UnitType(unit));
                }
                return all;
            }();
            return data;
        }

        // The index is not checked, so id must lie in 0 to MAX - 1.
        const UpgradeTypeRow &dataOf(int id) { return table()[std::size_t(id)].row; }
    }

    const std::string &UpgradeType::nameOf(int id)
    {
        // A name's position is its id ("Unused_18" is at index 18), so dropping an unused entry
        // would shift every name after it.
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
        static const auto all = [] {
            std::vector<UpgradeType> types;
            for (const UpgradeTypeRow &row : detail::upgradeTypeRows()) types.push_back(UpgradeType(row.id));
            return types;
        }();
        return all;
    }

    // Each list keeps the order of allUpgradeTypes, and a race without upgrades gets an empty one.
    // The race id indexes the array unchecked.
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
        const UpgradeTypeRow &d = dataOf(getID());
        // Level 1 and below cost the base price. With base 100 and factor 75, level 3 costs 100 +
        // 2 x 75 = 250; maxRepeats sets no limit here.
        return d.minerals + (level > 1 ? level - 1 : 0) * d.mineralFactor;
    }

    int UpgradeType::mineralPriceFactor() const { return dataOf(getID()).mineralFactor; }

    int UpgradeType::gasPrice(int level) const
    {
        const UpgradeTypeRow &d = dataOf(getID());
        return d.gas + (level > 1 ? level - 1 : 0) * d.gasFactor;
    }

    int UpgradeType::gasPriceFactor() const { return dataOf(getID()).gasFactor; }

    int UpgradeType::upgradeTime(int level) const
    {
        const UpgradeTypeRow &d = dataOf(getID());
        return d.time + (level > 1 ? level - 1 : 0) * d.timeFactor;
    }

    int UpgradeType::upgradeTimeFactor() const { return dataOf(getID()).timeFactor; }
    int UpgradeType::maxRepeats() const { return dataOf(getID()).maxRepeats; }
    UnitType UpgradeType::whatUpgrades() const { return UnitType(dataOf(getID()).upgrader); }

    UnitType UpgradeType::whatsRequired(int level) const
    {
        const UpgradeTypeRow &d = dataOf(getID());
        switch (level)
        {
        case 1: return UnitType(d.required1);
        case 2: return UnitType(d.required2);
        case 3: return UnitType(d.required3);
        // Levels outside 1 to 3 give None, just like a level whose row names no requirement.
        default: return UnitTypes::None;
        }
    }

    // Hands out the typed list kept beside the row, because the row itself holds only plain ids.
    const std::vector<UnitType> &UpgradeType::whatUses() const { return table()[std::size_t(getID())].users; }
}
