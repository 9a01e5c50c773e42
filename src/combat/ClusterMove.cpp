/*
 * Sends a cluster's units toward a point, either each on its own or as a flock. After the map's
 * override has had its chance, move() splits the ready units: those in tight terrain, cut off from
 * the vanguard or flying walk straight to the target, and the rest go to flockMove(). That method
 * steers each unit by the sum of four pulls: along the path, off walls, apart from neighbours and
 * toward the cluster centre. It reports failure before giving any order, so move() can still send
 * the same units directly.
 */
#include "combat/UnitCluster.h"

#include "combat/ClusterOrders.h"
#include "map/Map.h"
#include "map/PathFinding.h"
#include "map/Walkability.h"
#include "shell/Geo.h"
#include "shell/Steering.h"

#include <cmath>
#include <vector>

using namespace BWAPI;

namespace
{
    using ClusterOrders::isCannon;
    using ClusterOrders::moveIfValid;
    constexpr double pi = 3.141592653589793;


    TilePosition tileOf(const UnitImpl &unit)
    {
        return unit.buildTile.isValid() ? unit.buildTile : TilePosition(unit.position);
    }


    bool narrowChokeBetween(const MyUnitImpl &unit, const MyUnitImpl &vanguard)
    {
        return PathFinding::getNarrowChokeOnPath(unit.position.x, unit.position.y, vanguard.position.x,
                                                 vanguard.position.y, unit.type) != nullptr;
    }

    // A tile off the map or past the end of the array gives the zero vector, which callers read as
    // no wall nearby.
    Walkability::Vector wallRepulsionAt(Position p)
    {
        const TilePosition t(p);
        if (!Map::onMap(t.x, t.y)) return {};
        const std::size_t i = std::size_t(Map::tileIndex(t.x, t.y));
        return i < Walkability::wallRepulsion.size() ? Walkability::wallRepulsion[i] : Walkability::Vector{};
    }

    // A push off the wall near the waypoint, unless it would land next to another wall.
    Position wallTerm(Position waypoint)
    {
        const Walkability::Vector repulsion = wallRepulsionAt(waypoint);
        const Position c = Geo::scaleToLength(64, repulsion.x, repulsion.y);
        if (c == Positions::Invalid) return {0, 0};
        const Position beyond = waypoint + c;
        if (!beyond.isValid() || !(wallRepulsionAt(beyond) == Walkability::Vector{})) return {0, 0};
        return c;
    }
}

// A passage width of 3 counts as narrow, 4 does not. Tiles off the map or outside the width array
// count as open.
bool isInNarrowPlace(const MyUnitImpl &unit)
{
    const TilePosition t = tileOf(unit);
    if (!Map::onMap(t.x, t.y)) return false;
    if (Map::tileSet(Map::narrowChokeTiles, t.x, t.y) || Map::tileSet(Map::enclosedAreaTiles, t.x, t.y)) return true;
    const std::size_t i = std::size_t(Map::tileIndex(t.x, t.y));
    return i < Walkability::passageWidth.size() && Walkability::passageWidth[i] < 4;
}

// Returns the distance factor and weight for Steering::addSeparation. With no splash it is 2.0 and
// 96; a splash radius of 100 gives (100 + 16) / 32 = 3.625 and the stronger weight 160.
FlockSeparation flockSeparation(int enemySplashRadius)
{
    if (enemySplashRadius > 0) return {double(enemySplashRadius + 16) / 32.0, 160.0};
    return {2.0, 96.0};
}

void UnitCluster::move(int targetX, int targetY)
{
    if (MapSpecificOverride *mapOverride = Map::mapSpecificOverride.get())
        if (mapOverride->clusterMove(*this, targetX, targetY)) return;
    if (!vanguard) return;

    const Position target(targetX, targetY);
    std::vector<std::shared_ptr<MyUnitImpl>> eligible;
    // The cannon test comes first so that unstick() is not called on cannons. A unit for which
    // unstick() returns true gets no move order here.
    for (const auto &unit : units)
        if (!isCannon(*unit) && !unit->unstick() && unit->isReady()) eligible.push_back(unit);

    // Flocking only pays off for the leading cluster in open ground.
    if (!isVanguardCluster || units.size() == 1 || vanguard->flying || isInNarrowPlace(*vanguard))
    {
        for (const auto &unit : eligible) moveIfValid(*unit, target);
        return;
    }

    std::set<std::shared_ptr<MyUnitImpl>> flock;
    for (const auto &unit : eligible)
    {
        if (unit->flying || isInNarrowPlace(*unit) || narrowChokeBetween(*unit, *vanguard))
            moveIfValid(*unit, target);
        else
            flock.insert(unit);
    }
    if (flock.empty() || flockMove(targetX, targetY, flock)) return;
    for (const auto &unit : flock) moveIfValid(*unit, target);
}

bool UnitCluster::flockMove(int targetX, int targetY, const std::set<std::shared_ptr<MyUnitImpl>> &members)
{
    NavGrid *grid = PathFinding::getNavGrid(targetX, targetY);
    if (!grid) return false;

    const Position target(targetX, targetY);
    // Treats the cluster as a circle of the same area. The pull toward the centre is 64 at that
    // radius and grows linearly: with r = 100 the scale is 0.64, so a unit 200 pixels out is
    // pulled by 128. An area of zero switches the pull off.
    const double r = std::sqrt(double(area) / pi);
    const FlockSeparation separation = flockSeparation(enemySplashRadius);
    const double cohesionScale = r > 0.0 ? 64.0 / r : 0.0;

    for (const auto &unit : members)
    {
        const Position here = unit->position;
        const Position w = PathFinding::getWaypoint(grid, 3, true, here.x, here.y, targetX, targetY);
        if (!w.isValid())
        {
            moveIfValid(*unit, target);
            continue;
        }

        Position goal(0, 0);
        const int dx = w.x - here.x, dy = w.y - here.y;
        // Scales the step to a length of about 128. Multiplying first matters in integers: 3 * 128
        // / 5 is 76, while 3 / 5 would already be 0. A unit standing on its waypoint keeps a zero
        // goal, which avoids a division by zero.
        if (const int length = int(Geo::approxDistance(dx, dy)); length > 0) goal = Position(dx * 128 / length, dy * 128 / length);

        const Position wall = wallTerm(w);

        Position cohesion(0, 0);
        // Across a narrow choke the centre would pull the unit against the wall instead of through
        // the gap, so the term stays zero there.
        if (unit == vanguard || !vanguard || !narrowChokeBetween(*unit, *vanguard))
            cohesion = Position(int(double(center.x - here.x) * cohesionScale), int(double(center.y - here.y) * cohesionScale));

        int sx = 0, sy = 0;
        for (const auto &other : members)
            if (other != unit && !other->flying && !isCannon(*other))
                Steering::addSeparation(*unit, *other, separation.factor, separation.weight, sx, sy);

        Steering::Request request;
        request.xs = {goal.x, wall.x, sx, cohesion.x};
        request.ys = {goal.y, wall.y, sy, cohesion.y};
        request.length = 80;
        request.minDistance = 48;
        request.useFlow = false;
        Position next = Steering::computeTarget(request, *unit);
        // When steering finds no usable point, the unit walks to the plain waypoint.
        if (next == Positions::Invalid) next = w;
        moveIfValid(*unit, next, true);
    }
    return true;
}
