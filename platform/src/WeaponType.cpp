#include "BWAPI/WeaponType.h"

#include "BWAPI/DamageType.h"
#include "BWAPI/ExplosionType.h"
#include "BWAPI/TechType.h"
#include "BWAPI/UnitType.h"
#include "BWAPI/UpgradeType.h"
#include "NameTable.h"

#include <initializer_list>

namespace BWAPI
{
    namespace
    {
        namespace W = WeaponTypes::Enum;
        namespace U = UnitTypes::Enum;
        namespace G = UpgradeTypes::Enum;
        namespace T = TechTypes::Enum;
        namespace D = DamageTypes::Enum;
        namespace E = ExplosionTypes::Enum;

        enum TargetFlag : unsigned
        {
            Air = 1u << 0,
            Ground = 1u << 1,
            Mechanical = 1u << 2,
            Organic = 1u << 3,
            NonBuilding = 1u << 4,
            NonRobotic = 1u << 5,
            Terrain = 1u << 6,
            OrgOrMech = 1u << 7,
            Own = 1u << 8,
        };

        struct WeaponData
        {
            int tech = T::None;
            int user = U::None;
            int damage = 0;
            int bonus = 0;
            int cooldown = 0;
            int factor = 0;
            int upgrade = G::None;
            int damageType = D::None;
            int explosion = E::None;
            int minRange = 0;
            int maxRange = 0;
            int innerSplash = 0;
            int medianSplash = 0;
            int outerSplash = 0;
            unsigned targets = 0;

            constexpr WeaponData splash(int explosionType, int inner, int median, int outer) const
            {
                WeaponData d = *this;
                d.explosion = explosionType;
                d.innerSplash = inner;
                d.medianSplash = median;
                d.outerSplash = outer;
                return d;
            }
            constexpr WeaponData withMinRange(int range) const
            {
                WeaponData d = *this;
                d.minRange = range;
                return d;
            }
            constexpr WeaponData needsTech(int techType) const
            {
                WeaponData d = *this;
                d.tech = techType;
                return d;
            }
        };

        // An ordinary attack that hits one target.
        constexpr WeaponData attack(int user, int damage, int bonus, int cooldown, int factor, int upgrade,
                                    int damageType, int maxRange, unsigned targets)
        {
            WeaponData d;
            d.user = user;
            d.damage = damage;
            d.bonus = bonus;
            d.cooldown = cooldown;
            d.factor = factor;
            d.upgrade = upgrade;
            d.damageType = damageType;
            d.explosion = E::Normal;
            d.maxRange = maxRange;
            d.targets = targets;
            return d;
        }

        // A spell: cast through its tech, never upgraded.
        constexpr WeaponData spell(int user, int tech, int damage, int cooldown, int damageType, int explosion,
                                   int maxRange, unsigned targets)
        {
            WeaponData d;
            d.tech = tech;
            d.user = user;
            d.damage = damage;
            d.cooldown = cooldown;
            d.factor = 1;
            d.damageType = damageType;
            d.explosion = explosion;
            d.maxRange = maxRange;
            d.targets = targets;
            return d;
        }

        struct Row
        {
            int id;
            WeaponData data;
        };

        constexpr unsigned AirGround = Air | Ground;

