/*
 * Answers questions about a tech from a table indexed by id, which is filled from
 * detail::techTypeRows on first use and is read-only afterwards. The accessors fetch the row
 * through dataOf and wrap its plain ids in their types. Lookups are not range-checked, so an id
 * has to lie from 0 to below T::MAX. An id without a row keeps the TechTypeRow defaults, which
 * means prices of 0 and None for related types.
 */
#include "BWAPI/TechType.h"

#include "BWAPI/Order.h"
#include "BWAPI/Race.h"
#include "BWAPI/UnitType.h"
#include "BWAPI/WeaponType.h"
#include "NameTable.h"
#include "TechTypeData.h"

#include <array>

namespace BWAPI
{
    namespace
    {
        namespace T = TechTypes::Enum;
        using detail::TechTypeRow;

        // The tech data indexed by id, with the user list the query hands out by reference.
        struct TechData
        {
            TechTypeRow row;
            // The row's users converted from plain ids once, so whatUses can return a reference
            // instead of building a vector per call.
            std::vector<UnitType> users;
        };

        const std::array<TechData, T::MAX> &table()
        {
            // The lambda runs on the first call only, and the language makes that initialization
            // thread-safe.
            static const auto data = [] {
                std::array<TechData, T::MAX> all{};
                for (const TechTypeRow &row : detail::techTypeRows())
                {
                    // Placed by the row's own id and not by its position, so gaps between ids do
                    // no harm.
                    TechData &d = all[std::size_t(row.id)];
                    d.row = row;
                    for (int unit : row.users) d.users.push_back(UnitType(unit));
                }
                return all;
            }();
            return data;
        }

        const TechTypeRow &dataOf(int id) { return table()[std::size_t(id)].row; }
    }

    const std::string &TechType::nameOf(int id)
    {
        // The Unused entries hold their places so that later names keep their ids, such as Healing
        // at 34.
        static const std::array<std::string, TechTypes::Enum::MAX> names{
            "Stim_Packs", "Lockdown", "EMP_Shockwave", "Spider_Mines", "Scanner_Sweep", "Tank_Siege_Mode",
            "Defensive_Matrix", "Irradiate", "Yamato_Gun", "Cloaking_Field", "Personnel_Cloaking", "Burrowing",
            "Infestation", "Spawn_Broodlings", "Dark_Swarm", "Plague", "Consume", "Ensnare", "Parasite",
            "Psionic_Storm", "Hallucination", "Recall", "Stasis_Field", "Archon_Warp", "Restoration",
            "Disruption_Web", "Unused_26", "Mind_Control", "Dark_Archon_Meld", "Feedback", "Optical_Flare",
            "Maelstrom", "Lurker_Aspect", "Unused_33", "Healing", "Unused_35", "Unused_36", "Unused_37",
            "Unused_38", "Unused_39", "Unused_40", "Unused_41", "Unused_42", "Unused_43", "None", "Nuclear_Strike",
            "Unknown"};
        return detail::nameAt(names, id);
    }

    const std::vector<TechType> &TechTypes::allTechTypes()
    {
        // Built from the rows, so ids without one are left out of the list.
        static const auto all = [] {
            std::vector<TechType> types;
            for (const TechTypeRow &row : detail::techTypeRows()) types.push_back(TechType(row.id));
            return types;
        }();
        return all;
    }

    Race TechType::getRace() const { return Race(dataOf(getID()).race); }
    int TechType::mineralPrice() const { return dataOf(getID()).minerals; }
    int TechType::gasPrice() const { return dataOf(getID()).gas; }
    int TechType::researchTime() const { return dataOf(getID()).time; }
    int TechType::energyCost() const { return dataOf(getID()).energy; }
    UnitType TechType::whatResearches() const { return UnitType(dataOf(getID()).researcher); }
    WeaponType TechType::getWeapon() const { return WeaponType(dataOf(getID()).weapon); }
    // Tests a single bit. A tech with both bits set answers true here and in targetsPosition.
    bool TechType::targetsUnit() const { return dataOf(getID()).targeting & detail::OnUnit; }
    bool TechType::targetsPosition() const { return dataOf(getID()).targeting & detail::OnPosition; }
    Order TechType::getOrder() const { return Order(dataOf(getID()).order); }
    UnitType TechType::requiredUnit() const { return UnitType(dataOf(getID()).requiredUnit); }

    // The reference points into the static table and stays valid between calls.
    const std::vector<UnitType> &TechType::whatUses() const { return table()[std::size_t(getID())].users; }
}
