#pragma once

#include "BWAPI/Race.h"
#include "BWAPI/TechType.h"
#include "BWAPI/UnitSizeType.h"
#include "BWAPI/UnitType.h"
#include "BWAPI/UpgradeType.h"
#include "BWAPI/WeaponType.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace BWAPI::detail
{
    // The yes/no properties of a unit type, one bit each.
    enum UnitFlag : std::uint64_t
    {
        CanProduce = 1ull << 0,
        CanAttack = 1ull << 1,
        CanMove = 1ull << 2,
        Flyer = 1ull << 3,
        RegeneratesHP = 1ull << 4,
        Spellcaster = 1ull << 5,
        PermanentCloak = 1ull << 6,
        Invincible = 1ull << 7,
        Organic = 1ull << 8,
        Mechanical = 1ull << 9,
        Robotic = 1ull << 10,
        Detector = 1ull << 11,
        ResourceContainer = 1ull << 12,
        ResourceDepot = 1ull << 13,
        Refinery = 1ull << 14,
        Worker = 1ull << 15,
        RequiresPsi = 1ull << 16,
        RequiresCreep = 1ull << 17,
        TwoUnitsInOneEgg = 1ull << 18,
        Burrowable = 1ull << 19,
        Cloakable = 1ull << 20,
        Building = 1ull << 21,
        Addon = 1ull << 22,
        FlyingBuilding = 1ull << 23,
        Neutral = 1ull << 24,
        Hero = 1ull << 25,
        Powerup = 1ull << 26,
        Beacon = 1ull << 27,
        FlagBeacon = 1ull << 28,
        SpecialBuilding = 1ull << 29,
        Spell = 1ull << 30,
        Critter = 1ull << 31,
        ProducesCreep = 1ull << 32,
        ProducesLarva = 1ull << 33,
        MineralField = 1ull << 34,
        CanBuildAddon = 1ull << 35,
    };

    // One unit type's static data, in the game's units: pixels for boxes and ranges, tiles for the
    // footprint, frames for times, half units for supply, 1/256 pixel for the halt distance.
    struct UnitTypeRow
    {
        int id = UnitTypes::Enum::None;
        int race = Races::Enum::None;
        std::pair<int, int> whatBuilds{UnitTypes::Enum::None, 0};
        std::vector<std::pair<int, int>> requiredUnits{};  // type and count, in id order
        int requiredTech = TechTypes::Enum::None;
        int cloakingTech = TechTypes::Enum::None;
        std::vector<int> abilities{};  // tech ids, in id order
        std::vector<int> upgrades{};   // upgrade ids, in id order
        int armorUpgrade = UpgradeTypes::Enum::None;
        int hitPoints = 0;
        int shields = 0;
        int energy = 0;
        int armor = 0;
        int minerals = 0;
        int gas = 0;
        int buildTime = 0;
        int supplyRequired = 0;
        int supplyProvided = 0;
        int spaceRequired = 0;
        int spaceProvided = 0;
        int buildScore = 0;
        int destroyScore = 0;
        int size = UnitSizeTypes::Enum::None;
        int tileWidth = 0;
        int tileHeight = 0;
        int left = 0;
        int up = 0;
        int right = 0;
        int down = 0;
        int seekRange = 0;
        int sightRange = 0;
        int groundWeapon = WeaponTypes::Enum::None;
        int groundHits = 0;
        int airWeapon = WeaponTypes::Enum::None;
        int airHits = 0;
        double topSpeed = 0.0;
        int acceleration = 0;
        int haltDistance = 0;
        int turnRadius = 0;
        std::uint64_t flags = 0;
    };

    // Every named unit type, in id order (generated from the host interface's table).
    const std::vector<UnitTypeRow> &unitTypeRows();
}
