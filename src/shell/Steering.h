#pragma once

#include <BWAPI/Position.h>

#include <cstdint>
#include <vector>

class UnitImpl;

// Turns a unit's movement wishes (attraction, repulsion, separation, as integer contributions) into
// one reachable position, walking the wished direction in 16-pixel steps over the walkable tiles.
// The no-position value is BWAPI::Positions::Invalid.
namespace Steering
{
    struct Request
    {
        std::vector<std::int32_t> xs;
        std::vector<std::int32_t> ys;
        std::int32_t length = 0; // 0: the summed vector as it is; else scaled to this length
        std::int32_t minDistance = 0;
        bool useFlow = false; // slide along walls by their repulsion when the way is blocked
    };

    // The position to move to, or no position when the way is blocked.
    BWAPI::Position computeTarget(const Request &request, const UnitImpl &unit);
    // The farthest point of the ray, at least minDistance out, before it leaves walkable ground;
    // the ray's end when that is walkable. No position when none qualifies.
    BWAPI::Position walkableRayEnd(int minDistance, int x, int y, int dx, int dy);

    struct FlowRay
    {
        BWAPI::Position end;
        BWAPI::Position flow; // summed wall repulsion along the ray; no position when the whole ray is clear
    };
    FlowRay flowRayEnd(int x, int y, int dx, int dy);

    // The unit's position when its tile is unmarked by the building-reservation and danger zones,
    // else the centre of the best unmarked tile near it (or its position when none).
    BWAPI::Position nearestSafeTile(const UnitImpl &unit);
    // Pushes the sums away from the other unit when the two are close.
    void addSeparation(const UnitImpl &unit, const UnitImpl &other, double radiusFactor, double weight, int &sumX,
                       int &sumY);
    // A vector of length 16 across `vector`, toward the side that suits the directions p (own) and
    // q (other) or, when they do not decide, the side nearer to the goal.
    BWAPI::Position chooseSide(BWAPI::Position goal, BWAPI::Position end, BWAPI::Position vector, int p, int q);
    // Walks from start by the offsets built from the vectors (a, b) and (c, d) until at least
    // minDistance from the unit; on success start is moved there.
    bool probePath(BWAPI::Position &start, const UnitImpl &unit, int minDistance, int a, int b, int c, int d);
}
