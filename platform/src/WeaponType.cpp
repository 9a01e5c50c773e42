/*
 * Answers queries about a weapon's static data by using its id as an index into one table, which
 * is filled from detail::weaponTypeRows() on first use and stays unchanged afterwards. The getters
 * go through dataOf to a single field of the row and return it as a number, wrap it in its type,
 * or test one bit of the target mask. Names come from an array of their own, also indexed by id,
 * and the list of all weapons is built once straight from the rows.
 */
#include "BWAPI/WeaponType.h"

#include "BWAPI/DamageType.h"
#include "BWAPI/ExplosionType.h"
#include "BWAPI/TechType.h"
#include "BWAPI/UnitType.h"
#include "BWAPI/UpgradeType.h"
#include "NameTable.h"
#include "WeaponTypeData.h"

#include <array>

namespace BWAPI
{
    namespace
    {
        namespace W = WeaponTypes::Enum;
        using detail::WeaponTypeRow;

        // Every slot starts as a default row, so an id that no row claims answers with None for
        // its types, zero for its numbers and false for its targets. The table is built inside the
        // function, so it is ready whenever the first caller needs it.
        const std::array<WeaponTypeRow, W::MAX> &table()
        {
            static const auto data = [] {
                std::array<WeaponTypeRow, W::MAX> all{};
                // The row's own id picks the slot, so gaps between ids do no harm to the lookup;
                // if two rows shared an id, the later one would win.
                for (const WeaponTypeRow &row : detail::weaponTypeRows()) all[std::size_t(row.id)] = row;
                return all;
            }();
            return data;
        }

        // There is no range check, so id must lie in 0 to MAX - 1. The reference points into the
        // static table and needs no copy.
        const WeaponTypeRow &dataOf(int id) { return table()[std::size_t(id)]; }
    }

    const std::string &WeaponType::nameOf(int id)
    {
        // The position in this array is the weapon id: "Unused_14" sits at index 14, and "None"
        // and "Unknown" close the list after "Unused_129". Unused ids need their entry, or every
        // later name would belong to the wrong weapon.
        static const std::array<std::string, WeaponTypes::Enum::MAX> names{
            "Gauss_Rifle", "Gauss_Rifle_Jim_Raynor", "C_10_Canister_Rifle",
            "C_10_Canister_Rifle_Sarah_Kerrigan", "Fragmentation_Grenade", "Fragmentation_Grenade_Jim_Raynor",
            "Spider_Mines", "Twin_Autocannons", "Hellfire_Missile_Pack", "Twin_Autocannons_Alan_Schezar",
            "Hellfire_Missile_Pack_Alan_Schezar", "Arclite_Cannon", "Arclite_Cannon_Edmund_Duke",
            "Fusion_Cutter", "Unused_14", "Gemini_Missiles", "Burst_Lasers", "Gemini_Missiles_Tom_Kazansky",
            "Burst_Lasers_Tom_Kazansky", "ATS_Laser_Battery", "ATA_Laser_Battery", "ATS_Laser_Battery_Hero",
            "ATA_Laser_Battery_Hero", "ATS_Laser_Battery_Hyperion", "ATA_Laser_Battery_Hyperion",
            "Flame_Thrower", "Flame_Thrower_Gui_Montag", "Arclite_Shock_Cannon",
            "Arclite_Shock_Cannon_Edmund_Duke", "Longbolt_Missile", "Yamato_Gun", "Nuclear_Strike", "Lockdown",
            "EMP_Shockwave", "Irradiate", "Claws", "Claws_Devouring_One", "Claws_Infested_Kerrigan",
            "Needle_Spines", "Needle_Spines_Hunter_Killer", "Kaiser_Blades", "Kaiser_Blades_Torrasque",
            "Toxic_Spores", "Spines", "Unused_44", "Unused_45", "Acid_Spore", "Acid_Spore_Kukulza",
            "Glave_Wurm", "Glave_Wurm_Kukulza", "Unused_50", "Unused_51", "Seeker_Spores",
            "Subterranean_Tentacle", "Suicide_Infested_Terran", "Suicide_Scourge", "Parasite",
            "Spawn_Broodlings", "Ensnare", "Dark_Swarm", "Plague", "Consume", "Particle_Beam", "Unused_63",
            "Psi_Blades", "Psi_Blades_Fenix", "Phase_Disruptor", "Phase_Disruptor_Fenix", "Unused_68",
            "Psi_Assault", "Psionic_Shockwave", "Psionic_Shockwave_TZ_Archon", "Unused_72",
            "Dual_Photon_Blasters", "Anti_Matter_Missiles", "Dual_Photon_Blasters_Mojo",
            "Anti_Matter_Missiles_Mojo", "Phase_Disruptor_Cannon", "Phase_Disruptor_Cannon_Danimoth",
            "Pulse_Cannon", "STS_Photon_Cannon", "STA_Photon_Cannon", "Scarab", "Stasis_Field",
            "Psionic_Storm", "Warp_Blades_Zeratul", "Warp_Blades_Hero", "Unused_87", "Unused_88", "Unused_89",
            "Unused_90", "Unused_91", "Platform_Laser_Battery", "Independant_Laser_Battery", "Unused_94",
            "Unused_95", "Twin_Autocannons_Floor_Trap", "Hellfire_Missile_Pack_Wall_Trap",
            "Flame_Thrower_Wall_Trap", "Hellfire_Missile_Pack_Floor_Trap", "Neutron_Flare", "Disruption_Web",
            "Restoration", "Halo_Rockets", "Corrosive_Acid", "Mind_Control", "Feedback", "Optical_Flare",
            "Maelstrom", "Subterranean_Spines", "Unused_110", "Warp_Blades", "C_10_Canister_Rifle_Samir_Duran",
            "C_10_Canister_Rifle_Infested_Duran", "Dual_Photon_Blasters_Artanis",
            "Anti_Matter_Missiles_Artanis", "C_10_Canister_Rifle_Alexei_Stukov", "Unused_117", "Unused_118",
            "Unused_119", "Unused_120", "Unused_121", "Unused_122", "Unused_123", "Unused_124", "Unused_125",
            "Unused_126", "Unused_127", "Unused_128", "Unused_129", "None", "Unknown"};
        return detail::nameAt(names, id);
    }

