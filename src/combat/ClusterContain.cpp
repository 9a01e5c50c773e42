/*
 * Holds a cluster in front of static defence or at a choke without committing it to a fight. Both
 * entry points work in passes over the members: they first establish a state shared by the whole
 * group, then give each unit an attack, or a goal vector that is combined with separation from
 * other members and turned into a move by Steering. containStaticDefense() steps toward the target
 * until the next steps come under static fire. containChoke() places units around our end of the
 * choke and asks shouldAttackAtChoke() who may fight.
 */
#include "combat/ClusterOrders.h"
#include "combat/ClusterTargets.h"
#include "combat/UnitCluster.h"

#include "map/Base.h"
#include "map/Choke.h"
#include "map/Map.h"
#include "map/NavGrid.h"
#include "map/PathFinding.h"
#include "shell/FrameCounter.h"
#include "shell/Geo.h"
#include "shell/Steering.h"
#include "units/PlayerGrids.h"
#include "units/Players.h"

#include <BWAPI/Game.h>
#include <BWAPI/Player.h>
#include <BWAPI/Race.h>
#include <BWAPI/WeaponType.h>

#include <algorithm>
#include <climits>
#include <vector>

using namespace BWAPI;
using EnemySet = std::set<std::shared_ptr<UnitImpl>>;

namespace
{
    using ClusterOrders::isCannon;
    using ClusterOrders::moveIfValid;
    // One eligible member facing static defence: what threatens it and what it would shoot.
    struct ContainOrder
    {
        // Null when nothing threatens the unit; it then advances or holds instead of fleeing.
        std::shared_ptr<UnitImpl> threat;
        std::shared_ptr<UnitImpl> target;
        std::shared_ptr<MyUnitImpl> unit;
    };

    // The point a member at a choke relates to: n > 0 move toward it by up to n, n < 0 back away
    // from it, n = 0 hold.
    struct ChokeSpot
    {
        int x;
        int y;
        int n;
        std::shared_ptr<MyUnitImpl> unit;
    };


    // Cannons are ruled out before unstick() is called, so it runs only on members that can be
    // moved.
    bool isEligible(MyUnitImpl &unit) { return !isCannon(unit) && !unit.unstick() && unit.isReady(); }

    // Ground weapon range, as containing measures every unit.
    int groundRange(const UnitImpl &unit) { return unit.range(nullptr); }

    TilePosition tileOf(const UnitImpl &unit)
    {
        return unit.buildTile.isValid() ? unit.buildTile : TilePosition(unit.position);
    }

    int approxDistance(Position a, Position b) { return int(Geo::approxDistance(a.x - b.x, a.y - b.y)); }

    // Replaces the invalid result with a zero vector, so that the sentinel's coordinates do not
    // enter the steering sums as a huge goal.
    Position scaledOrZero(int length, int dx, int dy)
    {
        const Position v = Geo::scaleToLength(length, dx, dy);
        return v == Positions::Invalid ? Position(0, 0) : v;
    }

    // Gives 0 when there is no enemy player or the position is off the map, so callers must check
    // validity themselves where that differs from being out of fire.
    int staticThreatAt(Position p)
    {
        const Player enemy = BroodwarPtr->enemy();
        return enemy && p.isValid() ? Players::get(enemy).staticGroundThreat(p.x, p.y) : 0;
    }

    bool isNarrowChokeTile(TilePosition t) { return Map::tileSet(Map::narrowChokeTiles, t.x, t.y); }

    Position ourMainCentre()
    {
        const Base *main = Map::getMyMain();
        return main ? main->centre : Positions::Invalid;
    }


