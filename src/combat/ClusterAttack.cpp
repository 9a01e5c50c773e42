/*
 * Gives a cluster its attack orders for the frame. A map override may move the cluster first;
 * otherwise attack() tries to bring the ground units up on a ring around a point behind the
 * vanguard's target, and formArc() issues those moves. If the formation is ruled out or formArc()
 * declines, every ready unit gets its own order: attack its target, or move to the cluster's
 * destination. The vanguard sets both the centre and the radius of the ring, so without one there
 * is no formation.
 */
#include "combat/ClusterOrders.h"
#include "combat/ClusterTargets.h"
#include "combat/UnitCluster.h"

#include "map/Map.h"
#include "map/Walkability.h"
#include "shell/Geo.h"
#include "shell/Steering.h"
#include "units/PlayerGrids.h"
#include "units/Players.h"

#include <BWAPI/Game.h>

#include <algorithm>
#include <vector>

using namespace BWAPI;

namespace
{
    using ClusterOrders::isCannon;
    using ClusterOrders::moveIfValid;
    using ClusterOrders::onEnemyThreat;

    // Melee units stand closer to what they hit, so their ring is drawn this much further out.
    int meleeAdjustment(UnitType type) { return isRangedType(type) ? 0 : 32; }

    int approxDistance(Position a, Position b) { return int(Geo::approxDistance(a.x - b.x, a.y - b.y)); }

    TilePosition tileOf(const UnitImpl &unit)
    {
        return unit.buildTile.isValid() ? unit.buildTile : TilePosition(unit.position);
    }


    // True only if every tile on the line is walkable, so one blocked tile between the vanguard
    // and its target rules out the formation.
    bool walkableLine(TilePosition from, TilePosition to)
    {
        std::vector<TilePosition> tiles;
        Geo::tilesOnLine(from.x, from.y, to.x, to.y, tiles);
        return std::all_of(tiles.begin(), tiles.end(),
                           [](TilePosition t) { return Map::tileSet(Walkability::walkable, t.x, t.y); });
    }

}

void UnitCluster::attack(const UnitsAndTargets &unitsAndTargets, int targetX, int targetY)
{
    MapSpecificOverride *mapOverride = Map::mapSpecificOverride.get();
    if (mapOverride && mapOverride->handlesClusterAttack())
    {
        // The override gets to move the cluster only while no member has its target in range, so
        // units already able to shoot are not pulled away. When clusterMove() returns false, the
        // normal attack goes on below.
        const bool anyInRange = std::any_of(unitsAndTargets.begin(), unitsAndTargets.end(), [](const auto &pair) {
            return pair.second && pair.first->isInOurWeaponRange(pair.second);
        });
        if (!anyInRange && mapOverride->clusterMove(*this, targetX, targetY)) return;
    }

    // Approach in formation while nobody is threatened or in range yet.
    std::shared_ptr<UnitImpl> vanguardTarget;
    bool formation = vanguard != nullptr;
    for (const auto &[unit, target] : unitsAndTargets)
    {
        if (!formation) break;
        if (onEnemyThreat(*unit) || (target && unit->isInOurWeaponRange(target))) formation = false;
        else if (unit == vanguard) vanguardTarget = target;
    }
    // vanguardTarget is still null here if the vanguard has no target or is not in the list, and
    // that also ends the formation.
    formation = formation && vanguardTarget && vanguardTarget->canAttack(vanguard);
    if (formation && !vanguard->flying) formation = walkableLine(tileOf(*vanguard), tileOf(*vanguardTarget));

    bool formed = false;
    if (formation)
    {
        const Position aim = vanguardTarget->estimatedPosition;
        // The ring's centre lies 64 pixels behind the target as seen from the vanguard. With the
        // target 200 away, the centre is about 264 away, and that is the starting radius for a
        // ranged vanguard.
        const Position beyond = Geo::scaleToLength(approxDistance(vanguard->position, aim) + 64,
                                                   aim.x - vanguard->position.x, aim.y - vanguard->position.y);
        if (beyond != Positions::Invalid)
        {
            const Position p = vanguard->position + beyond;
            int distance = approxDistance(vanguard->position, p) + meleeAdjustment(vanguard->type);
            int close = 0, count = 0;
            long long sum = 0;
            bool crowded = false;
            for (const auto &[unit, target] : unitsAndTargets)
            {
                if (isCannon(*unit) || unit->flying) continue;
                const int own = approxDistance(unit->position, p) + meleeAdjustment(unit->type);
                // The count rises only for units no more than 24 pixels further out than the
                // vanguard, itself included if it is on the ground. The eighth such unit makes the
                // ring crowded and ends the scan, since the average is then not needed.
                if (distance + 24 >= own && ++close > 7)
                {
                    crowded = true;
                    break;
                }
                sum += own;
                ++count;
            }
            // Most of the cluster is already level with the vanguard: tighten the ring.
            if (crowded || (count > 0 && distance + 24 >= int(sum / count))) distance -= 32;
            formed = formArc(distance, p.x, p.y);
        }
    }
    // formArc() refuses before it has ordered anyone, so falling through to the individual orders
    // cannot order a unit twice.
    if (formed) return;

    const Position target(targetX, targetY);
    for (const auto &[unit, enemy] : unitsAndTargets)
    {
        if (unit->unstick() || !unit->isReady()) continue;
        if (enemy) unit->attack(enemy, unitsAndTargets, true, enemySplashRadius);
        else if (!isCannon(*unit)) moveIfValid(*unit, target);
    }
}

