#pragma once

#include <cstdint>
#include <vector>

namespace BWEM::detail
{
    // A region of the partition: regions are numbered in the order they start, which is by
    // descending altitude of their first tile.
    struct Region
    {
        int top = 0;               // walk tile index of the highest altitude
        int16_t topAltitude = 0;
        int size = 0;              // walk tiles
    };

    // A walk tile of one region with a 4-neighbour in another region.
    struct FrontierTile
    {
        int tile = 0;
        int region = 0;   // the region the tile belongs to
        int other = 0;    // the region across
    };

    struct Partition
    {
        std::vector<int> regionOfTile;   // -1 on unwalkable tiles
        std::vector<Region> regions;     // indexed by region; only regions named in regionOfTile are live
        std::vector<FrontierTile> frontier;
    };

    // Regions smaller than this (walk tiles) are absorbed by the region they touch; isolated ones
    // are pockets rather than areas.
    constexpr int minAreaMiniTiles = 200;
    // Two regions do not meet at a narrowing, and are one region, where the ground between them is
    // at least this fraction as high as the lower of their tops...
    constexpr double openPassageRatio = 0.9;
    // ... or where it is wide (an altitude of at least wideAltitude: a passage of ten tiles) and at
    // most openPassageDrop lower than the lower top.
    constexpr int wideAltitude = 160;
    constexpr int openPassageDrop = 96;

    // Floods the walkable tiles from the highest altitude down: a tile with no flooded neighbour
    // starts a region, and two regions that meet either merge or keep the meeting tiles as their
    // frontier. Deterministic: equal altitudes are flooded in tile index order.
    Partition partitionAreas(const std::vector<uint8_t> &walkable, const std::vector<int16_t> &altitudes,
                             int width, int height);
}
