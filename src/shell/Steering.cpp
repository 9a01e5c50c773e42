/*
 * Turns summed movement wishes into a pixel position for a unit. computeTarget picks the case: a
 * wished end on a marked tile goes to nearestSafeTile, a flier is clamped to the map, and a ground
 * unit follows the ray until something blocks it. With useFlow, a blocked ray yields the wall
 * repulsion gathered along it, and probePath tries combinations of that flow, the wish and their
 * perpendiculars. Distances are in pixels except in nearestSafeTile, which compares tiles; none
 * marks a missing answer.
 */
#include "shell/Steering.h"

#include "map/Map.h"
#include "map/TileZones.h"
#include "map/Walkability.h"
#include "shell/Geo.h"
#include "units/UnitImpl.h"

#include <BWAPI/Unit.h>
#include <BWAPI/UnitCommandType.h>

#include <algorithm>
#include <climits>
#include <cstdlib>

namespace Steering
{
    namespace
    {
        const BWAPI::Position none = BWAPI::Positions::Invalid;

        bool validPosition(int x, int y) { return x >= 0 && y >= 0 && x < Map::widthPixels && y < Map::heightPixels; }
        bool walkableAt(int x, int y) { return validPosition(x, y) && Walkability::isWalkable(x >> 5, y >> 5); }
        bool marked(int tileX, int tileY) { return TileZones::isMarked(1, tileX, tileY) || TileZones::isMarked(0, tileX, tileY); }
        int approx(int dx, int dy) { return int(Geo::approxDistance(dx, dy)); }
        // Brings a direction into -128..127, where a full turn is 256: 192 becomes -64. Adding 256
        // before the second remainder handles negative input, because % keeps the sign: -200
        // becomes 56.
        int wrapDirection(int d) { return ((d + 128) % 256 + 256) % 256 - 128; }

        int unitSize(const UnitImpl &unit)
        {
            const Geo::UnitDimensions &d = Geo::dimensions(unit.type);
            return std::max(d.left + d.right, d.up + d.down) + 1;
        }

        Walkability::Vector repulsionAt(int x, int y)
        {
            const std::size_t i = std::size_t(Map::tileIndex(x >> 5, y >> 5));
            return i < Walkability::wallRepulsion.size() ? Walkability::wallRepulsion[i] : Walkability::Vector{};
        }

        BWAPI::Position lastMoveTarget(const UnitImpl &unit)
        {
            if (!unit.gameUnit) return none;
            const BWAPI::UnitCommand command = unit.gameUnit->getLastCommand();
            return command.getType() == BWAPI::UnitCommandTypes::Move ? command.getTargetPosition() : none;
        }
    }

