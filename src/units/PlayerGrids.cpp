/*
 * Turns a unit's type, state and pixel position into signed additions to one player's range grids.
 * forEachThreat and forEachOccupancy list a unit's footprints, and adding, removing and moving all
 * run through those lists, so they stay exact opposites. Weapon and sight values are read from the
 * tracker at the moment of the call, so a removal cancels an earlier addition only while the
 * tracker still gives the same numbers. The upgrade methods therefore shift the footprints of
 * units already counted when those numbers change.
 */
#include "units/PlayerGrids.h"

#include "units/UnitUtil.h"
#include "units/UpgradeTracker.h"

namespace
{
    using namespace BWAPI;

    // BWAPI has a separate type for each mode, so a tank changing mode reaches moveUnit as a type
    // change.
    bool isSiegeTank(UnitType type)
    {
        return type == UnitTypes::Terran_Siege_Tank_Tank_Mode || type == UnitTypes::Terran_Siege_Tank_Siege_Mode;
    }

    // A Bunker holds four Marines, which reach 48 pixels farther from its walls.
    int bunkerFactor(UnitType type) { return type == UnitTypes::Terran_Bunker ? 4 : 1; }
    int bunkerReach(UnitType type) { return type == UnitTypes::Terran_Bunker ? 48 : 0; }

    // Lurkers hit only while burrowed; everything else only while not.
    bool hasGroundContribution(UnitType type, bool burrowed, bool disabled)
    {
        const WeaponType ground = weaponSourceType(type).groundWeapon();
        if (ground == WeaponTypes::None || disabled) return false;
        return burrowed ? type == UnitTypes::Zerg_Lurker : type != UnitTypes::Zerg_Lurker;
    }

    // Burrowing rules out air fire for every type, whereas the ground test makes an exception for
    // the Lurker.
    bool hasAirContribution(UnitType type, bool burrowed, bool disabled)
    {
        return weaponSourceType(type).airWeapon() != WeaponTypes::None && !disabled && !burrowed;
    }
}

UnitType weaponSourceType(UnitType type)
{
    if (type == UnitTypes::Terran_Bunker) return UnitTypes::Terran_Marine;
    if (type == UnitTypes::Protoss_Carrier) return UnitTypes::Protoss_Interceptor;
    if (type == UnitTypes::Protoss_Reaver) return UnitTypes::Protoss_Scarab;
    return type;
}

namespace
{
    // Every footprint a unit of the type contributes to the grids, each handed to
    // apply(grid, range, value) with value for a sign of +1; threats and detection are those of a
    // completed unit, occupancy and tank vicinity those of any.
    template <class Apply>
    void forEachThreat(PlayerGrids &grids, UnitType type, bool burrowed, bool disabled, Apply &&apply)
    {
        // Weapons and hit counts come from the source type; static defence, detection and the
        // Bunker's factor and reach are judged by the unit's own type.
        const UnitType source = weaponSourceType(type);
        const bool isStatic = UnitUtil::isStaticDefence(type);
        UpgradeTracker &tracker = *grids.tracker;

        if (hasGroundContribution(type, burrowed, disabled))
        {
            const WeaponType weapon = source.groundWeapon();
            const int perShot = tracker.weaponDamage(weapon) * source.maxGroundHits();
            // A range of 128 becomes 176 with a margin of 48 and 112 with -16; a Bunker adds 48
            // more.
            const int reach = tracker.weaponRange(weapon) + bunkerReach(type) + grids.margin;
            const int value = perShot * bunkerFactor(type);
            apply(grids.groundThreat, reach, value);
            if (isStatic) apply(grids.staticGroundThreat, reach, value);
            // The hole under a sieged tank.
            if (weapon.minRange() > 0)
            {
                // Taking one shot's value back out inside the minimum range brings the sum there
                // to zero. The margin is subtracted here, so the hole shrinks as the outer reach
                // grows: a minimum of 64 leaves 16 with a margin of 48, but 80 with -16.
                // bunkerFactor is not needed, as the Marine weapon has no minimum range.
                apply(grids.groundThreat, weapon.minRange() - grids.margin, -perShot);
                if (isStatic) apply(grids.staticGroundThreat, weapon.minRange() - grids.margin, -perShot);
            }
        }

        if (hasAirContribution(type, burrowed, disabled))
        {
            const WeaponType weapon = source.airWeapon();
            const int value = tracker.weaponDamage(weapon) * bunkerFactor(type) * source.maxAirHits();
            apply(grids.airThreat, tracker.weaponRange(weapon) + bunkerReach(type) + grids.margin, value);
        }

        if (type.isDetector() && !disabled)
        {
            // Detecting buildings use a fixed 224 pixels, so sight upgrades change the range of
            // mobile detectors only.
            const int reach = grids.margin + (type.isBuilding() ? 224 : tracker.unitSightRange(type));
            apply(grids.detection, reach, 1);
        }
    }