    // The static defence within its reach (nearest first), else a mobile enemy that outranges us and
    // stands between our range and its own.
    std::shared_ptr<UnitImpl> threatOf(const std::shared_ptr<MyUnitImpl> &unit, const EnemySet &enemies, bool &foundStatic)
    {
        const int ours = groundRange(*unit);
        std::shared_ptr<UnitImpl> threat;
        int best = INT_MAX;
        foundStatic = false;
        for (const auto &enemy : enemies)
        {
            // Unfinished enemies and those that cannot hit this unit are no threat to it.
            if (!enemy->completed || !enemy->canAttack(unit)) continue;
            const int theirs = groundRange(*enemy);
            if (enemy->isStaticGroundDefense())
            {
                const int v = unit->getDistance(enemy);
                // The first static defence found replaces a mobile threat even when it is further
                // away; after that only a nearer static one does. A mobile enemy at 100 therefore
                // gives way to a static one at 200 that has the unit in reach.
                if (v <= theirs + 16 && (v < best || !foundStatic))
                {
                    threat = enemy;
                    best = v;
                    foundStatic = true;
                }
            }
            else if (!foundStatic && theirs > ours)
            {
                const int v = unit->getDistance(enemy, enemy->estimatedPosition);
                // An enemy inside our own range is left out, since the unit can shoot back. With
                // ranges of 128 against 192, only distances from 129 to 224 count.
                if (v < best && v > ours && v <= theirs + 32)
                {
                    threat = enemy;
                    best = v;
                }
            }
        }
        return threat;
    }

    // A narrow choke the unit stands in whose far end only is covered by static defence.
    const Choke *heldChoke(const MyUnitImpl &unit)
    {
        const TilePosition tile = tileOf(unit);
        if (!isNarrowChokeTile(tile)) return nullptr;
        const Choke *held = nullptr;
        // If several chokes contain the tile, the last one in the list is used.
        for (const Choke *choke : Map::getAllChokes())
            if (choke->analysed && unit.getDistanceToPosition(choke->centre.x, choke->centre.y) <= 640 &&
                choke->chokeTiles.contains(tile))
                held = choke;
        if (!held) return nullptr;
        // With both ends covered, or neither, there is no single end to stay away from, and the
        // result is null.
        const bool first = staticThreatAt(held->end1) >= 1, second = staticThreatAt(held->end2) >= 1;
        return first != second ? held : nullptr;
    }

    Position tileCentre(const NavGrid::GridNode &node) { return Position(node.x * 32 + 16, node.y * 32 + 16); }
}