        const std::array<WeaponData, W::MAX> &table()
        {
            static const std::array<WeaponData, W::MAX> data = [] {
                const std::initializer_list<Row> rows = {
                    // Terran
                    {W::Gauss_Rifle, attack(U::Terran_Marine, 6, 1, 15, 1, G::Terran_Infantry_Weapons, D::Normal, 128, AirGround)},
                    {W::Gauss_Rifle_Jim_Raynor, attack(U::Hero_Jim_Raynor_Marine, 18, 1, 15, 1, G::Terran_Infantry_Weapons, D::Normal, 160, AirGround)},
                    {W::C_10_Canister_Rifle, attack(U::Terran_Ghost, 10, 1, 22, 1, G::Terran_Infantry_Weapons, D::Concussive, 224, AirGround)},
                    {W::C_10_Canister_Rifle_Sarah_Kerrigan, attack(U::Hero_Sarah_Kerrigan, 30, 1, 22, 1, G::Terran_Infantry_Weapons, D::Concussive, 192, AirGround)},
                    {W::C_10_Canister_Rifle_Samir_Duran, attack(U::Hero_Samir_Duran, 25, 1, 22, 1, G::Terran_Infantry_Weapons, D::Concussive, 192, AirGround)},
                    {W::C_10_Canister_Rifle_Infested_Duran, attack(U::Hero_Infested_Duran, 25, 1, 22, 1, G::Terran_Infantry_Weapons, D::Concussive, 192, AirGround)},
                    {W::C_10_Canister_Rifle_Alexei_Stukov, attack(U::Hero_Alexei_Stukov, 30, 1, 22, 1, G::Terran_Infantry_Weapons, D::Concussive, 192, AirGround)},
                    {W::Fragmentation_Grenade, attack(U::Terran_Vulture, 20, 2, 30, 1, G::Terran_Vehicle_Weapons, D::Concussive, 160, Ground)},
                    {W::Fragmentation_Grenade_Jim_Raynor, attack(U::Hero_Jim_Raynor_Vulture, 30, 2, 22, 1, G::Terran_Vehicle_Weapons, D::Concussive, 160, Ground)},
                    {W::Spider_Mines, attack(U::Terran_Vulture_Spider_Mine, 125, 0, 22, 1, G::None, D::Explosive, 10, Ground | NonBuilding)
                                          .splash(E::Radial_Splash, 50, 75, 100).needsTech(T::Spider_Mines)},
                    {W::Twin_Autocannons, attack(U::Terran_Goliath, 12, 1, 22, 1, G::Terran_Vehicle_Weapons, D::Normal, 192, Ground)},
                    {W::Hellfire_Missile_Pack, attack(U::Terran_Goliath, 10, 2, 22, 2, G::Terran_Vehicle_Weapons, D::Explosive, 160, Air)},
                    {W::Twin_Autocannons_Alan_Schezar, attack(U::Hero_Alan_Schezar, 24, 1, 22, 1, G::Terran_Vehicle_Weapons, D::Normal, 160, Ground)},
                    {W::Hellfire_Missile_Pack_Alan_Schezar, attack(U::Hero_Alan_Schezar, 20, 1, 22, 2, G::Terran_Vehicle_Weapons, D::Explosive, 160, Air)},
                    {W::Arclite_Cannon, attack(U::Terran_Siege_Tank_Tank_Mode, 30, 3, 37, 1, G::Terran_Vehicle_Weapons, D::Explosive, 224, Ground)},
                    {W::Arclite_Cannon_Edmund_Duke, attack(U::Hero_Edmund_Duke_Tank_Mode, 70, 3, 37, 1, G::Terran_Vehicle_Weapons, D::Explosive, 224, Ground)},
                    {W::Arclite_Shock_Cannon, attack(U::Terran_Siege_Tank_Siege_Mode, 70, 5, 75, 1, G::Terran_Vehicle_Weapons, D::Explosive, 384, Ground)
                                                  .splash(E::Radial_Splash, 10, 25, 40).withMinRange(64)},
                    {W::Arclite_Shock_Cannon_Edmund_Duke, attack(U::Hero_Edmund_Duke_Siege_Mode, 150, 5, 75, 1, G::Terran_Vehicle_Weapons, D::Explosive, 384, Ground)
                                                              .splash(E::Radial_Splash, 10, 25, 40).withMinRange(64)},
                    {W::Fusion_Cutter, attack(U::Terran_SCV, 5, 0, 15, 1, G::None, D::Normal, 10, Ground)},
                    {W::Gemini_Missiles, attack(U::Terran_Wraith, 20, 2, 22, 1, G::Terran_Ship_Weapons, D::Explosive, 160, Air)},
                    {W::Burst_Lasers, attack(U::Terran_Wraith, 8, 1, 30, 1, G::Terran_Ship_Weapons, D::Normal, 160, Ground)},
                    {W::Gemini_Missiles_Tom_Kazansky, attack(U::Hero_Tom_Kazansky, 40, 2, 22, 1, G::Terran_Ship_Weapons, D::Explosive, 160, Air)},
                    {W::Burst_Lasers_Tom_Kazansky, attack(U::Hero_Tom_Kazansky, 16, 1, 30, 1, G::Terran_Ship_Weapons, D::Normal, 160, Ground)},
                    {W::ATS_Laser_Battery, attack(U::Terran_Battlecruiser, 25, 3, 30, 1, G::Terran_Ship_Weapons, D::Normal, 192, Ground)},
                    {W::ATA_Laser_Battery, attack(U::Terran_Battlecruiser, 25, 3, 30, 1, G::Terran_Ship_Weapons, D::Normal, 192, Air)},
                    {W::ATS_Laser_Battery_Hero, attack(U::Hero_Norad_II, 50, 3, 30, 1, G::Terran_Ship_Weapons, D::Normal, 192, Ground)},
                    {W::ATA_Laser_Battery_Hero, attack(U::Hero_Norad_II, 50, 3, 30, 1, G::Terran_Ship_Weapons, D::Normal, 192, Air)},
                    {W::ATS_Laser_Battery_Hyperion, attack(U::Hero_Hyperion, 30, 3, 22, 1, G::Terran_Ship_Weapons, D::Normal, 192, Ground)},
                    {W::ATA_Laser_Battery_Hyperion, attack(U::Hero_Hyperion, 30, 3, 22, 1, G::Terran_Ship_Weapons, D::Normal, 192, Air)},
                    {W::Flame_Thrower, attack(U::Terran_Firebat, 8, 1, 22, 2, G::Terran_Infantry_Weapons, D::Concussive, 32, Ground)
                                           .splash(E::Enemy_Splash, 15, 20, 25)},
                    {W::Flame_Thrower_Gui_Montag, attack(U::Hero_Gui_Montag, 16, 1, 22, 2, G::Terran_Infantry_Weapons, D::Concussive, 32, Ground)
                                                      .splash(E::Enemy_Splash, 15, 20, 25)},
                    {W::Longbolt_Missile, attack(U::Terran_Missile_Turret, 20, 0, 15, 1, G::None, D::Explosive, 224, Air)},
                    {W::Halo_Rockets, attack(U::Terran_Valkyrie, 6, 1, 64, 2, G::Terran_Ship_Weapons, D::Explosive, 192, Air)
                                          .splash(E::Air_Splash, 5, 50, 100)},
                    {W::Yamato_Gun, spell(U::Terran_Battlecruiser, T::Yamato_Gun, 260, 15, D::Explosive, E::Yamato_Gun, 320, AirGround)},
                    {W::Nuclear_Strike, spell(U::Terran_Ghost, T::Nuclear_Strike, 600, 1, D::Explosive, E::Nuclear_Missile, 3, AirGround | Terrain)
                                            .splash(E::Nuclear_Missile, 128, 192, 256)},
                    {W::Lockdown, spell(U::Terran_Ghost, T::Lockdown, 0, 1, D::Concussive, E::Lockdown, 256, AirGround | Mechanical | NonBuilding)},
                    {W::EMP_Shockwave, spell(U::Terran_Science_Vessel, T::EMP_Shockwave, 0, 1, D::Concussive, E::EMP_Shockwave, 256, AirGround | Terrain)
                                           .splash(E::EMP_Shockwave, 64, 64, 64)},
                    {W::Irradiate, spell(U::Terran_Science_Vessel, T::Irradiate, 250, 75, D::Ignore_Armor, E::Irradiate, 288, AirGround | NonBuilding)
                                       .splash(E::Irradiate, 32, 32, 32)},
                    {W::Restoration, spell(U::Terran_Medic, T::Restoration, 20, 1, D::Independent, E::Restoration, 192, AirGround | NonBuilding | Own)},
                    {W::Optical_Flare, spell(U::Terran_Medic, T::Optical_Flare, 0, 1, D::Independent, E::Optical_Flare, 288, AirGround | NonBuilding)},

                    // Zerg
                    {W::Claws, attack(U::Zerg_Zergling, 5, 1, 8, 1, G::Zerg_Melee_Attacks, D::Normal, 15, Ground)},
                    {W::Claws_Devouring_One, attack(U::Hero_Devouring_One, 10, 1, 8, 1, G::Zerg_Melee_Attacks, D::Normal, 15, Ground)},
                    {W::Claws_Infested_Kerrigan, attack(U::Hero_Infested_Kerrigan, 50, 1, 15, 1, G::Zerg_Melee_Attacks, D::Normal, 15, Ground)},
                    {W::Needle_Spines, attack(U::Zerg_Hydralisk, 10, 1, 15, 1, G::Zerg_Missile_Attacks, D::Explosive, 128, AirGround)},
                    {W::Needle_Spines_Hunter_Killer, attack(U::Hero_Hunter_Killer, 20, 1, 15, 1, G::Zerg_Missile_Attacks, D::Explosive, 160, AirGround)},
                    {W::Kaiser_Blades, attack(U::Zerg_Ultralisk, 20, 3, 15, 1, G::Zerg_Melee_Attacks, D::Normal, 25, Ground)},
                    {W::Kaiser_Blades_Torrasque, attack(U::Hero_Torrasque, 50, 3, 15, 1, G::Zerg_Melee_Attacks, D::Normal, 25, Ground)},
                    {W::Toxic_Spores, attack(U::Zerg_Broodling, 4, 1, 15, 1, G::Zerg_Melee_Attacks, D::Normal, 2, Ground)},
                    {W::Spines, attack(U::Zerg_Drone, 5, 0, 22, 1, G::None, D::Normal, 32, Ground)},
                    {W::Acid_Spore, attack(U::Zerg_Guardian, 20, 2, 30, 1, G::Zerg_Flyer_Attacks, D::Normal, 256, Ground)},
                    {W::Acid_Spore_Kukulza, attack(U::Hero_Kukulza_Guardian, 40, 2, 30, 1, G::Zerg_Flyer_Attacks, D::Normal, 256, Ground)},
                    {W::Glave_Wurm, attack(U::Zerg_Mutalisk, 9, 1, 30, 1, G::Zerg_Flyer_Attacks, D::Normal, 96, AirGround)},
                    {W::Glave_Wurm_Kukulza, attack(U::Hero_Kukulza_Mutalisk, 18, 1, 30, 1, G::Zerg_Flyer_Attacks, D::Normal, 96, AirGround)},
                    {W::Corrosive_Acid, attack(U::Zerg_Devourer, 25, 2, 100, 1, G::Zerg_Flyer_Attacks, D::Explosive, 192, Air)
                                            .splash(E::Corrosive_Acid, 0, 0, 0)},
                    {W::Subterranean_Spines, attack(U::Zerg_Lurker, 20, 2, 37, 1, G::Zerg_Missile_Attacks, D::Normal, 192, Ground)
                                                 .splash(E::Enemy_Splash, 20, 20, 20)},
                    {W::Seeker_Spores, attack(U::Zerg_Spore_Colony, 15, 0, 15, 1, G::None, D::Normal, 224, Air)},
                    {W::Subterranean_Tentacle, attack(U::Zerg_Sunken_Colony, 40, 0, 32, 1, G::None, D::Explosive, 224, Ground)},
                    {W::Suicide_Infested_Terran, attack(U::Zerg_Infested_Terran, 500, 0, 1, 1, G::None, D::Explosive, 3, Ground)
                                                     .splash(E::Radial_Splash, 20, 40, 60)},
                    {W::Suicide_Scourge, attack(U::Zerg_Scourge, 110, 0, 1, 1, G::None, D::Independent, 3, Air)},
                    {W::Parasite, spell(U::Zerg_Queen, T::Parasite, 0, 1, D::Independent, E::Parasite, 384, AirGround | NonBuilding)},
                    {W::Spawn_Broodlings, spell(U::Zerg_Queen, T::Spawn_Broodlings, 0, 1, D::Independent, E::Broodlings, 288, Ground | NonBuilding | NonRobotic)},
                    {W::Ensnare, spell(U::Zerg_Queen, T::Ensnare, 0, 1, D::Independent, E::Ensnare, 288, AirGround | Terrain)
                                     .splash(E::Ensnare, 64, 64, 64)},
                    {W::Dark_Swarm, spell(U::Zerg_Defiler, T::Dark_Swarm, 0, 1, D::Independent, E::Dark_Swarm, 288, AirGround | Terrain)
                                        .splash(E::Dark_Swarm, 96, 96, 96)},
                    {W::Plague, spell(U::Zerg_Defiler, T::Plague, 300, 1, D::Independent, E::Plague, 288, AirGround | Terrain)
                                    .splash(E::Plague, 64, 64, 64)},
                    {W::Consume, spell(U::Zerg_Defiler, T::Consume, 0, 1, D::Independent, E::Consume, 16, Ground | NonBuilding | Own)},

                    // Protoss
                    {W::Particle_Beam, attack(U::Protoss_Probe, 5, 0, 22, 1, G::None, D::Normal, 32, Ground)},
                    {W::Psi_Blades, attack(U::Protoss_Zealot, 8, 1, 22, 1, G::Protoss_Ground_Weapons, D::Normal, 15, Ground)},
                    {W::Psi_Blades_Fenix, attack(U::Hero_Fenix_Zealot, 20, 1, 22, 1, G::Protoss_Ground_Weapons, D::Normal, 15, Ground)},
                    {W::Phase_Disruptor, attack(U::Protoss_Dragoon, 20, 2, 30, 1, G::Protoss_Ground_Weapons, D::Explosive, 128, AirGround)},
                    {W::Phase_Disruptor_Fenix, attack(U::Hero_Fenix_Dragoon, 50, 2, 22, 1, G::Protoss_Ground_Weapons, D::Explosive, 128, AirGround)},
                    {W::Psi_Assault, attack(U::Hero_Tassadar, 20, 1, 22, 1, G::Protoss_Ground_Weapons, D::Normal, 96, Ground)},
                    {W::Psionic_Shockwave, attack(U::Protoss_Archon, 30, 3, 20, 1, G::Protoss_Ground_Weapons, D::Normal, 64, AirGround)
                                               .splash(E::Enemy_Splash, 3, 15, 30)},
                    {W::Psionic_Shockwave_TZ_Archon, attack(U::Hero_Tassadar_Zeratul_Archon, 60, 3, 20, 1, G::Protoss_Ground_Weapons, D::Normal, 64, AirGround)
                                                         .splash(E::Enemy_Splash, 3, 15, 30)},
                    {W::Warp_Blades, attack(U::Protoss_Dark_Templar, 40, 3, 30, 1, G::Protoss_Ground_Weapons, D::Normal, 15, Ground)},
                    {W::Warp_Blades_Zeratul, attack(U::Hero_Zeratul, 100, 1, 22, 1, G::Protoss_Ground_Weapons, D::Normal, 15, Ground)},
                    {W::Warp_Blades_Hero, attack(U::Hero_Dark_Templar, 45, 1, 30, 1, G::Protoss_Ground_Weapons, D::Normal, 15, Ground)},
                    {W::Dual_Photon_Blasters, attack(U::Protoss_Scout, 8, 1, 30, 1, G::Protoss_Air_Weapons, D::Normal, 128, Ground)},
                    {W::Anti_Matter_Missiles, attack(U::Protoss_Scout, 14, 1, 22, 2, G::Protoss_Air_Weapons, D::Explosive, 128, Air)},
                    {W::Dual_Photon_Blasters_Mojo, attack(U::Hero_Mojo, 20, 1, 30, 1, G::Protoss_Air_Weapons, D::Normal, 128, Ground)},
                    {W::Anti_Matter_Missiles_Mojo, attack(U::Hero_Mojo, 28, 1, 22, 2, G::Protoss_Air_Weapons, D::Explosive, 128, Air)},
                    {W::Dual_Photon_Blasters_Artanis, attack(U::Hero_Artanis, 20, 1, 30, 1, G::Protoss_Air_Weapons, D::Normal, 128, Ground)},
                    {W::Anti_Matter_Missiles_Artanis, attack(U::Hero_Artanis, 28, 1, 22, 2, G::Protoss_Air_Weapons, D::Explosive, 128, Air)},
                    {W::Phase_Disruptor_Cannon, attack(U::Protoss_Arbiter, 10, 1, 45, 1, G::Protoss_Air_Weapons, D::Explosive, 160, AirGround)},
                    {W::Phase_Disruptor_Cannon_Danimoth, attack(U::Hero_Danimoth, 20, 1, 45, 1, G::Protoss_Air_Weapons, D::Explosive, 160, AirGround)},
                    {W::Pulse_Cannon, attack(U::Protoss_Interceptor, 6, 1, 1, 1, G::Protoss_Air_Weapons, D::Normal, 128, AirGround)},
                    {W::Neutron_Flare, attack(U::Protoss_Corsair, 5, 1, 8, 1, G::Protoss_Air_Weapons, D::Explosive, 160, Air)
                                           .splash(E::Air_Splash, 5, 50, 100)},
                    {W::STS_Photon_Cannon, attack(U::Protoss_Photon_Cannon, 20, 0, 22, 1, G::None, D::Normal, 224, Ground)},
                    {W::STA_Photon_Cannon, attack(U::Protoss_Photon_Cannon, 20, 0, 22, 1, G::None, D::Normal, 224, Air)},
                    {W::Scarab, attack(U::Protoss_Scarab, 100, 25, 1, 1, G::Scarab_Damage, D::Normal, 128, Ground)
                                    .splash(E::Enemy_Splash, 20, 40, 60)},
                    {W::Stasis_Field, spell(U::Protoss_Arbiter, T::Stasis_Field, 0, 1, D::Independent, E::Stasis_Field, 288, AirGround | Terrain)
                                          .splash(E::Stasis_Field, 48, 48, 48)},
                    {W::Psionic_Storm, spell(U::Protoss_High_Templar, T::Psionic_Storm, 14, 45, D::Ignore_Armor, E::Radial_Splash, 288, AirGround | Terrain)
                                           .splash(E::Radial_Splash, 48, 48, 48)},
                    {W::Disruption_Web, spell(U::Protoss_Corsair, T::Disruption_Web, 0, 1, D::Ignore_Armor, E::Disruption_Web, 288, Ground | Terrain)
                                            .splash(E::Disruption_Web, 60, 60, 60)},
                    {W::Mind_Control, spell(U::Protoss_Dark_Archon, T::Mind_Control, 0, 1, D::Independent, E::Mind_Control, 256, AirGround | NonBuilding)},
                    {W::Feedback, spell(U::Protoss_Dark_Archon, T::Feedback, 0, 1, D::Ignore_Armor, E::Feedback, 320, AirGround | NonBuilding)},
                    {W::Maelstrom, spell(U::Protoss_Dark_Archon, T::Maelstrom, 0, 1, D::Independent, E::Maelstrom, 320, AirGround | Terrain)
                                       .splash(E::Maelstrom, 48, 48, 48)},

                    // Map traps
                    {W::Twin_Autocannons_Floor_Trap, attack(U::Special_Floor_Gun_Trap, 10, 1, 22, 1, G::None, D::Normal, 160, Ground)},
                    {W::Hellfire_Missile_Pack_Wall_Trap, attack(U::Special_Wall_Missile_Trap, 10, 1, 22, 2, G::None, D::Explosive, 160, Ground)},
                    {W::Flame_Thrower_Wall_Trap, attack(U::Special_Wall_Flame_Trap, 8, 1, 22, 2, G::None, D::Concussive, 64, Ground)
                                                     .splash(E::Enemy_Splash, 15, 20, 25)},
                    {W::Hellfire_Missile_Pack_Floor_Trap, attack(U::Special_Floor_Missile_Trap, 10, 1, 22, 2, G::None, D::Explosive, 160, Ground)},
                    {W::Platform_Laser_Battery, attack(U::None, 7, 1, 22, 1, G::None, D::Normal, 160, Ground)},
                    {W::Independant_Laser_Battery, attack(U::None, 7, 1, 22, 1, G::None, D::Normal, 160, Ground)},
                };
                std::array<WeaponData, W::MAX> all{};
                for (const Row &row : rows) all[std::size_t(row.id)] = row.data;
                return all;
            }();
            return data;
        }

