/*
 * Fills a SimUnit from a type's static data, deriving the squared ranges, squared speed and
 * weights once, so a fight can be set up with no running game. The caller picks position and id;
 * the side is chosen only when the record is placed in a battle.
 */
#pragma once

// Simulation records built straight from the type data (no upgrades, no game), for fights set up
// by hand on a small map.
#include "combat/SimBattle.h"

#include <BWAPI/DamageType.h>
#include <BWAPI/UnitSizeType.h>
#include <BWAPI/UnitType.h>
#include <BWAPI/WeaponType.h>

inline SimUnit simUnitOf(BWAPI::UnitType type, int x, int y, int id)
{
    const BWAPI::WeaponType ground = type.groundWeapon();
    const BWAPI::WeaponType air = type.airWeapon();
    SimUnit u;
    u.x = x;
    u.y = y;
    u.moveX = x;
    u.moveY = y;
    u.flying = type.isFlyer();
    u.groundMaxRange = ground.maxRange();
    u.groundMinRange = ground.minRange();
    // A ground range above 128 gives 3, below 33 gives 6, and 33 to 128 inclusive gives 4.
    u.cellWeight = u.flying ? 0 : u.groundMaxRange > 128 ? 3 : u.groundMaxRange < 33 ? 6 : 4;
    u.sizeWeight = u.flying ? 0 : type.width() >= 32 || type.height() >= 32 ? 12 : 6;
    // Health and shields are kept in 1/256 points, so 40 hit points become 10240; armor and damage
    // stay in whole points.
    u.health = u.maxHealth = type.maxHitPoints() * 256;
    u.shields = u.maxShields = type.maxShields() * 256;
    u.armor = type.armor();
    u.speed = float(type.topSpeed());
    u.speedSquared = u.speed * u.speed;
    // Damage covers all hits of one attack: two hits of 8 give 16.
    u.groundDamage = type.maxGroundHits() * ground.damageAmount();
    u.groundCooldown = ground.damageCooldown();
    u.groundMaxRangeSquared = u.groundMaxRange * u.groundMaxRange;
    u.groundMinRangeSquared = u.groundMinRange * u.groundMinRange;
    u.groundDamageType = ground.damageType();
    u.airDamage = type.maxAirHits() * air.damageAmount();
    u.airCooldown = air.damageCooldown();
    u.airMaxRange = air.maxRange();
    u.airMaxRangeSquared = u.airMaxRange * u.airMaxRange;
    u.airMinRangeSquared = air.minRange() * air.minRange();
    u.airDamageType = air.damageType();
    u.unitType = type;
    u.unitSize = type.size();
    u.organic = type.isOrganic();
    u.unitId = id;
    return u;
}
