/*
 * Works out what a unit or weapon is worth to one particular player, by combining the static type
 * data with that player's upgrade levels. Small lookups in the unnamed namespace map a unit or
 * weapon to the upgrade that matters, and the PlayerInterface queries then ask getUpgradeLevel
 * whether it has been researched. Armor and damage take their upgrade from the type itself and
 * grow with its level, while the other bonuses apply once the level is above zero. No result is
 * stored, so an answer reflects the levels at the moment of the call.
 */
#include "BWAPI/Player.h"

#include <algorithm>

namespace BWAPI
{
    namespace
    {
        // The upgrade that raises a unit's top speed, or None.
        UpgradeType speedUpgrade(UnitType unit)
        {
            // Heroes have ids of their own, so Hero_Jim_Raynor_Vulture falls to the default and
            // does not gain from Ion_Thrusters.
            switch (unit.getID())
            {
            case UnitTypes::Enum::Terran_Vulture: return UpgradeTypes::Ion_Thrusters;
            case UnitTypes::Enum::Zerg_Overlord: return UpgradeTypes::Pneumatized_Carapace;
            case UnitTypes::Enum::Zerg_Zergling: return UpgradeTypes::Metabolic_Boost;
            case UnitTypes::Enum::Zerg_Hydralisk: return UpgradeTypes::Muscular_Augments;
            case UnitTypes::Enum::Zerg_Ultralisk: return UpgradeTypes::Anabolic_Synthesis;
            case UnitTypes::Enum::Protoss_Zealot: return UpgradeTypes::Leg_Enhancements;
            case UnitTypes::Enum::Protoss_Shuttle: return UpgradeTypes::Gravitic_Drive;
            case UnitTypes::Enum::Protoss_Observer: return UpgradeTypes::Gravitic_Boosters;
            case UnitTypes::Enum::Protoss_Scout: return UpgradeTypes::Gravitic_Thrusters;
            default: return UpgradeTypes::None;
            }
        }

        // The upgrade that adds 50 to a caster's energy, or None.
        UpgradeType energyUpgrade(UnitType unit)
        {
            // A type left out here keeps its base energy in maxEnergy, because None means there is
            // no bonus to look up.
            switch (unit.getID())
            {
            case UnitTypes::Enum::Terran_Ghost: return UpgradeTypes::Moebius_Reactor;
            case UnitTypes::Enum::Terran_Wraith: return UpgradeTypes::Apollo_Reactor;
            case UnitTypes::Enum::Terran_Science_Vessel: return UpgradeTypes::Titan_Reactor;
            case UnitTypes::Enum::Terran_Battlecruiser: return UpgradeTypes::Colossus_Reactor;
            case UnitTypes::Enum::Terran_Medic: return UpgradeTypes::Caduceus_Reactor;
            case UnitTypes::Enum::Zerg_Queen: return UpgradeTypes::Gamete_Meiosis;
            case UnitTypes::Enum::Zerg_Defiler: return UpgradeTypes::Metasynaptic_Node;
            case UnitTypes::Enum::Protoss_High_Templar: return UpgradeTypes::Khaydarin_Amulet;
            case UnitTypes::Enum::Protoss_Arbiter: return UpgradeTypes::Khaydarin_Core;
            case UnitTypes::Enum::Protoss_Corsair: return UpgradeTypes::Argus_Jewel;
            case UnitTypes::Enum::Protoss_Dark_Archon: return UpgradeTypes::Argus_Talisman;
            default: return UpgradeTypes::None;
            }
        }

        // The upgrade that raises a unit's sight to 11 tiles, or None.
        UpgradeType sightUpgrade(UnitType unit)
        {
            switch (unit.getID())
            {
            case UnitTypes::Enum::Terran_Ghost: return UpgradeTypes::Ocular_Implants;
            case UnitTypes::Enum::Zerg_Overlord: return UpgradeTypes::Antennae;
            case UnitTypes::Enum::Protoss_Observer: return UpgradeTypes::Sensor_Array;
            case UnitTypes::Enum::Protoss_Scout: return UpgradeTypes::Apial_Sensors;
            default: return UpgradeTypes::None;
            }
        }

        // A weapon's range upgrade and the pixels it adds.
        struct RangeUpgrade
        {
            UpgradeType upgrade;
            // At 32 pixels to a tile, the values 32, 64 and 96 are one, two and three tiles.
            int bonus;
        };

        // Keyed by weapon and not by unit, so every unit type that carries the weapon shares the
        // bonus.
        RangeUpgrade rangeUpgrade(WeaponType weapon)
        {
            switch (weapon.getID())
            {
            case WeaponTypes::Enum::Gauss_Rifle: return {UpgradeTypes::U_238_Shells, 32};
            case WeaponTypes::Enum::Needle_Spines: return {UpgradeTypes::Grooved_Spines, 32};
            case WeaponTypes::Enum::Phase_Disruptor: return {UpgradeTypes::Singularity_Charge, 64};
            case WeaponTypes::Enum::Hellfire_Missile_Pack: return {UpgradeTypes::Charon_Boosters, 96};
            default: return {UpgradeTypes::None, 0};
            }
        }

