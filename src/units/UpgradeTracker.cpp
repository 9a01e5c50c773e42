/*
 * Caches the combat values of one player that upgrades and research can change, and fills an entry
 * from the host the first time it is asked for. Damage, cooldown and armour have one formula each,
 * shared by the first lookup and the frame refresh, so both reach the same result. The refresh
 * walks the entries already cached; for damage, range and the sight of mobile detectors it moves
 * the grids from the old value to the new one for the units standing in them before it stores the
 * new value.
 */
#include "units/UpgradeTracker.h"

#include "units/MyUnitImpl.h"
#include "units/PlayerGrids.h"
#include "units/UnitImpl.h"
#include "units/Units.h"

#include <BWAPI/Game.h>
#include <BWAPI/Player.h>

#include <algorithm>

namespace
{
    using namespace BWAPI;

    // Every unit of the player that stands in its grids with its threats: present, neither in
    // production nor carried, completed and not disabled.
    template<class F>
    void forEachThreateningUnit(Player player, F &&visit)
    {
        // Must select the same units that have their threat in the grids: shifting one that was
        // never added would leave a false threat there.
        auto consider = [&](UnitImpl &unit) {
            if (unit.presentAtPosition && !unit.manufacturedOrCarried && unit.completed && !unit.disabled) visit(unit);
        };
        // The own list needs no owner test; the enemy list may mix several players, so there the
        // owner is compared.
        if (player == BroodwarPtr->self())
            for (const auto &unit : Units::myUnits) consider(*unit);
        else
            for (const auto &unit : Units::enemyUnits)
                if (unit->owner == player) consider(*unit);
    }

    bool usesWeapon(UnitType source, WeaponType weapon)
    {
        // One test for both weapons, so a unit using the same weapon against ground and air is
        // visited once and shifted once.
        return source.groundWeapon() == weapon || source.airWeapon() == weapon;
    }

    // Bunkers shoot with Marine weapons; for ranges no other mapping matters, since the weapons of
    // Interceptors and Scarabs have a fixed range that is never cached.
    UnitType rangeSourceType(UnitType type) { return type == UnitTypes::Terran_Bunker ? UnitTypes::Terran_Marine : type; }
}

int UpgradeTracker::computeDamage(WeaponType weapon)
{
    // The bonus counts once per level and the factor multiplies the sum: factor 2, amount 8, bonus
    // 1 at level 3 give 2 * (8 + 3) = 22.
    return weapon.damageFactor() * (weapon.damageAmount() + weapon.damageBonus() * upgradeLevel(weapon.upgradeType()));
}

int UpgradeTracker::weaponDamage(WeaponType weapon)
{
    auto it = damage.find(weapon);
    if (it != damage.end()) return it->second;
    return damage[weapon] = computeDamage(weapon);
}

int UpgradeTracker::weaponRange(WeaponType weapon)
{
    if (weapon == WeaponTypes::Pulse_Cannon || weapon == WeaponTypes::Scarab) return 256;
    auto it = range.find(weapon);
    if (it != range.end()) return it->second;
    return range[weapon] = player->weaponMaxRange(weapon);
}

int UpgradeTracker::computeCooldown(UnitType type)
{
    int value = type.groundWeapon().damageCooldown();
    // Halving is in whole frames with a floor of 5: a cooldown of 8 becomes 4 and is raised to 5.
    if (type == UnitTypes::Zerg_Zergling && upgradeLevel(UpgradeTypes::Adrenal_Glands) > 0)
        value = std::clamp(value / 2, 5, 250);
    return value;
}

int UpgradeTracker::unitCooldown(UnitType type)
{
    auto it = cooldown.find(type);
    if (it != cooldown.end()) return it->second;
    return cooldown[type] = computeCooldown(type);
}

double UpgradeTracker::unitTopSpeed(UnitType type)
{
    auto it = topSpeed.find(type);
    if (it != topSpeed.end()) return it->second;
    return topSpeed[type] = player->topSpeed(type);
}

int UpgradeTracker::unitTopSpeedFixed(UnitType type)
{
    auto it = topSpeedFixed.find(type);
    if (it != topSpeedFixed.end()) return it->second;
    // Built from the cached speed, so an entry here implies one in topSpeed, and the refresh can
    // find it. A speed of 4.5 gives 1152.
    return topSpeedFixed[type] = int(unitTopSpeed(type) * 256);
}

int UpgradeTracker::unitSightRange(UnitType type)
{
    auto it = sight.find(type);
    if (it != sight.end()) return it->second;
    return sight[type] = player->sightRange(type);
}

