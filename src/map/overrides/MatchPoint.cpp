/*
 * Gives a wall to the start at tile (100, 14) only; other starts get nullopt.
 */
#include "map/overrides/Overrides.h"

std::optional<WallLayout> MatchPoint::getWallLayout(int tileX, int tileY) const
{
    if (BWAPI::TilePosition(tileX, tileY) != BWAPI::TilePosition(100, 14)) return std::nullopt;
    WallLayout wall;
    wall.forge = {100, 51};
    wall.gateway = {106, 51};
    wall.pylon = {104, 48};
    wall.cannons = {{100, 49}, {102, 49}, {109, 49}, {107, 49}, {98, 50}, {108, 47}};
    wall.naturalCannons = {{100, 44}, {98, 46}};
    // Gap ends are pixels: (3280, 1680) is the centre of tile (102, 52), inside the forge, and
    // (3408, 1680) that of tile (106, 52), inside the gateway.
    wall.gapEnd1 = {3280, 1680};
    wall.gapEnd2 = {3408, 1680};
    return wall;
}
