/*
 * Gives bullet kinds a number and a typed constant. The raw numbers sit in BulletTypes::Enum, the
 * BulletType class wraps one of them, and the constants below wrap the named ones. The order in
 * the header matters: the class needs the enum for its default, and the constants need the
 * finished class. The numbers follow the game, so entries can't be moved or dropped, even the
 * unused ones.
 */
#pragma once

#include "Type.h"

#include <vector>

namespace BWAPI
{
    namespace BulletTypes
    {
        namespace Enum
        {
            // The game's own bullet numbering.
            enum Enum
            {
                // Zero is a real kind, Melee, so a zeroed number doesn't mean "no bullet"; that is
                // None.
                Melee = 0, Unused_1, Unused_2, Unused_3, Unused_4, Unused_5, Unused_6, Unused_7, Unused_8,
                // The first entry of this row and of those below repeats the number that counting
                // would give anyway. These anchors limit a slip to one row, but a surplus entry
                // makes two names share a number without a compile error.
                Unused_9 = 9, Unused_10, Unused_11, Unused_12, Unused_13, Unused_14, Unused_15, Unused_16,
                Unused_17 = 17, Unused_18, Unused_19, Unused_20, Unused_21, Unused_22, Unused_23, Unused_24,
                Unused_25 = 25, Unused_26, Unused_27, Unused_28, Unused_29, Unused_30, Unused_31, Unused_32,
                Unused_33 = 33, Unused_34, Unused_35, Unused_36, Unused_37, Unused_38, Unused_39, Unused_40,
                Unused_41 = 41, Unused_42, Unused_43, Unused_44, Unused_45, Unused_46, Unused_47, Unused_48,
                Unused_49 = 49, Unused_50, Unused_51, Unused_52, Unused_53, Unused_54, Unused_55, Unused_56,
                Unused_57 = 57, Unused_58, Unused_59, Unused_60, Unused_61, Unused_62, Unused_63, Unused_64,
                Unused_65 = 65, Unused_66, Unused_67, Unused_68, Unused_69, Unused_70, Unused_71, Unused_72,
                Unused_73 = 73, Unused_74, Unused_75, Unused_76, Unused_77, Unused_78, Unused_79, Unused_80,
                Unused_81 = 81, Unused_82, Unused_83, Unused_84, Unused_85, Unused_86, Unused_87, Unused_88,
                Unused_89 = 89, Unused_90, Unused_91, Unused_92, Unused_93, Unused_94, Unused_95, Unused_96,
                Unused_97 = 97, Unused_98, Unused_99, Unused_100, Unused_101, Unused_102, Unused_103, Unused_104,
                Unused_105 = 105, Unused_106, Unused_107, Unused_108, Unused_109, Unused_110, Unused_111,
                Unused_112 = 112, Unused_113, Unused_114, Unused_115, Unused_116, Unused_117, Unused_118,
                Unused_119 = 119, Unused_120, Unused_121, Unused_122, Unused_123, Unused_124, Unused_125,
                Unused_126 = 126, Unused_127, Unused_128, Unused_129, Unused_130, Unused_131, Unused_132,
                Unused_133 = 133, Unused_134, Unused_135, Unused_136, Unused_137, Unused_138, Unused_139,
                // Counting on from 140, Fusion_Cutter_Hit is 141 and Gemini_Missiles 144, which
                // meets the 145 of the next row.
                Unused_140 = 140, Fusion_Cutter_Hit, Gauss_Rifle_Hit, C_10_Canister_Rifle_Hit, Gemini_Missiles,
                Fragmentation_Grenade = 145, Longbolt_Missile, Unused_Lockdown, ATS_ATA_Laser_Battery,
                Burst_Lasers = 149, Arclite_Shock_Cannon_Hit, EMP_Missile, Dual_Photon_Blasters_Hit,
                Particle_Beam_Hit = 153, Anti_Matter_Missile, Pulse_Cannon, Psionic_Shockwave_Hit, Psionic_Storm,
                Yamato_Gun = 158, Phase_Disruptor, STA_STS_Cannon_Overlay, Sunken_Colony_Tentacle, Venom_Unused,
                Acid_Spore = 163, Plasma_Drip_Unused, Glave_Wurm, Seeker_Spores, Queen_Spell_Carrier, Plague_Cloud,
                Consume = 169, Ensnare, Needle_Spine_Hit, Invisible, Optical_Flare_Grenade, Halo_Rockets,
                // The run of named kinds that starts at 141 ends with Neutron_Flare at 178; unused
                // numbers follow up to 208.
                Subterranean_Spines = 175, Corrosive_Acid_Shot, Corrosive_Acid_Hit, Neutron_Flare, Unused_179,
                Unused_180 = 180, Unused_181, Unused_182, Unused_183, Unused_184, Unused_185, Unused_186,
                Unused_187 = 187, Unused_188, Unused_189, Unused_190, Unused_191, Unused_192, Unused_193,
                Unused_194 = 194, Unused_195, Unused_196, Unused_197, Unused_198, Unused_199, Unused_200,
                Unused_201 = 201, Unused_202, Unused_203, Unused_204, Unused_205, Unused_206, Unused_207,
                // None is 209 and Unknown 210. MAX is 211, the number of values before it, and no
                // kind itself; a new entry ahead of it changes all three.
                Unused_208 = 208, None, Unknown,
                MAX
            };
        }
    }

