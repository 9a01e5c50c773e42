/*
 * Does for weapons what a typed id needs: it fixes the numbers in an enum, wraps a number in a
 * class that answers questions about damage, range and targets, and then names the wrapped values
 * as constants. The enum has to come first, since the class uses Unknown as a base argument and
 * None as its default id, and the constants have to come last, since they need the complete class.
 * The related tech, unit, upgrade, damage and explosion types are only forward declared, so a
 * caller of the queries returning them must include their definitions.
 */
#pragma once

#include "Type.h"

#include <vector>

namespace BWAPI
{
    // These five types appear below only as return types of declared methods, which does not need
    // their definitions. Keeping it that way avoids include cycles between headers that refer to
    // one another.
    class TechType;
    class UnitType;
    class UpgradeType;
    class DamageType;
    class ExplosionType;

    namespace WeaponTypes
    {
        namespace Enum
        {
            // The game's own weapon numbering.
            enum Enum
            {
                // This row runs 0 to 3, each name being one more than the one before. Id 0 is a
                // real weapon, so a zeroed or falsy id must not be read as "no weapon"; None has
                // that role.
                Gauss_Rifle = 0, Gauss_Rifle_Jim_Raynor, C_10_Canister_Rifle, C_10_Canister_Rifle_Sarah_Kerrigan,
                // The explicit number at the start of this and each later row pins it to the
                // game's numbering. A slip inside one row therefore stays within that row, but it
                // can leave a gap or a duplicate value that the compiler does not report.
                Fragmentation_Grenade = 4, Fragmentation_Grenade_Jim_Raynor, Spider_Mines, Twin_Autocannons,
                Hellfire_Missile_Pack = 8, Twin_Autocannons_Alan_Schezar, Hellfire_Missile_Pack_Alan_Schezar,
                // Counting from 11, Fusion_Cutter is 13, the placeholder is 14 and Gemini_Missiles
                // is 15. Deleting the placeholder would move Gemini_Missiles to 14 and leave 15
                // without a name, as Burst_Lasers is fixed at 16.
                Arclite_Cannon = 11, Arclite_Cannon_Edmund_Duke, Fusion_Cutter, Unused_14, Gemini_Missiles,
                Burst_Lasers = 16, Gemini_Missiles_Tom_Kazansky, Burst_Lasers_Tom_Kazansky, ATS_Laser_Battery,
                ATA_Laser_Battery = 20, ATS_Laser_Battery_Hero, ATA_Laser_Battery_Hero, ATS_Laser_Battery_Hyperion,
                ATA_Laser_Battery_Hyperion = 24, Flame_Thrower, Flame_Thrower_Gui_Montag, Arclite_Shock_Cannon,
                Arclite_Shock_Cannon_Edmund_Duke = 28, Longbolt_Missile, Yamato_Gun, Nuclear_Strike, Lockdown,
                EMP_Shockwave = 33, Irradiate, Claws, Claws_Devouring_One, Claws_Infested_Kerrigan, Needle_Spines,
                Needle_Spines_Hunter_Killer = 39, Kaiser_Blades, Kaiser_Blades_Torrasque, Toxic_Spores, Spines,
                // Two placeholders open this row at 44 and 45, so Acid_Spore is 46 and
                // Glave_Wurm_Kukulza closes it at 49.
                Unused_44 = 44, Unused_45, Acid_Spore, Acid_Spore_Kukulza, Glave_Wurm, Glave_Wurm_Kukulza,
                Unused_50 = 50, Unused_51, Seeker_Spores, Subterranean_Tentacle, Suicide_Infested_Terran,
                Suicide_Scourge = 55, Parasite, Spawn_Broodlings, Ensnare, Dark_Swarm, Plague, Consume,
                // Particle_Beam is 62 and the placeholder 63, which puts Psi_Blades on 64 and
                // Phase_Disruptor on 66, right before the 67 of its Fenix variant.
                Particle_Beam = 62, Unused_63, Psi_Blades, Psi_Blades_Fenix, Phase_Disruptor,
                Phase_Disruptor_Fenix = 67, Unused_68, Psi_Assault, Psionic_Shockwave, Psionic_Shockwave_TZ_Archon,
                Unused_72 = 72, Dual_Photon_Blasters, Anti_Matter_Missiles, Dual_Photon_Blasters_Mojo,
                Anti_Matter_Missiles_Mojo = 76, Phase_Disruptor_Cannon, Phase_Disruptor_Cannon_Danimoth,
                Pulse_Cannon = 79, STS_Photon_Cannon, STA_Photon_Cannon, Scarab, Stasis_Field, Psionic_Storm,
                // Warp_Blades_Hero is 86 and the placeholders fill 87 to 91. The plain Warp_Blades
                // is not next to these two: it comes much later, at 111, so variants of a weapon
                // cannot be found by adding to an id.
                Warp_Blades_Zeratul = 85, Warp_Blades_Hero, Unused_87, Unused_88, Unused_89, Unused_90, Unused_91,
                // The two laser batteries are 92 and 93, and the placeholders 94 and 95 lead up to
                // the 96 that opens the trap weapons.
                Platform_Laser_Battery = 92, Independant_Laser_Battery, Unused_94, Unused_95,
                Twin_Autocannons_Floor_Trap = 96, Hellfire_Missile_Pack_Wall_Trap, Flame_Thrower_Wall_Trap,
                Hellfire_Missile_Pack_Floor_Trap = 99, Neutron_Flare, Disruption_Web, Restoration, Halo_Rockets,
                Corrosive_Acid = 104, Mind_Control, Feedback, Optical_Flare, Maelstrom, Subterranean_Spines,
                // The placeholder is 110, Warp_Blades 111, and the two Duran rifles 112 and 113.
                Unused_110 = 110, Warp_Blades, C_10_Canister_Rifle_Samir_Duran, C_10_Canister_Rifle_Infested_Duran,
                Dual_Photon_Blasters_Artanis = 114, Anti_Matter_Missiles_Artanis,
                // From here the placeholders cover 117 to 129 without a break, across three rows,
                // before the two special values.
                C_10_Canister_Rifle_Alexei_Stukov = 116, Unused_117, Unused_118, Unused_119, Unused_120,
                Unused_121 = 121, Unused_122, Unused_123, Unused_124, Unused_125, Unused_126, Unused_127,
                // After the placeholders 128 and 129, None is 130 and Unknown 131. Both are
                // ordinary ids inside the range, so a loop over the ids meets them unless it stops
                // earlier.
                Unused_128 = 128, Unused_129, None, Unknown,
                // Evaluates to 132, one more than Unknown. It follows the last name by counting,
                // so a new entry has to go before it for it to remain the number of ids.
                MAX
            };
        }
    }

