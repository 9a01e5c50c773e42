/*
 * Returns four fixed pixel positions for the start at tile (62, 6) and leaves other starts to the
 * base class.
 */
#include "map/overrides/Overrides.h"

std::array<BWAPI::Position, 4> NeoSylphid::getInitialWorkerPositions(int tileX, int tileY) const
{
    if (BWAPI::TilePosition(tileX, tileY) == BWAPI::TilePosition(62, 6))
        return {BWAPI::Position(2120, 192), BWAPI::Position(2090, 184), BWAPI::Position(2062, 184), BWAPI::Position(2038, 184)};
    return MapSpecificOverride::getInitialWorkerPositions(tileX, tileY);
}
