#pragma once

#include <cstdint>
#include <vector>

namespace BWEM::detail
{
    // An area as the flood leaves it: its first walk tile (where it started, so its highest when
    // it started) and its size.
    struct FloodArea
    {
        int top = 0;              // walk tile index
        int16_t altitude = 0;     // altitude of the top
        int size = 0;             // walk tiles
    };

    // A walk tile where two areas (final ids a < b) met without merging, in the order the flood
    // reached them (altitude descending).
    struct FrontierEntry
    {
        int16_t a = 0;
        int16_t b = 0;
        int tile = 0;
    };

    struct Partition
    {
        // Final id per walk tile: 1..N in an area, -2, -3, ... in a pocket too small to be an
        // area, 0 where nothing was flooded (unwalkable and blocked ground).
        std::vector<int16_t> ids;
        std::vector<FloodArea> areas;   // area id i at index i - 1
        std::vector<FrontierEntry> frontier;
    };

    // Two flooding areas merge when the smaller holds fewer walk tiles than this...
    constexpr int mergeMiniTiles = 80;
    // ... or its top is lower than this...
    constexpr int mergeAltitude = 80;
    // ... or the ground where they meet is at least this fraction as high as the lower top...
    constexpr double mergeRatio = 0.9;
    // ... or they meet within this many tiles (Euclidean) of the middle of a start location's depot.
    constexpr int startMergeTiles = 3;
    // Flooded regions smaller than this are pockets, not areas.
    constexpr int minAreaMiniTiles = 64;

    // Floods the walkable, unblocked walk tiles from the highest altitude down (equal altitudes in
    // walk tile order). A tile with no flooded 4-neighbour starts an area; a tile between two areas
    // either merges them or is recorded as their frontier. startTiles are the start locations'
    // depot top-left tiles.
    Partition partitionAreas(const std::vector<uint8_t> &floodable, const std::vector<int16_t> &altitudes, int width,
                             int height, const std::vector<std::pair<int, int>> &startTiles);
}