// Targets and threats are collected for all members before any order goes out, because one member
// under static fire changes what every other member may do.
void UnitCluster::containStaticDefense(EnemySet &enemies, int targetX, int targetY)
{
    const UnitsAndTargets pairs = selectTargets(enemies, true, targetX, targetY);
    NavGrid *grid = PathFinding::getNavGrid(true, targetX, targetY);
    const Position target(targetX, targetY);

    std::vector<ContainOrder> orders;
    bool anyStatic = false;
    for (const auto &[unit, enemyTarget] : pairs)
    {
        if (!isEligible(*unit)) continue;
        bool foundStatic = false;
        std::shared_ptr<UnitImpl> threat = threatOf(unit, enemies, foundStatic);
        // This has to be complete before the second loop starts; otherwise members early in the
        // list would shoot while later ones back off.
        anyStatic = anyStatic || foundStatic;
        orders.push_back({threat, enemyTarget, unit});
    }

    for (const auto &[threat, enemyTarget, unit] : orders)
    {
        // Under static fire nobody shoots: the cluster backs off together.
        if (!anyStatic && enemyTarget && unit->isInOurWeaponRange(enemyTarget))
        {
            unit->attack(enemyTarget, pairs, false, enemySplashRadius);
            continue;
        }

        const Position here = unit->position;
        Position goal(0, 0);
        int sx = 0, sy = 0;
        bool flee = false;
        if (threat)
        {
            // The vector runs from the threat to the unit, so the goal points directly away from
            // it.
            goal = scaledOrZero(128, here.x - threat->position.x, here.y - threat->position.y);
            flee = true;
        }
        else
        {
            const Choke *held = heldChoke(*unit);

            // The next two steps toward the target: along the grid, else straight toward it.
            Position a = Positions::Invalid, b = Positions::Invalid;
            const TilePosition tile = tileOf(*unit);
            const NavGrid::GridNode *node = grid ? grid->nodeAt(tile.x, tile.y) : nullptr;
            // Two further nodes are needed, so a unit one step from the end of the grid's path
            // uses the fallback below.
            if (node && node->next && node->next->next)
            {
                a = tileCentre(*node->next);
                b = tileCentre(*node->next->next);
            }
            else
            {
                b = PathFinding::getWaypoint(nullptr, 2, false, here.x, here.y, targetX, targetY);
                if (b == Positions::Invalid)
                {
                    const Position step = Geo::scaleToLength(64, targetX - here.x, targetY - here.y);
                    // When no direction to the target can be formed, the target itself stands in
                    // for the step.
                    b = step == Positions::Invalid ? target : here + step;
                }
                // The nearer point is halfway to the further one: with a straight step of 64, a is
                // 32 ahead and b is 64 ahead.
                a = Position((here.x + b.x) >> 1, (here.y + b.y) >> 1);
            }

            // Back off when the next step is under fire or goes deeper into a choke covered at its
            // far end, hold when the step after it is under fire, else go on.
            if (a.isValid() && (staticThreatAt(a) > 0 || (held && isNarrowChokeTile(TilePosition(a)))))
            {
                // The negative length turns the vector round, away from b. If neither this branch
                // nor the next one applies, the goal stays zero and the unit holds, moved only by
                // separation.
                goal = scaledOrZero(-64, b.x - here.x, b.y - here.y);
                flee = true;
            }
            else if (!b.isValid() || staticThreatAt(b) == 0)
                goal = scaledOrZero(64, b.x - here.x, b.y - here.y);

            // Fleeing units skip separation, so that neighbours do not push them off the way out.
            if (!flee)
                for (const auto &[other, otherTarget] : pairs)
                    if (other != unit) Steering::addSeparation(*unit, *other, 1.5, 96.0, sx, sy);
        }

        Steering::Request request;
        request.xs = {goal.x, sx};
        request.ys = {goal.y, sy};
        request.length = 80;
        request.minDistance = 16;
        request.useFlow = false;
        // If steering finds no point, the unit heads for our main when fleeing and for the target
        // otherwise. A retreat point that is itself under static fire is also dropped in favour of
        // the main.
        const Position p = Steering::computeTarget(request, *unit);
        if (p == Positions::Invalid)
            moveIfValid(*unit, flee ? ourMainCentre() : target);
        else if (flee && staticThreatAt(p) > 0)
            moveIfValid(*unit, ourMainCentre());
        else
            moveIfValid(*unit, p, true);
    }
}

// Decides whether one member may attack. Ranged units other than Dragoons join in at contact,
// melee units wait until the group is engaged, and a Dragoon is judged by its own cooldown and
// target.
bool shouldAttackAtChoke(const std::pair<std::shared_ptr<MyUnitImpl>, std::shared_ptr<UnitImpl>> &unitAndTarget,
                         const Choke &choke, bool contact, bool engaged)
{
    const auto &[unit, target] = unitAndTarget;
    if (unit->type != UnitTypes::Protoss_Dragoon) return isRangedType(unit->type) ? contact : engaged;
    if (!target) return false;
    // The order takes effect only after the latency, so the weapon counts as ready slightly early:
    // at frame 1000 with 3 latency frames left, a cooldown ending by frame 1005 qualifies.
    if (currentFrame + BroodwarPtr->getRemainingLatencyFrames() + 2 >= unit->cooldownUntil)
        return contact || unit->isInOurWeaponRange(target);
    // On cooldown: keep shooting only at what is on our side and close enough to hurt us.
    if (unit->isInEnemyWeaponRange(target, Positions::Invalid, 64))
        return choke.sideAt(unit->position) == choke.sideAt(target->position);
    return false;
}

