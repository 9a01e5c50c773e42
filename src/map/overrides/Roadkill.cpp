/*
 * Returns four fixed pixel positions, 24 apart on one row, for the start at tile (69, 6); other
 * starts use the base class result.
 */
#include "map/overrides/Overrides.h"

std::array<BWAPI::Position, 4> Roadkill::getInitialWorkerPositions(int tileX, int tileY) const
{
    if (BWAPI::TilePosition(tileX, tileY) == BWAPI::TilePosition(69, 6))
        return {BWAPI::Position(2318, 184), BWAPI::Position(2294, 184), BWAPI::Position(2270, 184), BWAPI::Position(2246, 184)};
    return MapSpecificOverride::getInitialWorkerPositions(tileX, tileY);
}