    // The class hands itself to its base as a template argument, so the base can deal in
    // WeaponType values without virtual functions. Unknown (131) is the second argument and must
    // be a compile-time constant.
    class WeaponType : public Type<WeaponType, WeaponTypes::Enum::Unknown>
    {
    public:
        // With no argument this yields None (130), not id 0, which would be Gauss_Rifle. Being
        // explicit, it forces an int to be wrapped on purpose, which keeps weapon ids from being
        // mixed up with upgrade ids: 7 is Twin_Autocannons here but Terran_Infantry_Weapons there.
        constexpr explicit WeaponType(int id = WeaponTypes::Enum::None) : Type(id) {}
        // Static, so a raw id can be named without first building a handle.
        static const std::string &nameOf(int id);

        TechType getTech() const;
        UnitType whatUses() const;
        // The damage figures are offered as separate numbers, not as one total, so a caller has to
        // combine the ones it needs.
        int damageAmount() const;
        int damageBonus() const;
        int damageCooldown() const;
        int damageFactor() const;
        // Returns the handle class of the upgrade header by value. That header is not included
        // here, so a caller needs to include it to use the result.
        UpgradeType upgradeType() const;
        DamageType damageType() const;
        ExplosionType explosionType() const;
        int minRange() const;
        int maxRange() const;
        // The splash area is described by three separate radii, each with its own query.
        int innerSplashRadius() const;
        int medianSplashRadius() const;
        int outerSplashRadius() const;
        // Targeting is a set of separate yes or no answers and not one category, so a weapon can
        // say yes to more than one, and a caller should test each condition it depends on.
        bool targetsAir() const;
        bool targetsGround() const;
        bool targetsMechanical() const;
        bool targetsOrganic() const;
        bool targetsNonBuilding() const;
        bool targetsNonRobotic() const;
        bool targetsTerrain() const;
        bool targetsOrgOrMech() const;
        bool targetsOwn() const;
    };