// Works in three passes: find out whether the fight has started, give each member an attack or a
// spot, then move the spots together. The moves wait for the full list of spots because each one
// depends on where the others are going.
void UnitCluster::containChoke(const Choke &choke, const UnitsAndTargets &unitsAndTargets, Position end)
{
    const Position h = end;
    // h is our end throughout, and f is the other end of the choke.
    const Position f = h == choke.end1 ? choke.end2 : choke.end1;
    const Position centre = choke.centre;
    const int l = approxDistance(centre, h);
    const Player enemy = BroodwarPtr->enemy();
    const bool terran = enemy && enemy->getRace() == Races::Terran;
    // How far the enemy's melee (or Marines) reaches past our end.
    const int reach = std::max(choke.width / 2, l) + (terran ? WeaponTypes::Gauss_Rifle.maxRange() : WeaponTypes::Psi_Blades.maxRange());

    // engaged implies contact, since each branch that sets engaged has set contact too. The loop
    // can therefore stop at the first engagement.
    bool contact = false, engaged = false;
    for (const auto &[unit, target] : unitsAndTargets)
    {
        if (engaged) break;
        if (!target || isCannon(*unit)) continue;
        // The radius around our end is the unit's range, capped at the end's distance from the
        // centre but at least half the choke's width. With l = 100 and width 96, a range of 192
        // gives 100 and a range of 15 gives 48.
        const int r = std::max(std::min(groundRange(*unit), l), choke.width / 2);
        if (unit->getDistanceToPosition(h.x, h.y) <= r) contact = engaged = true;

        if (!isRangedType(unit->type))
        {
            if (!isRangedType(target->type))
            {
                if (unit->isInOurWeaponRange(target)) contact = engaged = true;
            }
            else if (approxDistance(target->position, centre) >= l &&
                     approxDistance(target->position, h) < approxDistance(target->position, f))
                contact = engaged = true; // it has come through to our side
            else if (unit->isInEnemyWeaponRange(target, Positions::Invalid, -16))
                contact = engaged = true;
        }
        else if (unit->isInOurWeaponRange(target) && choke.sideAt(unit->position) == choke.sideAt(target->position))
        {
            // Having a shot on our side is contact only. It becomes an engagement when the target
            // can also hit this unit, or is within 16 pixels of doing so.
            contact = true;
            if (unit->isInEnemyWeaponRange(target, Positions::Invalid, 16)) engaged = true;
        }
    }

    std::vector<ChokeSpot> spots;
    for (const auto &pair : unitsAndTargets)
    {
        const auto &[unit, target] = pair;
        if (!isEligible(*unit)) continue;
        const Position here = unit->position;
        const int g = PathFinding::getGroundDistance(1, here.x, here.y, centre.x, centre.y, unit->type);
        if (target && shouldAttackAtChoke(pair, choke, contact, engaged))
        {
            // A member more than 300 away by ground walks to the centre first, unless its target
            // is already in range.
            if (g < 301 || unit->isInOurWeaponRange(target)) unit->attack(target, unitsAndTargets, false, enemySplashRadius);
            else moveIfValid(*unit, centre);
            continue;
        }
        // Too far off for a place in the line; the distances to the two ends matter only near the
        // choke.
        if (g >= 301)
        {
            moveIfValid(*unit, centre);
            continue;
        }

        const int dH = approxDistance(here, h), dF = approxDistance(here, f), dC = approxDistance(here, centre);
        if (!isRangedType(unit->type))
        {
            // On our side a melee unit keeps its distance to the centre equal to reach. With reach
            // 95, a unit 150 away gets n = 55 and closes in; with reach 208 it gets -58 and backs
            // off. Units anywhere else first go to our end.
            if (dH <= dF && dH <= dC)
            {
                // Our side, nearest our end: line up just out of the enemy's reach, or meet it.
                if (!target || !unit->isInEnemyWeaponRange(target, Positions::Invalid, 48))
                    spots.push_back({centre.x, centre.y, dC - reach, unit});
                else
                    spots.push_back({target->position.x, target->position.y,
                                     unit->getDistance(target, target->estimatedPosition) - 48 - groundRange(*target), unit});
            }
            else
                spots.push_back({h.x, h.y, dH, unit});
            continue;
        }

        const int range = groundRange(*unit);
        // A ranged unit on the far side, or nearer the centre than our end, has to come back
        // through the choke. One far out goes by way of the centre: with l = 80, a unit 200 from
        // our end heads for the centre, and one at 150 heads straight for the end.
        if (dF < dH || dC < dH)
        {
            const Position back = 2 * std::max(l, 32) < dH ? centre : h;
            spots.push_back({back.x, back.y, dH, unit});
        }
        else if (dC < l || dH < 32)
        {
            // Almost on the centre, the direction away from it says little about which side is
            // ours, so the unit backs away from the far end instead. The step is capped later, but
            // the full n still ranks the retreat against others. A unit in neither case keeps its
            // range from our end: at 150 with range 192, n is -42 and it steps back.
            if (dC < 49) spots.push_back({f.x, f.y, -(dH + range + l), unit});
            else spots.push_back({centre.x, centre.y, -(dH + range), unit});
        }
        else
            spots.push_back({h.x, h.y, dH - range, unit});
    }

    // The grid leads to the centre, so only spots aimed at the centre can follow it; other points
    // are approached in a straight line.
    NavGrid *grid = PathFinding::getNavGrid(false, centre.x, centre.y);
    for (const ChokeSpot &spot : spots)
    {
        const MyUnitImpl &unit = *spot.unit;
        const Position here = unit.position;
        const Position point(spot.x, spot.y);
        Position goal(0, 0);
        // Steps are capped at 96 pixels: n = -250 gives a step of 96 away from the point, and n =
        // -42 gives 42.
        if (spot.n < 0)
            goal = scaledOrZero(std::min(-spot.n, 96), here.x - spot.x, here.y - spot.y);
        else if (spot.n > 0)
        {
            const TilePosition tile = tileOf(unit);
            const NavGrid::GridNode *node = grid && point == centre ? grid->nodeAt(tile.x, tile.y) : nullptr;
            if (node && node->next)
                goal = scaledOrZero(std::min(spot.n, 96), (node->next->x - tile.x) * 32, (node->next->y - tile.y) * 32);
            else
                goal = scaledOrZero(std::min(spot.n, 96), spot.x - here.x, spot.y - here.y);
        }

        // Keep apart from the members that are moving; a retreating unit only from those retreating
        // at least about as far.
        int sx = 0, sy = 0;
        for (const ChokeSpot &other : spots)
        {
            // Members with n from 0 to 4 are staying where they are and exert no push.
            if (other.unit == spot.unit || (other.n >= 0 && other.n <= 4)) continue;
            // A unit at n = -100 ignores one at -40 but still keeps apart from one at -97, so
            // those retreating less do not hold up those retreating further.
            if (spot.n < 0 && other.n > spot.n + 5) continue;
            Steering::addSeparation(unit, *other.unit, 1.0, 64.0, sx, sy);
        }

        Steering::Request request;
        request.xs = {goal.x, sx};
        request.ys = {goal.y, sy};
        request.length = 0;
        request.minDistance = 16;
        request.useFlow = false;
        const Position p = Steering::computeTarget(request, unit);
        // Without a steered point, an advancing unit goes straight to its spot and a retreating
        // one to our main. A holding one is ordered to its own position.
        if (p != Positions::Invalid) moveIfValid(*spot.unit, p, true);
        else if (spot.n > 0) moveIfValid(*spot.unit, point, true);
        else if (spot.n < 0) moveIfValid(*spot.unit, ourMainCentre());
        else moveIfValid(*spot.unit, here, true);
    }
}
