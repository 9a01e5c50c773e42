#pragma once

#include <BWAPI/Position.h>

#include <cstdint>
#include <set>
#include <vector>

// The side grid of a measured choke: fences across both of its ends, then a flood from its centre
// over the half tiles of the map. Whole walkable half tiles are flooded before the others, the
// centre's own side (0) depth first, the two fenced sides breadth first.
struct ChokeFences
{
    BWAPI::Position p1, p2, p3, p4; // the ends' closest outline points, end1 (p1, p2) and end2 (p3, p4)
    BWAPI::Position beyond1, beyond2;
    BWAPI::Position centre;
};

// Fills sideGrid (half tile x + y x (2 x map width): -2 on the end1 side, 1 on the end2 side,
// 0 inside) and adds the tiles of the inside and its border to chokeTiles. wholeHalfTiles tells
// for each half tile whether its four walk tiles are all walkable.
void floodChokeSides(const ChokeFences &fences, int mapWidth, int mapHeight, const std::vector<std::uint8_t> &wholeHalfTiles,
                     std::vector<std::int8_t> &sideGrid, std::set<BWAPI::TilePosition> &chokeTiles);
