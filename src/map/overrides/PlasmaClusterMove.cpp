/*
 * Takes over a cluster's move when a choke closed by eggs is near its vanguard or on the way to
 * the target. clusterMove asks chokeToOpen for the choke, looks up its eggs and passes each ready
 * unit to breakEgg. Melee units go straight at the nearest egg, while ranged units fire when in
 * reach and otherwise seek a firing spot. A return of false means that no unit got an order here.
 */
#include "map/overrides/Plasma.h"

#include "combat/UnitCluster.h"
#include "map/Choke.h"
#include "map/Map.h"
#include "map/PathFinding.h"
#include "map/Walkability.h"
#include "shell/FrameCounter.h"
#include "shell/Geo.h"
#include "units/PlayerGrids.h"
#include "units/Players.h"
#include "units/UpgradeTracker.h"

#include <BWAPI/Game.h>
#include <BWAPI/Unit.h>

#include <climits>

namespace
{
    using namespace BWAPI;

    // The closed choke the cluster must open: one whose centre is near the vanguard, else the first
    // blocked choke on the vanguard's way to the target.
    Choke *chokeToOpen(const Plasma &plasma, const MyUnitImpl &vanguard, int targetX, int targetY)
    {
        for (const auto &[choke, eggs] : plasma.eggs)
            if (Geo::edgeToPointDistance(vanguard.type, vanguard.position.x, vanguard.position.y, choke->centre.x,
                                         choke->centre.y) < 200)
                return choke;
        // The path is asked for a Probe because workers may use library paths through the egg
        // walls; a path for another type could avoid the choke that has to be opened.
        for (const auto *cp : PathFinding::getChokePath(0, vanguard.position.x, vanguard.position.y, targetX, targetY,
                                                        UnitTypes::Protoss_Probe))
            if (Choke *choke = Map::chokeOf(cp); choke && choke->blocked) return choke;
        return nullptr;
    }

    bool isMelee(UnitType type)
    {
        // The Reaver has no ground weapon of its own, so its range of 0 would pass as melee
        // without the explicit test.
        return type.groundWeapon().maxRange() <= 32 && !type.isFlyer() && type != UnitTypes::Protoss_Reaver;
    }

    int reach(const MyUnitImpl &unit)
    {
        if (unit.type == UnitTypes::Protoss_Carrier || unit.type == UnitTypes::Protoss_Reaver) return 256;
        const auto tracker = Players::upgradeTracker(unit.owner);
        if (unit.type == UnitTypes::Terran_Bunker) return tracker->weaponRange(WeaponTypes::Gauss_Rifle) + 48;
        return tracker->weaponRange(unit.type.groundWeapon());
    }

    // A spot on the egg's ground level, on the line from the egg toward the unit, from which the
    // unit can fire; Invalid when there is none nearer than the unit already is.
    Position firingSpot(const MyUnitImpl &unit, Unit egg, int distance)
    {
        const Game &game = *BroodwarPtr;
        const Position eggPosition = egg->getInitialPosition();
        const TilePosition eggTile = egg->getInitialTilePosition();
        const int height = game.getGroundHeight(eggTile.x, eggTile.y);
        const RangeGrid &occupancy = Players::get(game.self()).groundOccupancy;
        // Spots are tried outward from the egg in steps of 16 pixels: for distance 100 that is 64,
        // 80, 96 and 112. At 48 or less the loop does not run, and the caller falls back to the
        // egg's position.
        for (int d = 64; d < distance + 16; d += 16)
        {
            const Position v = Geo::scaleToLength(d, unit.position.x - eggPosition.x, unit.position.y - eggPosition.y);
            if (v == Positions::Invalid) continue;
            const Position p = eggPosition + v;
            if (!p.isValid()) continue;
            const TilePosition t(p);
            // Ranged shots at higher ground can miss, so a spot below the egg is passed over.
            if (game.getGroundHeight(t.x, t.y) != height || !Walkability::isWalkable(t.x, t.y)) continue;
            if (occupancy(p.x, p.y) >= 1) continue;
            return p;
        }
        return Positions::Invalid;
    }

    void breakEgg(MyUnitImpl &unit, const std::set<Unit> &eggs)
    {
        Unit egg = nullptr;
        int distance = INT_MAX;
        for (const Unit e : eggs)
        {
            const Position p = e->getInitialPosition();
            // Initial data is used since an egg out of sight reports no current position.
            const int d = Geo::edgeToEdgeDistance(unit.type, unit.position.x, unit.position.y, e->getInitialType(), p.x, p.y);
            if (d < distance) egg = e, distance = d;
        }
        if (!egg) return;

        if (isMelee(unit.type))
        {
            if (egg->isVisible()) unit.attackUnit(egg);
            else unit.moveTo(egg->getInitialPosition(), true);
            return;
        }
        // Orders take effect only after the remaining latency, so the cooldown is compared with a
        // later frame: at frame 1000 with 5 frames of latency, a cooldown until 1006 passes and
        // 1007 does not.
        const bool canFire = unit.cooldownUntil < currentFrame + BroodwarPtr->getRemainingLatencyFrames() + 2;
        if (egg->isVisible() && reach(unit) >= distance && canFire)
        {
            unit.attackUnit(egg);
            return;
        }
        const Position spot = firingSpot(unit, egg, distance);
        // Also reached between shots, so a unit on cooldown uses the time to move up.
        unit.moveTo(spot != Positions::Invalid ? spot : egg->getInitialPosition(), true);
    }
}

bool Plasma::clusterMove(UnitCluster &cluster, int targetX, int targetY)
{
    if (!cluster.vanguard) return false;
    Choke *choke = chokeToOpen(*this, *cluster.vanguard, targetX, targetY);
    if (!choke) return false;
    const auto entry = eggs.find(choke);
    // A closed choke without eggs of its own is not ours to open.
    if (entry == eggs.end()) return false;

    for (const auto &unit : cluster.units)
    {
        // unstick runs first and so gets its chance even for units that are not ready; when it
        // returns true, no second order follows.
        if (unit->unstick() || !unit->isReady()) continue;
        breakEgg(*unit, entry->second);
    }
    return true;
}
