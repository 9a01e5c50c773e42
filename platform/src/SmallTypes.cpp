/*
 * Gives names and full lists to several small id types, and holds two rules: how damage scales
 * with unit size, and which commands store their position in tiles. The nameOf functions pass a
 * static table and the id to detail::nameAt, so a name's place in its table has to equal its enum
 * value. The lists are built by detail::allOf on the first call and handed out by reference from
 * then on.
 */
#include "BWAPI/DamageType.h"
#include "BWAPI/Error.h"
#include "BWAPI/ExplosionType.h"
#include "BWAPI/Race.h"
#include "BWAPI/UnitCommandType.h"
#include "BWAPI/UnitSizeType.h"
#include "NameTable.h"

namespace BWAPI
{
    const std::string &Race::nameOf(int id)
    {
        // Sized by MAX, so one name too many fails to compile, but one too few leaves an empty
        // string at the end. It is static because the caller receives a reference that must
        // outlive this call.
        static const std::array<std::string, Races::Enum::MAX> names{
            "Zerg", "Terran", "Protoss", "Other", "Unused", "Select", "Random", "None", "Unknown"};
        return detail::nameAt(names, id);
    }

    const std::vector<Race> &Races::allRaces()
    {
        // Enum means Races::Enum here, since the body is looked up in the scope of Races. The
        // other lists in this file rely on the same lookup.
        static const auto all = detail::allOf<Race>(Enum::MAX);
        return all;
    }

    const std::string &UnitSizeType::nameOf(int id)
    {
        static const std::array<std::string, UnitSizeTypes::Enum::MAX> names{
            "Independent", "Small", "Medium", "Large", "None", "Unknown"};
        return detail::nameAt(names, id);
    }

    const std::vector<UnitSizeType> &UnitSizeTypes::allUnitSizeTypes()
    {
        static const auto all = detail::allOf<UnitSizeType>(Enum::MAX);
        return all;
    }

    const std::string &DamageType::nameOf(int id)
    {
        static const std::array<std::string, DamageTypes::Enum::MAX> names{
            "Independent", "Explosive", "Concussive", "Normal", "Ignore_Armor", "None", "Unknown"};
        return detail::nameAt(names, id);
    }

    // Returns the share of damage that gets through, in 256ths: 64 is a quarter, 128 a half, 192
    // three quarters and 256 all of it. Explosive damage of 20 against a Small unit becomes 20 *
    // 128 / 256 = 10.
    int DamageType::damageRatio256(UnitSizeType size) const
    {
        switch (getID())
        {
        case DamageTypes::Enum::Explosive:
            if (size == UnitSizeTypes::Small) return 128;
            if (size == UnitSizeTypes::Medium) return 192;
            // Large ends up here, and so do the sizes Independent, None and Unknown.
            return 256;
        case DamageTypes::Enum::Concussive:
            if (size == UnitSizeTypes::Medium) return 128;
            if (size == UnitSizeTypes::Large) return 64;
            // Small takes full concussive damage, the reverse of the explosive case.
            return 256;
        // These are not real damage types, so they must not fall into the default and count as
        // full damage.
        case DamageTypes::Enum::None:
        case DamageTypes::Enum::Unknown:
            return 0;
        // Independent, Normal and Ignore_Armor do not depend on size. Skipping the armor is not
        // expressed by this ratio.
        default:
            return 256;
        }
    }

    const std::vector<DamageType> &DamageTypes::allDamageTypes()
    {
        static const auto all = detail::allOf<DamageType>(Enum::MAX);
        return all;
    }

    const std::string &ExplosionType::nameOf(int id)
    {
        // None comes first here, at index 0, whereas the other tables in this file keep it next to
        // last.
        static const std::array<std::string, ExplosionTypes::Enum::MAX> names{
            "None", "Normal", "Radial_Splash", "Enemy_Splash", "Lockdown", "Nuclear_Missile", "Parasite",
            "Broodlings", "EMP_Shockwave", "Irradiate", "Ensnare", "Plague", "Stasis_Field", "Dark_Swarm",
            "Consume", "Yamato_Gun", "Restoration", "Disruption_Web", "Corrosive_Acid", "Mind_Control",
            "Feedback", "Optical_Flare", "Maelstrom", "Unused", "Air_Splash", "Unknown"};
        return detail::nameAt(names, id);
    }

    const std::vector<ExplosionType> &ExplosionTypes::allExplosionTypes()
    {
        static const auto all = detail::allOf<ExplosionType>(Enum::MAX);
        return all;
    }

    const std::string &Error::nameOf(int id)
    {
        static const std::array<std::string, Errors::Enum::MAX> names{
            "Unit_Does_Not_Exist", "Unit_Not_Visible", "Unit_Not_Owned", "Unit_Busy", "Incompatible_UnitType",
            "Incompatible_TechType", "Incompatible_State", "Already_Researched", "Fully_Upgraded",
            "Currently_Researching", "Currently_Upgrading", "Insufficient_Minerals", "Insufficient_Gas",
            "Insufficient_Supply", "Insufficient_Energy", "Insufficient_Tech", "Insufficient_Ammo",
            "Insufficient_Space", "Invalid_Tile_Position", "Unbuildable_Location", "Unreachable_Location",
            "Out_Of_Range", "Unable_To_Hit", "Access_Denied", "File_Not_Found", "Invalid_Parameter", "None",
            "Unknown"};
        return detail::nameAt(names, id);
    }

    const std::vector<Error> &Errors::allErrors()
    {
        static const auto all = detail::allOf<Error>(Enum::MAX);
        return all;
    }

    const std::string &UnitCommandType::nameOf(int id)
    {
        static const std::array<std::string, UnitCommandTypes::Enum::MAX> names{
            "Attack_Move", "Attack_Unit", "Build", "Build_Addon", "Train", "Morph", "Research", "Upgrade",
            "Set_Rally_Position", "Set_Rally_Unit", "Move", "Patrol", "Hold_Position", "Stop", "Follow",
            "Gather", "Return_Cargo", "Repair", "Burrow", "Unburrow", "Cloak", "Decloak", "Siege", "Unsiege",
            "Lift", "Land", "Load", "Unload", "Unload_All", "Unload_All_Position", "Right_Click_Position",
            "Right_Click_Unit", "Halt_Construction", "Cancel_Construction", "Cancel_Addon", "Cancel_Train",
            "Cancel_Train_Slot", "Cancel_Morph", "Cancel_Research", "Cancel_Upgrade", "Use_Tech",
            "Use_Tech_Position", "Use_Tech_Unit", "Place_COP", "None", "Unknown"};
        return detail::nameAt(names, id);
    }

    // UnitCommand relies on this to tell whether its x and y count tiles or pixels. A new command
    // that stores tiles has to be listed here, or its position would be read 32 times too small.
    bool UnitCommandType::positionInTiles() const
    {
        const int id = getID();
        return id == UnitCommandTypes::Enum::Build || id == UnitCommandTypes::Enum::Land ||
               id == UnitCommandTypes::Enum::Place_COP;
    }

    const std::vector<UnitCommandType> &UnitCommandTypes::allUnitCommandTypes()
    {
        static const auto all = detail::allOf<UnitCommandType>(Enum::MAX);
        return all;
    }
}