int UpgradeTracker::computeArmor(UnitType type)
{
    int value = type.armor() + upgradeLevel(type.armorUpgrade());
    // With armour 1, upgrade level 3 and the plating, an Ultralisk gets 1 + 3 + 2 = 6. The hero
    // below gets its 2 without an upgrade check.
    if (type == UnitTypes::Zerg_Ultralisk && upgradeLevel(UpgradeTypes::Chitinous_Plating) > 0) value += 2;
    if (type == UnitTypes::Hero_Torrasque) value += 2;
    return value;
}

int UpgradeTracker::unitArmor(UnitType type)
{
    auto it = armor.find(type);
    if (it != armor.end()) return it->second;
    return armor[type] = computeArmor(type);
}

int UpgradeTracker::upgradeLevel(UpgradeType upgrade)
{
    // Weapons and units without an upgrade end here, so the formulas can add the level
    // unconditionally.
    if (upgrade == UpgradeTypes::None) return 0;
    auto it = upgrades.find(upgrade);
    if (it != upgrades.end()) return it->second;
    return upgrades[upgrade] = player->getUpgradeLevel(upgrade);
}

bool UpgradeTracker::hasResearched(TechType tech)
{
    auto it = researched.find(tech);
    if (it != researched.end()) return it->second;
    return researched[tech] = player->hasResearched(tech);
}

void UpgradeTracker::shiftRange(WeaponType weapon, int oldRange, int newRange, PlayerGrids &grids)
{
    forEachThreateningUnit(player, [&](UnitImpl &unit) {
        if (usesWeapon(rangeSourceType(unit.type), weapon))
            grids.applyRangeChange(unit.type, weapon, oldRange, newRange, unit.position.x, unit.position.y, unit.burrowed);
    });
}

void UpgradeTracker::update(PlayerGrids &grids)
{
    for (auto &[weapon, cached] : damage)
    {
        const int now = computeDamage(weapon);
        if (now <= cached) continue;
        // The full weapon source mapping, Reavers included: a Scarab damage upgrade must move the
        // Reaver's threat too, or its removal would leave a remainder in the grids.
        // Lambdas capture the bound names by value: C++20 does not allow capturing a structured
        // binding by reference.
        forEachThreateningUnit(player, [&, weapon = weapon, old = cached](UnitImpl &unit) {
            if (usesWeapon(weaponSourceType(unit.type), weapon))
                grids.applyDamageChange(unit.type, weapon, old, now, unit.position.x, unit.position.y, unit.burrowed);
        });
        cached = now;
    }

    for (auto &[weapon, cached] : range)
    {
        const int now = player->weaponMaxRange(weapon);
        // Falls are ignored as well, which keeps a range forced by setObservedRange when the host
        // still reports a lower one.
        if (now <= cached) continue;
        shiftRange(weapon, cached, now, grids);
        cached = now;
    }

    // A faster attack is a smaller number, so the value is overwritten; a test for rises would
    // miss it.
    for (auto &[type, cached] : cooldown) cached = computeCooldown(type);

    for (auto &[type, cached] : topSpeed)
    {
        const double now = player->topSpeed(type);
        if (now <= cached) continue;
        cached = now;
        // The fixed-point copy is now stale; dropping it lets the next request derive it again.
        topSpeedFixed.erase(type);
    }

    for (auto &[type, cached] : armor) cached = std::max(cached, computeArmor(type));

    for (auto &[type, cached] : sight)
    {
        const int now = player->sightRange(type);
        if (now <= cached) continue;
        if (type.isDetector() && !type.isBuilding())
            forEachThreateningUnit(player, [&, type = type, old = cached](UnitImpl &unit) {
                if (unit.type == type) grids.applySightChange(type, old, now, unit.position.x, unit.position.y);
            });
        cached = now;
    }

    // Moves from false to true and never back, so a technology set through setResearched stays
    // known.
    for (auto &[tech, cached] : researched)
        if (!cached && player->hasResearched(tech)) cached = true;

    // Comes last, so the formulas above worked with the levels cached before this call; a level
    // that rises now reaches them at the next update.
    for (auto &[upgrade, cached] : upgrades) cached = std::max(cached, player->getUpgradeLevel(upgrade));
}

void UpgradeTracker::setObservedRange(WeaponType weapon, PlayerGrids &grids)
{
    auto it = range.find(weapon);
    const int current = it != range.end() ? it->second : player->weaponMaxRange(weapon);
    // After the first call the cached range is 160, so later shots return here and the grids are
    // not shifted twice.
    if (current >= 160) return;
    shiftRange(weapon, current, 160, grids);
    range[weapon] = 160;
}
