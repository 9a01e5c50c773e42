#pragma once

#include <BWAPI/Forward.h>
#include <BWAPI/TechType.h>
#include <BWAPI/UnitType.h>
#include <BWAPI/UpgradeType.h>
#include <BWAPI/WeaponType.h>

#include <map>

struct PlayerGrids;

// One player's upgrade-dependent values, read from the host on first request and re-read every
// frame. When an upgrade raises a damage, range or sight value, the player's grids are shifted for
// every unit concerned, so the grids always match the values they were built from.
class UpgradeTracker
{
public:
    explicit UpgradeTracker(BWAPI::Player player) : player(player) {}

    // Damage of one hit after the player's weapon upgrade.
    int weaponDamage(BWAPI::WeaponType weapon);
    // Weapon range in pixels; Interceptor and Scarab weapons reach 256 from their carrier.
    int weaponRange(BWAPI::WeaponType weapon);
    // Ground weapon cooldown in frames.
    int unitCooldown(BWAPI::UnitType type);
    // Top speed in pixels per frame, and the same x 256 truncated.
    double unitTopSpeed(BWAPI::UnitType type);
    int unitTopSpeedFixed(BWAPI::UnitType type);
    int unitSightRange(BWAPI::UnitType type);
    int unitArmor(BWAPI::UnitType type);
    int upgradeLevel(BWAPI::UpgradeType upgrade);
    bool hasResearched(BWAPI::TechType tech);
    void setResearched(BWAPI::TechType tech) { researched[tech] = true; }

    // Once per frame: re-reads every cached value and shifts the grids after rises.
    void update(PlayerGrids &grids);
    // A range the host does not report for the enemy, seen from its shots: forces 160 pixels.
    void setObservedRange(BWAPI::WeaponType weapon, PlayerGrids &grids);

    BWAPI::Player player;

private:
    int computeDamage(BWAPI::WeaponType weapon);
    int computeCooldown(BWAPI::UnitType type);
    int computeArmor(BWAPI::UnitType type);
    void shiftRange(BWAPI::WeaponType weapon, int oldRange, int newRange, PlayerGrids &grids);

    std::map<BWAPI::WeaponType, int> damage;
    std::map<BWAPI::WeaponType, int> range;
    std::map<BWAPI::UnitType, int> cooldown;
    std::map<BWAPI::UnitType, double> topSpeed;
    std::map<BWAPI::UnitType, int> topSpeedFixed;
    std::map<BWAPI::UnitType, int> armor;
    std::map<BWAPI::UnitType, int> sight;
    std::map<BWAPI::TechType, bool> researched;
    std::map<BWAPI::UpgradeType, int> upgrades;
};
