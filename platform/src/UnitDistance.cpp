/*
 * Measures pixels from the edges of a unit's box to a point or another box, passing per-axis gaps
 * to approxDistance.
 */
#include "BWAPI/Unit.h"

#include <algorithm>

namespace BWAPI
{
    int UnitInterface::getDistance(Position target) const
    {
        const int gapX = std::max({0, getLeft() - target.x, target.x - getRight() - 1});
        const int gapY = std::max({0, getTop() - target.y, target.y - getBottom() - 1});
        return int(approxDistance(gapX, gapY));
    }

    int UnitInterface::getDistance(Unit target) const
    {
        // A null target gives 0, the same answer as touching or overlapping boxes.
        if (!target) return 0;
        // Edges at 10 and 15 have 15 - 10 - 1 = 4 pixels between them.
        const int gapX = std::max({0, target->getLeft() - getRight() - 1, getLeft() - target->getRight() - 1});
        const int gapY = std::max({0, target->getTop() - getBottom() - 1, getTop() - target->getBottom() - 1});
        return int(approxDistance(gapX, gapY));
    }
}