        const WeaponData &dataOf(int id) { return table()[std::size_t(id)]; }
    }

    const std::string &WeaponType::nameOf(int id)
    {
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

    const std::vector<WeaponType> &WeaponTypes::allWeaponTypes()
    {
        static const auto all = detail::allOf<WeaponType>(Enum::MAX);
        return all;
    }

    TechType WeaponType::getTech() const { return TechType(dataOf(getID()).tech); }
    UnitType WeaponType::whatUses() const { return UnitType(dataOf(getID()).user); }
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
    bool WeaponType::targetsAir() const { return dataOf(getID()).targets & Air; }
    bool WeaponType::targetsGround() const { return dataOf(getID()).targets & Ground; }
    bool WeaponType::targetsMechanical() const { return dataOf(getID()).targets & Mechanical; }
    bool WeaponType::targetsOrganic() const { return dataOf(getID()).targets & Organic; }
    bool WeaponType::targetsNonBuilding() const { return dataOf(getID()).targets & NonBuilding; }
    bool WeaponType::targetsNonRobotic() const { return dataOf(getID()).targets & NonRobotic; }
    bool WeaponType::targetsTerrain() const { return dataOf(getID()).targets & Terrain; }
    bool WeaponType::targetsOrgOrMech() const { return dataOf(getID()).targets & OrgOrMech; }
    bool WeaponType::targetsOwn() const { return dataOf(getID()).targets & Own; }
}