    BWAPI::Position computeTarget(const Request &request, const UnitImpl &unit)
    {
        const int size = unitSize(unit);
        const int minDistance = std::max(request.minDistance, size);
        // A positive length shorter than minDistance could not reach it. With a unit size of 23,
        // minDistance 16 and length 20 both become 23; zero or less leaves the sum unscaled.
        const int length = request.length > 0 ? std::max(request.length, minDistance) : request.length;

        // Sums wrap like 32-bit integers rather than overflow.
        std::uint32_t ux = 0, uy = 0;
        for (std::int32_t v : request.xs) ux += std::uint32_t(v);
        for (std::int32_t v : request.ys) uy += std::uint32_t(v);
        const int sx = std::int32_t(ux), sy = std::int32_t(uy);

        const BWAPI::Position v = length > 0 ? Geo::scaleToLength(length, sx, sy) : BWAPI::Position(sx, sy);
        const int x = unit.position.x, y = unit.position.y;
        const int tx = (x + v.x) / 32, ty = (y + v.y) / 32;
        // nearestSafeTile looks at the unit's own tile, so a unit on an unmarked tile stays put
        // rather than entering a marked one.
        if (Map::onMap(tx, ty) && marked(tx, ty)) return nearestSafeTile(unit);
        if (v == none || (sx == 0 && sy == 0)) return unit.position;

        if (unit.flying)
            return BWAPI::Position(std::clamp(x + v.x, 0, Map::widthPixels - 1), std::clamp(y + v.y, 0, Map::heightPixels - 1));
        if (!request.useFlow) return walkableRayEnd(minDistance, x, y, v.x, v.y);

        const FlowRay ray = flowRayEnd(x, y, v.x, v.y);
        if (ray.flow == none) return ray.end;
        const BWAPI::Position f = Geo::scaleToLength(16, ray.flow.x, ray.flow.y);
        if (f == none) return none;
        const BWAPI::Position u = Geo::scaleToLength(16, v.x, v.y);
        const int fDir = Geo::direction(f.x, f.y), vDir = Geo::direction(v.x, v.y);
        const BWAPI::Position goal = lastMoveTarget(unit);
        const BWAPI::Position sideF = chooseSide(goal, ray.end, f, fDir, vDir);
        const BWAPI::Position sideV = chooseSide(goal, ray.end, v, vDir, fDir);

        // Order of preference: flow with wish, flow with the side of the wish, side of the flow
        // with wish, flow alone. Each try starts again from the ray's end, and the first to get
        // minDistance away from the unit wins.
        const std::pair<BWAPI::Position, BWAPI::Position> tries[4] = {{f, u}, {f, sideV}, {sideF, u}, {f, f}};
        for (const auto &[first, second] : tries)
        {
            BWAPI::Position p = ray.end;
            if (!probePath(p, unit, minDistance, first.x, first.y, second.x, second.y)) continue;
            const std::size_t i = std::size_t(Map::tileIndex(p.x >> 5, p.y >> 5));
            // On a tile with clearance 1 the point is moved to the tile's centre: x 75 becomes 64
            // + 16 = 80.
            if (i < Walkability::clearance.size() && Walkability::clearance[i] == 1)
                p = BWAPI::Position((p.x & ~31) + 16, (p.y & ~31) + 16);
            return p;
        }
        return none;
    }

    BWAPI::Position walkableRayEnd(int minDistance, int x, int y, int dx, int dy)
    {
        const int n = approx(dx, dy);
        BWAPI::Position result = none;
        for (int step = 16; step < n; step += 16)
        {
            const BWAPI::Position s = Geo::scaleToLength(step, dx, dy);
            const BWAPI::Position q(x + s.x, y + s.y);
            if (!walkableAt(q.x, q.y)) return result;
            // Points nearer than minDistance must be walkable but are not kept. With minDistance
            // 40 and a block at 80, steps 48 and 64 are kept and the one at 64 is returned.
            if (step >= minDistance) result = q;
        }
        // The exact end counts even when nearer than minDistance; if it is blocked, the last kept
        // step stands.
        if (walkableAt(x + dx, y + dy)) result = BWAPI::Position(x + dx, y + dy);
        return result;
    }

    FlowRay flowRayEnd(int x, int y, int dx, int dy)
    {
        const int n = approx(dx, dy);
        FlowRay ray{BWAPI::Position(x, y), BWAPI::Position(0, 0)};
        if (validPosition(x, y))
        {
            const Walkability::Vector r = repulsionAt(x, y);
            ray.flow = BWAPI::Position(r.x, r.y);
        }
        for (int step = 16; step < n; step += 16)
        {
            const BWAPI::Position s = Geo::scaleToLength(step, dx, dy);
            const BWAPI::Position q(x + s.x, y + s.y);
            if (!walkableAt(q.x, q.y)) return ray;
            ray.end = q;
            const Walkability::Vector r = repulsionAt(q.x, q.y);
            ray.flow += BWAPI::Position(r.x, r.y);
        }
        if (walkableAt(x + dx, y + dy))
        {
            ray.end = BWAPI::Position(x + dx, y + dy);
            ray.flow = none;
        }
        return ray;
    }