        // This is 352 pixels, and it replaces the base sight instead of being added to it.
        constexpr int upgradedSight = 11 * 32;
        // The game's floor for an upgraded speed, 853/256 pixels per frame, which is what lifts the Overlord.
        constexpr double minimumUpgradedSpeed = 853.0 / 256.0;
        // The Scout's speed upgrade adds a fixed amount instead of the usual half.
        constexpr double scoutSpeedBonus = 427.0 / 256.0;
    }

    // Starts from the base speed and changes it only for a researched upgrade. A base of 2.0
    // becomes 3.0 and is then lifted to the floor of about 3.33, while a base of 4.0 becomes 6.0
    // and stays there.
    double PlayerInterface::topSpeed(UnitType unit) const
    {
        double speed = unit.topSpeed();
        const UpgradeType upgrade = speedUpgrade(unit);
        // Testing for None first keeps getUpgradeLevel from being asked about it. Returning here
        // also keeps the floor below away from units without the upgrade, which may be slower than
        // it.
        if (upgrade == UpgradeTypes::None || getUpgradeLevel(upgrade) <= 0) return speed;
        speed = unit == UnitTypes::Protoss_Scout ? speed + scoutSpeedBonus : speed * 1.5;
        return std::max(speed, minimumUpgradedSpeed);
    }

    // The bonus is a flat 50 however high the level is, so a base of 200 becomes 250.
    int PlayerInterface::maxEnergy(UnitType unit) const
    {
        int energy = unit.maxEnergy();
        const UpgradeType upgrade = energyUpgrade(unit);
        if (upgrade != UpgradeTypes::None && getUpgradeLevel(upgrade) > 0) energy += 50;
        return energy;
    }

    // The result is in pixels: a base of 128 with a bonus of 32 gives 160.
    int PlayerInterface::weaponMaxRange(WeaponType weapon) const
    {
        int range = weapon.maxRange();
        const RangeUpgrade upgrade = rangeUpgrade(weapon);
        if (upgrade.upgrade != UpgradeTypes::None && getUpgradeLevel(upgrade.upgrade) > 0) range += upgrade.bonus;
        return range;
    }

    // Once the upgrade is in, the base value is not consulted at all.
    int PlayerInterface::sightRange(UnitType unit) const
    {
        const UpgradeType upgrade = sightUpgrade(unit);
        if (upgrade != UpgradeTypes::None && getUpgradeLevel(upgrade) > 0) return upgradedSight;
        return unit.sightRange();
    }

    // Looks at the ground weapon alone. The Zergling is the one type whose cooldown changes here.
    int PlayerInterface::weaponDamageCooldown(UnitType unit) const
    {
        int cooldown = unit.groundWeapon().damageCooldown();
        // Integer division comes before the clamp: 15 gives 7, while 8 gives 4 and is raised to
        // the minimum of 5.
        if (unit == UnitTypes::Zerg_Zergling && getUpgradeLevel(UpgradeTypes::Adrenal_Glands) > 0)
            cooldown = std::clamp(cooldown / 2, 5, 250);
        return cooldown;
    }

    // Adds one point for each level of the type's armor upgrade, then the plating. A base of 1 at
    // level 3 with Chitinous Plating gives 1 + 3 + 2 = 6.
    int PlayerInterface::armor(UnitType unit) const
    {
        int value = unit.armor();
        const UpgradeType upgrade = unit.armorUpgrade();
        if (upgrade != UpgradeTypes::None) value += getUpgradeLevel(upgrade);
        // Chitinous Plating adds two; the hero Ultralisk always has it.
        if ((unit == UnitTypes::Zerg_Ultralisk && getUpgradeLevel(UpgradeTypes::Chitinous_Plating) > 0) ||
            unit == UnitTypes::Hero_Torrasque)
            value += 2;
        return value;
    }

    // The factor multiplies the upgrade bonus as well as the base amount: factor 2, amount 8,
    // bonus 1 and level 3 give 2 * (8 + 3) = 22. The target's armor and size play no part here.
    int PlayerInterface::damage(WeaponType weapon) const
    {
        const UpgradeType upgrade = weapon.upgradeType();
        // Level 0 makes the bonus term vanish, so weapons without an upgrade need no separate
        // formula.
        const int level = upgrade == UpgradeTypes::None ? 0 : getUpgradeLevel(upgrade);
        return weapon.damageFactor() * (weapon.damageAmount() + weapon.damageBonus() * level);
    }
}
