/*
 * Turns bullet ids into names and supplies the list of bullet handles. Both functions keep their
 * data in function-local statics, built on the first call and kept until the program ends, so the
 * references they return stay usable afterwards. The lookup and the list building are left to the
 * shared templates in detail, which work purely from the table or from the id count.
 */
#include "BWAPI/BulletType.h"
#include "NameTable.h"

namespace BWAPI
{
    // Accepts any int, including negative ones, because the range check is done in nameAt before
    // the table is read.
    const std::string &BulletType::nameOf(int id)
    {
        // The position of a string is its id, so the unused ids must keep their entries: Melee is
        // 0, Fusion_Cutter_Hit 141, Neutron_Flare 178, None 209 and Unknown 210. Too many strings
        // for MAX fail to compile, but too few leave empty strings at the end, and the fallback
        // for bad ids would then be empty. Unknown has to stay last for the same reason.
        static const std::array<std::string, BulletTypes::Enum::MAX> names{
            "Melee", "Unused_1", "Unused_2", "Unused_3", "Unused_4", "Unused_5", "Unused_6", "Unused_7",
            "Unused_8", "Unused_9", "Unused_10", "Unused_11", "Unused_12", "Unused_13", "Unused_14",
            "Unused_15", "Unused_16", "Unused_17", "Unused_18", "Unused_19", "Unused_20", "Unused_21",
            "Unused_22", "Unused_23", "Unused_24", "Unused_25", "Unused_26", "Unused_27", "Unused_28",
            "Unused_29", "Unused_30", "Unused_31", "Unused_32", "Unused_33", "Unused_34", "Unused_35",
            "Unused_36", "Unused_37", "Unused_38", "Unused_39", "Unused_40", "Unused_41", "Unused_42",
            "Unused_43", "Unused_44", "Unused_45", "Unused_46", "Unused_47", "Unused_48", "Unused_49",
            "Unused_50", "Unused_51", "Unused_52", "Unused_53", "Unused_54", "Unused_55", "Unused_56",
            "Unused_57", "Unused_58", "Unused_59", "Unused_60", "Unused_61", "Unused_62", "Unused_63",
            "Unused_64", "Unused_65", "Unused_66", "Unused_67", "Unused_68", "Unused_69", "Unused_70",
            "Unused_71", "Unused_72", "Unused_73", "Unused_74", "Unused_75", "Unused_76", "Unused_77",
            "Unused_78", "Unused_79", "Unused_80", "Unused_81", "Unused_82", "Unused_83", "Unused_84",
            "Unused_85", "Unused_86", "Unused_87", "Unused_88", "Unused_89", "Unused_90", "Unused_91",
            "Unused_92", "Unused_93", "Unused_94", "Unused_95", "Unused_96", "Unused_97", "Unused_98",
            "Unused_99", "Unused_100", "Unused_101", "Unused_102", "Unused_103", "Unused_104", "Unused_105",
            "Unused_106", "Unused_107", "Unused_108", "Unused_109", "Unused_110", "Unused_111", "Unused_112",
            "Unused_113", "Unused_114", "Unused_115", "Unused_116", "Unused_117", "Unused_118", "Unused_119",
            "Unused_120", "Unused_121", "Unused_122", "Unused_123", "Unused_124", "Unused_125", "Unused_126",
            "Unused_127", "Unused_128", "Unused_129", "Unused_130", "Unused_131", "Unused_132", "Unused_133",
            "Unused_134", "Unused_135", "Unused_136", "Unused_137", "Unused_138", "Unused_139", "Unused_140",
            "Fusion_Cutter_Hit", "Gauss_Rifle_Hit", "C_10_Canister_Rifle_Hit", "Gemini_Missiles",
            "Fragmentation_Grenade", "Longbolt_Missile", "Unused_Lockdown", "ATS_ATA_Laser_Battery",
            "Burst_Lasers", "Arclite_Shock_Cannon_Hit", "EMP_Missile", "Dual_Photon_Blasters_Hit",
            "Particle_Beam_Hit", "Anti_Matter_Missile", "Pulse_Cannon", "Psionic_Shockwave_Hit",
            "Psionic_Storm", "Yamato_Gun", "Phase_Disruptor", "STA_STS_Cannon_Overlay",
            "Sunken_Colony_Tentacle", "Venom_Unused", "Acid_Spore", "Plasma_Drip_Unused", "Glave_Wurm",
            "Seeker_Spores", "Queen_Spell_Carrier", "Plague_Cloud", "Consume", "Ensnare", "Needle_Spine_Hit",
            "Invisible", "Optical_Flare_Grenade", "Halo_Rockets", "Subterranean_Spines", "Corrosive_Acid_Shot",
            "Corrosive_Acid_Hit", "Neutron_Flare", "Unused_179", "Unused_180", "Unused_181", "Unused_182",
            "Unused_183", "Unused_184", "Unused_185", "Unused_186", "Unused_187", "Unused_188", "Unused_189",
            "Unused_190", "Unused_191", "Unused_192", "Unused_193", "Unused_194", "Unused_195", "Unused_196",
            "Unused_197", "Unused_198", "Unused_199", "Unused_200", "Unused_201", "Unused_202", "Unused_203",
            "Unused_204", "Unused_205", "Unused_206", "Unused_207", "Unused_208", "None", "Unknown"};
        // Id 144 gives "Gemini_Missiles", while -1 or 500 gives the last entry, "Unknown".
        return detail::nameAt(names, id);
    }

    const std::vector<BulletType> &BulletTypes::allBulletTypes()
    {
        // Constructs a handle from each id from 0 to MAX - 1, so the placeholders, None and
        // Unknown are part of the list and callers that want real bullets must skip them.
        static const auto all = detail::allOf<BulletType>(BulletTypes::Enum::MAX);
        return all;
    }
}