    namespace WeaponTypes
    {
        // WeaponTypes::Gauss_Rifle is a WeaponType, while WeaponTypes::Enum::Gauss_Rifle is an
        // enumerator that converts to int. As namespace-scope constexpr objects they have internal
        // linkage, so including this header in many sources causes no duplicate definitions.
        constexpr WeaponType Gauss_Rifle{Enum::Gauss_Rifle};
        constexpr WeaponType Gauss_Rifle_Jim_Raynor{Enum::Gauss_Rifle_Jim_Raynor};
        constexpr WeaponType C_10_Canister_Rifle{Enum::C_10_Canister_Rifle};
        constexpr WeaponType C_10_Canister_Rifle_Sarah_Kerrigan{Enum::C_10_Canister_Rifle_Sarah_Kerrigan};
        constexpr WeaponType Fragmentation_Grenade{Enum::Fragmentation_Grenade};
        constexpr WeaponType Fragmentation_Grenade_Jim_Raynor{Enum::Fragmentation_Grenade_Jim_Raynor};
        constexpr WeaponType Spider_Mines{Enum::Spider_Mines};
        constexpr WeaponType Twin_Autocannons{Enum::Twin_Autocannons};
        constexpr WeaponType Hellfire_Missile_Pack{Enum::Hellfire_Missile_Pack};
        constexpr WeaponType Twin_Autocannons_Alan_Schezar{Enum::Twin_Autocannons_Alan_Schezar};
        constexpr WeaponType Hellfire_Missile_Pack_Alan_Schezar{Enum::Hellfire_Missile_Pack_Alan_Schezar};
        constexpr WeaponType Arclite_Cannon{Enum::Arclite_Cannon};
        constexpr WeaponType Arclite_Cannon_Edmund_Duke{Enum::Arclite_Cannon_Edmund_Duke};
        constexpr WeaponType Fusion_Cutter{Enum::Fusion_Cutter};
        // This constant is id 15 although the one above is 13: placeholders have no constant, so
        // the position in this list is not the id. The skipped id can still be wrapped as
        // WeaponType(14).
        constexpr WeaponType Gemini_Missiles{Enum::Gemini_Missiles};
        constexpr WeaponType Burst_Lasers{Enum::Burst_Lasers};
        constexpr WeaponType Gemini_Missiles_Tom_Kazansky{Enum::Gemini_Missiles_Tom_Kazansky};
        constexpr WeaponType Burst_Lasers_Tom_Kazansky{Enum::Burst_Lasers_Tom_Kazansky};
        constexpr WeaponType ATS_Laser_Battery{Enum::ATS_Laser_Battery};
        constexpr WeaponType ATA_Laser_Battery{Enum::ATA_Laser_Battery};
        constexpr WeaponType ATS_Laser_Battery_Hero{Enum::ATS_Laser_Battery_Hero};
        constexpr WeaponType ATA_Laser_Battery_Hero{Enum::ATA_Laser_Battery_Hero};
        constexpr WeaponType ATS_Laser_Battery_Hyperion{Enum::ATS_Laser_Battery_Hyperion};
        constexpr WeaponType ATA_Laser_Battery_Hyperion{Enum::ATA_Laser_Battery_Hyperion};
        constexpr WeaponType Flame_Thrower{Enum::Flame_Thrower};
        constexpr WeaponType Flame_Thrower_Gui_Montag{Enum::Flame_Thrower_Gui_Montag};
        constexpr WeaponType Arclite_Shock_Cannon{Enum::Arclite_Shock_Cannon};
        constexpr WeaponType Arclite_Shock_Cannon_Edmund_Duke{Enum::Arclite_Shock_Cannon_Edmund_Duke};
        constexpr WeaponType Longbolt_Missile{Enum::Longbolt_Missile};
        constexpr WeaponType Yamato_Gun{Enum::Yamato_Gun};
        constexpr WeaponType Nuclear_Strike{Enum::Nuclear_Strike};
        constexpr WeaponType Lockdown{Enum::Lockdown};
        constexpr WeaponType EMP_Shockwave{Enum::EMP_Shockwave};
        constexpr WeaponType Irradiate{Enum::Irradiate};
        constexpr WeaponType Claws{Enum::Claws};
        constexpr WeaponType Claws_Devouring_One{Enum::Claws_Devouring_One};
        constexpr WeaponType Claws_Infested_Kerrigan{Enum::Claws_Infested_Kerrigan};
        constexpr WeaponType Needle_Spines{Enum::Needle_Spines};
        constexpr WeaponType Needle_Spines_Hunter_Killer{Enum::Needle_Spines_Hunter_Killer};
        constexpr WeaponType Kaiser_Blades{Enum::Kaiser_Blades};
        constexpr WeaponType Kaiser_Blades_Torrasque{Enum::Kaiser_Blades_Torrasque};
        constexpr WeaponType Toxic_Spores{Enum::Toxic_Spores};
        constexpr WeaponType Spines{Enum::Spines};
        constexpr WeaponType Acid_Spore{Enum::Acid_Spore};
        constexpr WeaponType Acid_Spore_Kukulza{Enum::Acid_Spore_Kukulza};
        constexpr WeaponType Glave_Wurm{Enum::Glave_Wurm};
        constexpr WeaponType Glave_Wurm_Kukulza{Enum::Glave_Wurm_Kukulza};
        constexpr WeaponType Seeker_Spores{Enum::Seeker_Spores};
        constexpr WeaponType Subterranean_Tentacle{Enum::Subterranean_Tentacle};
        constexpr WeaponType Suicide_Infested_Terran{Enum::Suicide_Infested_Terran};
        constexpr WeaponType Suicide_Scourge{Enum::Suicide_Scourge};
        constexpr WeaponType Parasite{Enum::Parasite};
        constexpr WeaponType Spawn_Broodlings{Enum::Spawn_Broodlings};
        constexpr WeaponType Ensnare{Enum::Ensnare};
        constexpr WeaponType Dark_Swarm{Enum::Dark_Swarm};
        constexpr WeaponType Plague{Enum::Plague};
        constexpr WeaponType Consume{Enum::Consume};
        constexpr WeaponType Particle_Beam{Enum::Particle_Beam};
        // Steps over placeholder 63, from 62 to 64.
        constexpr WeaponType Psi_Blades{Enum::Psi_Blades};
        constexpr WeaponType Psi_Blades_Fenix{Enum::Psi_Blades_Fenix};
        constexpr WeaponType Phase_Disruptor{Enum::Phase_Disruptor};
        constexpr WeaponType Phase_Disruptor_Fenix{Enum::Phase_Disruptor_Fenix};
        constexpr WeaponType Psi_Assault{Enum::Psi_Assault};
        constexpr WeaponType Psionic_Shockwave{Enum::Psionic_Shockwave};
        constexpr WeaponType Psionic_Shockwave_TZ_Archon{Enum::Psionic_Shockwave_TZ_Archon};
        constexpr WeaponType Dual_Photon_Blasters{Enum::Dual_Photon_Blasters};
        constexpr WeaponType Anti_Matter_Missiles{Enum::Anti_Matter_Missiles};
        constexpr WeaponType Dual_Photon_Blasters_Mojo{Enum::Dual_Photon_Blasters_Mojo};
        constexpr WeaponType Anti_Matter_Missiles_Mojo{Enum::Anti_Matter_Missiles_Mojo};
        constexpr WeaponType Phase_Disruptor_Cannon{Enum::Phase_Disruptor_Cannon};
        constexpr WeaponType Phase_Disruptor_Cannon_Danimoth{Enum::Phase_Disruptor_Cannon_Danimoth};
        constexpr WeaponType Pulse_Cannon{Enum::Pulse_Cannon};
        constexpr WeaponType STS_Photon_Cannon{Enum::STS_Photon_Cannon};
        constexpr WeaponType STA_Photon_Cannon{Enum::STA_Photon_Cannon};
        constexpr WeaponType Scarab{Enum::Scarab};
        constexpr WeaponType Stasis_Field{Enum::Stasis_Field};
        constexpr WeaponType Psionic_Storm{Enum::Psionic_Storm};
        constexpr WeaponType Warp_Blades_Zeratul{Enum::Warp_Blades_Zeratul};
        constexpr WeaponType Warp_Blades_Hero{Enum::Warp_Blades_Hero};
        constexpr WeaponType Platform_Laser_Battery{Enum::Platform_Laser_Battery};
        constexpr WeaponType Independant_Laser_Battery{Enum::Independant_Laser_Battery};
        constexpr WeaponType Twin_Autocannons_Floor_Trap{Enum::Twin_Autocannons_Floor_Trap};
        constexpr WeaponType Hellfire_Missile_Pack_Wall_Trap{Enum::Hellfire_Missile_Pack_Wall_Trap};
        constexpr WeaponType Flame_Thrower_Wall_Trap{Enum::Flame_Thrower_Wall_Trap};
        constexpr WeaponType Hellfire_Missile_Pack_Floor_Trap{Enum::Hellfire_Missile_Pack_Floor_Trap};
        constexpr WeaponType Neutron_Flare{Enum::Neutron_Flare};
        constexpr WeaponType Disruption_Web{Enum::Disruption_Web};
        constexpr WeaponType Restoration{Enum::Restoration};
        constexpr WeaponType Halo_Rockets{Enum::Halo_Rockets};
        constexpr WeaponType Corrosive_Acid{Enum::Corrosive_Acid};
        constexpr WeaponType Mind_Control{Enum::Mind_Control};
        constexpr WeaponType Feedback{Enum::Feedback};
        constexpr WeaponType Optical_Flare{Enum::Optical_Flare};
        constexpr WeaponType Maelstrom{Enum::Maelstrom};
        constexpr WeaponType Subterranean_Spines{Enum::Subterranean_Spines};
        // Id 111, following 109, since placeholder 110 is left out.
        constexpr WeaponType Warp_Blades{Enum::Warp_Blades};
        constexpr WeaponType C_10_Canister_Rifle_Samir_Duran{Enum::C_10_Canister_Rifle_Samir_Duran};
        constexpr WeaponType C_10_Canister_Rifle_Infested_Duran{Enum::C_10_Canister_Rifle_Infested_Duran};
        constexpr WeaponType Dual_Photon_Blasters_Artanis{Enum::Dual_Photon_Blasters_Artanis};
        constexpr WeaponType Anti_Matter_Missiles_Artanis{Enum::Anti_Matter_Missiles_Artanis};
        constexpr WeaponType C_10_Canister_Rifle_Alexei_Stukov{Enum::C_10_Canister_Rifle_Alexei_Stukov};
        // Equal in id to a default-built WeaponType. The ids jump from 116 to 130 here because the
        // placeholders between them have no constants.
        constexpr WeaponType None{Enum::None};
        constexpr WeaponType Unknown{Enum::Unknown};

        // The shared list comes back as a const reference, which lets callers loop over it without
        // a copy.
        const std::vector<WeaponType> &allWeaponTypes();
    }
}