    template <class Apply>
    void forEachOccupancy(PlayerGrids &grids, UnitType type, bool burrowed, bool disabled, Apply &&apply)
    {
        if (!type.isFlyer() && !burrowed) apply(grids.groundOccupancy, 0, 1);
        // The margin is not applied to this range, and an unfinished tank counts as well.
        if (!disabled && isSiegeTank(type)) apply(grids.siegeTankVicinity, 44, 1);
    }
}

void PlayerGrids::threats(UnitType type, bool burrowed, bool disabled, int x, int y, int sign)
{
    forEachThreat(*this, type, burrowed, disabled, [&](RangeGrid &grid, int range, int value) { grid.add(type, range, sign * value, x, y); });
}

void PlayerGrids::occupancy(UnitType type, bool burrowed, bool disabled, int x, int y, int sign)
{
    forEachOccupancy(*this, type, burrowed, disabled, [&](RangeGrid &grid, int range, int value) { grid.add(type, range, sign * value, x, y); });
}

void PlayerGrids::addUnit(UnitType type, bool burrowed, bool disabled, int x, int y)
{
    // Occupancy is not added, so this fits a unit that already stands in the grids and has just
    // been completed. One not yet counted needs addPresence, or a later removeUnit subtracts an
    // occupancy that was never added.
    threats(type, burrowed, disabled, x, y, 1);
}

void PlayerGrids::removeUnit(UnitType type, int x, int y, bool completed, bool burrowed, bool disabled)
{
    // Type, flags and position must be those last written to the grids: a ground unit added
    // unburrowed but removed as burrowed would leave its occupancy behind.
    occupancy(type, burrowed, disabled, x, y, -1);
    if (completed) threats(type, burrowed, disabled, x, y, -1);
}

void PlayerGrids::addPresence(UnitType type, bool completed, bool burrowed, bool disabled, int x, int y)
{
    occupancy(type, burrowed, disabled, x, y, 1);
    if (completed) threats(type, burrowed, disabled, x, y, 1);
}

void PlayerGrids::moveUnit(UnitType newType, bool newBurrowed, bool newDisabled, UnitType oldType, bool oldBurrowed,
                           bool oldDisabled, int newX, int newY, int oldX, int oldY, bool completed)
{
    // Shifting by 3 gives the 8-pixel walk tile: x going from 100 to 103 stays in tile 12 and
    // changes nothing, while 104 is tile 13.
    if (newType == oldType && newBurrowed == oldBurrowed && newDisabled == oldDisabled && (newX >> 3) == (oldX >> 3) &&
        (newY >> 3) == (oldY >> 3))
        return;
    if (newType != oldType || newBurrowed != oldBurrowed || newDisabled != oldDisabled)
    {
        // A new type or flag can change which footprints exist and how far they reach, so the old
        // set is taken out whole. The same completed value serves both calls, so a unit's
        // completion cannot be expressed here.
        removeUnit(oldType, oldX, oldY, completed, oldBurrowed, oldDisabled);
        addPresence(newType, completed, newBurrowed, newDisabled, newX, newY);
        return;
    }
    // Only the position changed: every footprint moves as it is.
    auto move = [&](RangeGrid &grid, int range, int value) { grid.move(newType, range, value, oldX, oldY, newX, newY); };
    forEachOccupancy(*this, newType, newBurrowed, newDisabled, move);
    if (completed) forEachThreat(*this, newType, newBurrowed, newDisabled, move);
}