    BWAPI::Position nearestSafeTile(const UnitImpl &unit)
    {
        const int ux = unit.tileX, uy = unit.tileY;
        if (!marked(ux, uy)) return unit.position;
        BWAPI::Position best = unit.position;
        int bestDistance = INT_MAX;
        bool foundOutside = false;
        for (int ty = uy - 5; ty <= uy + 4; ++ty)
            for (int tx = ux - 5; tx <= ux + 4; ++tx)
            {
                if (!Map::onMap(tx, ty)) continue;
                if (!unit.flying && !Walkability::isWalkable(tx, ty)) continue;
                if (marked(tx, ty)) continue;
                if (unit.type.isWorker() && Map::tileSet(Map::mineralBorderTiles, tx, ty)) continue;
                const bool inMining = Map::tileSet(Map::myMiningAreaTiles, tx, ty);
                const int d = approx(tx - ux, ty - uy);
                if (inMining && foundOutside) continue;
                // A tile outside the mining area replaces a mining tile even when farther: a
                // mining tile at 1 gives way to the first outside tile at 4, and then only nearer
                // outside tiles win. Equal distances keep the earlier tile.
                if (d < bestDistance || (!inMining && !foundOutside))
                {
                    best = BWAPI::Position(tx * 32 + 16, ty * 32 + 16);
                    bestDistance = d;
                    foundOutside = !inMining;
                }
            }
        return best;
    }

    void addSeparation(const UnitImpl &unit, const UnitImpl &other, double radiusFactor, double weight, int &sumX,
                       int &sumY)
    {
        const int gap = Geo::edgeToEdgeDistance(unit.type, unit.position.x, unit.position.y, other.type, other.position.x,
                                                other.position.y);
        const Geo::UnitDimensions &a = Geo::dimensions(unit.type), &b = Geo::dimensions(other.type);
        const double limit = double(std::max(a.left + a.right, b.left + b.right) + 1) * radiusFactor;
        if (gap >= int(limit)) return;
        const int dx = other.position.x - unit.position.x, dy = other.position.y - unit.position.y;
        const int dist = approx(dx, dy);
        // At distance 0 there is no direction to push in, and the division below would be by zero.
        if (dist == 0) return;
        const double closeness = 1.0 - double(gap) / limit;
        // The push fades with the square of closeness. With limit 40, gap 10, weight 80 and the
        // other unit 30 to the right, closeness is 0.75, k is 0.5625 * 80 / 30 = 1.5, and sumX
        // drops by 45.
        const double k = closeness * closeness * weight / double(dist);
        sumX -= int(double(dx) * k);
        sumY -= int(double(dy) * k);
    }

    BWAPI::Position chooseSide(BWAPI::Position goal, BWAPI::Position end, BWAPI::Position vector, int p, int q)
    {
        const BWAPI::Position perp = Geo::scaleToLength(16, -vector.y, vector.x);
        if (perp == none) return none;
        const int plus = wrapDirection(p + 64), minus = wrapDirection(p - 64);
        // Negative when q lies nearer the plus side. For p 0 and q 40 the gaps are 24 and 104, so
        // m is -80 and perp wins; for q 4 they are 60 and 68, too close to call, and the goal
        // decides.
        const int m = std::abs(wrapDirection(q - plus)) - std::abs(wrapDirection(q - minus));
        if (std::abs(m) < 16)
        {
            const int toPlus = approx(end.x + perp.x - goal.x, end.y + perp.y - goal.y);
            const int toMinus = approx(end.x - perp.x - goal.x, end.y - perp.y - goal.y);
            if (toPlus < toMinus) return perp;
            if (toMinus < toPlus) return -perp;
        }
        return m < 0 ? perp : -perp;
    }

    bool probePath(BWAPI::Position &start, const UnitImpl &unit, int minDistance, int a, int b, int c, int d)
    {
        const BWAPI::Position offsets[5] = {{c, d}, {a, b}, {a + c, b + d}, {2 * a, 2 * b}, {c + 2 * a, d + 2 * b}};
        BWAPI::Position cur = start;
        // Each round takes the first walkable offset, so (c, d) is preferred and the doubled jumps
        // serve only when the shorter ones are blocked. Only landing points are tested, not the
        // ground between. Six rounds bound the walk, and start keeps its value on failure.
        for (int round = 0; round < 6; ++round)
        {
            bool moved = false;
            for (const BWAPI::Position &o : offsets)
                if (walkableAt(cur.x + o.x, cur.y + o.y))
                {
                    cur += o;
                    moved = true;
                    break;
                }
            if (!moved) return false;
            if (approx(cur.x - unit.position.x, cur.y - unit.position.y) >= minDistance)
            {
                start = cur;
                return true;
            }
        }
        return false;
    }
}
