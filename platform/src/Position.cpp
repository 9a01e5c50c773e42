/*
 * Estimates distance in integers without a square root, and reports the map size, or 0 while no
 * game is set.
 */
#include "BWAPI/Position.h"
#include "BWAPI/Game.h"

namespace BWAPI
{
    unsigned int approxDistance(int dx, int dy)
    {
        unsigned int a = unsigned(std::abs(dx));
        unsigned int b = unsigned(std::abs(dy));
        if (a < b) std::swap(a, b);
        if (b <= (a >> 2)) return a;
        // For 100 and 50 this is 100 - 6 - 1 + 18 + 0 = 111, against a true 111.8.
        return a - (a >> 4) - (a >> 6) + ((3 * b) >> 3) + ((3 * b) >> 8);
    }

    int currentMapWidth() { return BroodwarPtr ? BroodwarPtr->mapWidth() : 0; }
    int currentMapHeight() { return BroodwarPtr ? BroodwarPtr->mapHeight() : 0; }
}