void PlayerGrids::applyDamageChange(UnitType type, WeaponType weapon, int oldDamage, int newDamage, int x, int y,
                                    bool burrowed)
{
    const UnitType source = weaponSourceType(type);
    // Only the difference is added, so the unit must already be counted at oldDamage, and it must
    // not be disabled, since the tests below assume so. A Bunker whose weapon goes from 6 to 7
    // gains 1 * 4 per hit.
    const int change = newDamage - oldDamage;
    if (source.groundWeapon() == weapon && hasGroundContribution(type, burrowed, false))
    {
        const int reach = tracker->weaponRange(weapon) + bunkerReach(type) + margin;
        const int value = change * bunkerFactor(type) * source.maxGroundHits();
        groundThreat.add(type, reach, value, x, y);
        if (UnitUtil::isStaticDefence(type)) staticGroundThreat.add(type, reach, value, x, y);
        if (weapon.minRange() > 0)
        {
            // The hole takes the opposite change; otherwise the area inside the minimum range
            // would stop summing to zero.
            const int hole = -change * source.maxGroundHits();
            groundThreat.add(type, weapon.minRange() - margin, hole, x, y);
            if (UnitUtil::isStaticDefence(type)) staticGroundThreat.add(type, weapon.minRange() - margin, hole, x, y);
        }
    }
    if (source.airWeapon() == weapon && hasAirContribution(type, burrowed, false))
    {
        const int reach = tracker->weaponRange(weapon) + bunkerReach(type) + margin;
        airThreat.add(type, reach, change * bunkerFactor(type) * source.maxAirHits(), x, y);
    }
}

void PlayerGrids::applyRangeChange(UnitType type, WeaponType weapon, int oldRange, int newRange, int x, int y,
                                   bool burrowed)
{
    const UnitType source = weaponSourceType(type);
    const int oldReach = oldRange + bunkerReach(type) + margin;
    const int newReach = newRange + bunkerReach(type) + margin;
    if (source.groundWeapon() == weapon && hasGroundContribution(type, burrowed, false))
    {
        // The full value moves from one reach to the other, so this damage must equal what the
        // grid holds at oldReach. For a Bunker with margin 48, a range going from 128 to 160 moves
        // it from 224 to 256. The hole stays, as it depends on the minimum range alone.
        const int value = tracker->weaponDamage(weapon) * bunkerFactor(type) * source.maxGroundHits();
        groundThreat.add(type, oldReach, -value, x, y);
        groundThreat.add(type, newReach, value, x, y);
        if (UnitUtil::isStaticDefence(type))
        {
            staticGroundThreat.add(type, oldReach, -value, x, y);
            staticGroundThreat.add(type, newReach, value, x, y);
        }
    }
    if (source.airWeapon() == weapon && hasAirContribution(type, burrowed, false))
    {
        const int value = tracker->weaponDamage(weapon) * bunkerFactor(type) * source.maxAirHits();
        airThreat.add(type, oldReach, -value, x, y);
        airThreat.add(type, newReach, value, x, y);
    }
}

void PlayerGrids::applySightChange(UnitType type, int oldSight, int newSight, int x, int y)
{
    // The unit must already be counted in detection at oldSight: neither its type nor its disabled
    // state is tested here.
    detection.add(type, oldSight + margin, -1, x, y);
    detection.add(type, newSight + margin, 1, x, y);
}