// Moves the ground units onto a ring of the given radius around (x, y) and sends stragglers and
// flyers to the vanguard. Returns false, with no orders given, if there is no ground vanguard or
// the passage at its tile is narrower than 7.
bool UnitCluster::formArc(int distance, int x, int y)
{
    if (!vanguard || vanguard->flying) return false;
    const TilePosition vanguardTile = tileOf(*vanguard);
    // The map check has to come first, because the tile is turned into an index into passageWidth.
    if (!Map::onMap(vanguardTile.x, vanguardTile.y) ||
        Walkability::passageWidth[std::size_t(Map::tileIndex(vanguardTile.x, vanguardTile.y))] < 7)
        return false;

    const Position point(x, y);
    const int vd = approxDistance(vanguard->position, point);
    for (const auto &unit : units)
    {
        if (isCannon(*unit) || unit->unstick() || !unit->isReady()) continue;
        const int ud = approxDistance(unit->position, point);
        // A unit at least 129 pixels further from the centre than the vanguard catches up with it
        // first instead of taking a place on the ring.
        if (unit->flying || ud - vd >= 129)
        {
            moveIfValid(*unit, vanguard->position);
            continue;
        }

        int sx = 0, sy = 0;
        for (const auto &other : units)
            if (other != unit && !other->flying && !isCannon(*other)) Steering::addSeparation(*unit, *other, 1.25, 32.0, sx, sy);
        const int s = int(Geo::approxDistance(sx, sy));
        // Positive means outside the ring, negative inside. At radius 264, a ranged unit 300 away
        // gets 36 and a melee unit 68, so melee units end up 32 closer to the centre.
        const int f = ud + meleeAdjustment(unit->type) - distance;
        // Strong separation lengthens the step along the ring's axis, so that it is not
        // outweighed: f = 36 with s = 30 gives 60, and f = -20 with s = 5 gives -20.
        const int length = f >= 1 ? std::max(f, 2 * s) : -std::max(-f, 2 * s);
        Position goal = Geo::scaleToLength(length, x - unit->position.x, y - unit->position.y);
        if (goal == Positions::Invalid) goal = Position(0, 0);

        Steering::Request request;
        request.xs = {goal.x, sx};
        request.ys = {goal.y, sy};
        request.length = 0;
        request.minDistance = 4;
        request.useFlow = false;
        const Position target = Steering::computeTarget(request, *unit);
        if (target == Positions::Invalid) moveIfValid(*unit, vanguard->position);
        else moveIfValid(*unit, target, true);
    }
    return true;
}