    // The class passes itself to its base as a template argument, together with the number of
    // Unknown, so this type has a base of its own that it shares with no other.
    class BulletType : public Type<BulletType, BulletTypes::Enum::Unknown>
    {
    public:
        // Explicit, so a plain int doesn't turn into a BulletType unnoticed. Without an argument
        // the result is None (209), not Melee (0).
        constexpr explicit BulletType(int id = BulletTypes::Enum::None) : Type(id) {}
        // Static and given a raw number, so a name can be asked for without a BulletType object.
        static const std::string &nameOf(int id);
    };

    namespace BulletTypes
    {
        // BulletTypes::Melee is the typed object, BulletTypes::Enum::Melee the bare number. As
        // namespace-scope constexpr objects these have internal linkage, so including the header
        // in many sources gives no duplicate definitions.
        constexpr BulletType Melee{Enum::Melee};
        constexpr BulletType Fusion_Cutter_Hit{Enum::Fusion_Cutter_Hit};
        constexpr BulletType Gauss_Rifle_Hit{Enum::Gauss_Rifle_Hit};
        constexpr BulletType C_10_Canister_Rifle_Hit{Enum::C_10_Canister_Rifle_Hit};
        constexpr BulletType Gemini_Missiles{Enum::Gemini_Missiles};
        constexpr BulletType Fragmentation_Grenade{Enum::Fragmentation_Grenade};
        constexpr BulletType Longbolt_Missile{Enum::Longbolt_Missile};
        // Three kinds with "Unused" in their names have constants: this one, Venom_Unused and
        // Plasma_Drip_Unused. The purely numbered Unused_ entries have none and can be reached
        // only by number.
        constexpr BulletType Unused_Lockdown{Enum::Unused_Lockdown};
        constexpr BulletType ATS_ATA_Laser_Battery{Enum::ATS_ATA_Laser_Battery};
        constexpr BulletType Burst_Lasers{Enum::Burst_Lasers};
        constexpr BulletType Arclite_Shock_Cannon_Hit{Enum::Arclite_Shock_Cannon_Hit};
        constexpr BulletType EMP_Missile{Enum::EMP_Missile};
        constexpr BulletType Dual_Photon_Blasters_Hit{Enum::Dual_Photon_Blasters_Hit};
        constexpr BulletType Particle_Beam_Hit{Enum::Particle_Beam_Hit};
        constexpr BulletType Anti_Matter_Missile{Enum::Anti_Matter_Missile};
        constexpr BulletType Pulse_Cannon{Enum::Pulse_Cannon};
        constexpr BulletType Psionic_Shockwave_Hit{Enum::Psionic_Shockwave_Hit};
        constexpr BulletType Psionic_Storm{Enum::Psionic_Storm};
        constexpr BulletType Yamato_Gun{Enum::Yamato_Gun};
        constexpr BulletType Phase_Disruptor{Enum::Phase_Disruptor};
        constexpr BulletType STA_STS_Cannon_Overlay{Enum::STA_STS_Cannon_Overlay};
        constexpr BulletType Sunken_Colony_Tentacle{Enum::Sunken_Colony_Tentacle};
        constexpr BulletType Venom_Unused{Enum::Venom_Unused};
        constexpr BulletType Acid_Spore{Enum::Acid_Spore};
        constexpr BulletType Plasma_Drip_Unused{Enum::Plasma_Drip_Unused};
        constexpr BulletType Glave_Wurm{Enum::Glave_Wurm};
        constexpr BulletType Seeker_Spores{Enum::Seeker_Spores};
        constexpr BulletType Queen_Spell_Carrier{Enum::Queen_Spell_Carrier};
        constexpr BulletType Plague_Cloud{Enum::Plague_Cloud};
        // Some names recur in ExplosionTypes with other numbers: Consume is 169 here and 14 there,
        // so the raw numbers of the two families must not be mixed.
        constexpr BulletType Consume{Enum::Consume};
        constexpr BulletType Ensnare{Enum::Ensnare};
        constexpr BulletType Needle_Spine_Hit{Enum::Needle_Spine_Hit};
        constexpr BulletType Invisible{Enum::Invisible};
        constexpr BulletType Optical_Flare_Grenade{Enum::Optical_Flare_Grenade};
        constexpr BulletType Halo_Rockets{Enum::Halo_Rockets};
        constexpr BulletType Subterranean_Spines{Enum::Subterranean_Spines};
        constexpr BulletType Corrosive_Acid_Shot{Enum::Corrosive_Acid_Shot};
        constexpr BulletType Corrosive_Acid_Hit{Enum::Corrosive_Acid_Hit};
        constexpr BulletType Neutron_Flare{Enum::Neutron_Flare};
        constexpr BulletType None{Enum::None};
        constexpr BulletType Unknown{Enum::Unknown};

        // Returned by reference, so a caller can loop over the list without copying it.
        const std::vector<BulletType> &allBulletTypes();
    }
}