    // Walks the rows rather than the table, because the table also has default slots for ids
    // without a row, and those would turn up as extra None entries. The order is that of the rows.
    const std::vector<WeaponType> &WeaponTypes::allWeaponTypes()
    {
        static const auto all = [] {
            std::vector<WeaponType> types;
            for (const WeaponTypeRow &row : detail::weaponTypeRows()) types.push_back(WeaponType(row.id));
            return types;
        }();
        return all;
    }

    TechType WeaponType::getTech() const { return TechType(dataOf(getID()).tech); }
    // A row stores a single user id, so this gives one unit type even if several could carry the
    // weapon.
    UnitType WeaponType::whatUses() const { return UnitType(dataOf(getID()).user); }
    // The damage getters return the stored numbers as they are; bonus, factor and upgrade levels
    // are not combined here, which is left to the caller.
    int WeaponType::damageAmount() const { return dataOf(getID()).damage; }
    int WeaponType::damageBonus() const { return dataOf(getID()).bonus; }
    int WeaponType::damageCooldown() const { return dataOf(getID()).cooldown; }
    int WeaponType::damageFactor() const { return dataOf(getID()).factor; }
    UpgradeType WeaponType::upgradeType() const { return UpgradeType(dataOf(getID()).upgrade); }
    DamageType WeaponType::damageType() const { return DamageType(dataOf(getID()).damageType); }
    ExplosionType WeaponType::explosionType() const { return ExplosionType(dataOf(getID()).explosion); }
    int WeaponType::minRange() const { return dataOf(getID()).minRange; }
    int WeaponType::maxRange() const { return dataOf(getID()).maxRange; }
    int WeaponType::innerSplashRadius() const { return dataOf(getID()).innerSplash; }
    int WeaponType::medianSplashRadius() const { return dataOf(getID()).medianSplash; }
    int WeaponType::outerSplashRadius() const { return dataOf(getID()).outerSplash; }
    // Masking leaves either zero or the one bit asked for, and the conversion to bool turns any
    // non-zero result into true. A mask of 3 (air and ground) gives 3 & 1 = 1 here and 3 & 2 = 2
    // for targetsGround, so both are true.
    bool WeaponType::targetsAir() const { return dataOf(getID()).targets & detail::TargetsAir; }
    bool WeaponType::targetsGround() const { return dataOf(getID()).targets & detail::TargetsGround; }
    bool WeaponType::targetsMechanical() const { return dataOf(getID()).targets & detail::TargetsMechanical; }
    bool WeaponType::targetsOrganic() const { return dataOf(getID()).targets & detail::TargetsOrganic; }
    bool WeaponType::targetsNonBuilding() const { return dataOf(getID()).targets & detail::TargetsNonBuilding; }
    bool WeaponType::targetsNonRobotic() const { return dataOf(getID()).targets & detail::TargetsNonRobotic; }
    bool WeaponType::targetsTerrain() const { return dataOf(getID()).targets & detail::TargetsTerrain; }
    // This is a bit of its own (128), not worked out from the organic and mechanical bits: a mask
    // of 12, with both of those set, still gives false.
    bool WeaponType::targetsOrgOrMech() const { return dataOf(getID()).targets & detail::TargetsOrgOrMech; }
    // The bit's value is 256, beyond eight bits, so the mask must stay wider than a byte for this
    // test to work.
    bool WeaponType::targetsOwn() const { return dataOf(getID()).targets & detail::TargetsOwn; }
}
