#pragma once

#include <cstdint>
#include <vector>

namespace BWAPI
{
    class Game;
}

namespace BWEM::detail
{
    // What a walk tile is made of, for the analysis.
    enum class Ground : uint8_t
    {
        terrain,   // walkable
        sea,       // unwalkable, a wall
        lake,      // unwalkable, but a small blot in open ground: no wall for the altitude
    };

    // The walk grid the analysis works on: the host's unwalkable ground grown by one walk tile all
    // round (so passages read as wide as units really find them), then every buildable tile walkable
    // again in full (a building may stand there, so it is ground). An unbuildable tile keeps the
    // growth even when all its walk tiles are walkable.
    std::vector<uint8_t> analysisWalkability(const BWAPI::Game &game, int tileWidth, int tileHeight);

    // Unwalkable components up to this many walk tiles, spanning at most lakeSpan walk tiles each
    // way and at least lakeEdgeGap walk tiles from every map edge, are lakes; the others are sea.
    constexpr int lakeMaxMiniTiles = 300;
    constexpr int lakeSpan = 32;
    constexpr int lakeEdgeGap = 2;

    std::vector<Ground> classifyGround(const std::vector<uint8_t> &walkable, int width, int height);

    // Altitude of every walk tile but the sea: 8 x the Euclidean distance (in walk tiles, centre to
    // centre) to the nearest sea tile, rounded; the tiles just outside the grid count as sea. Sea
    // tiles get 0. Lakes get their distance like the terrain around them.
    std::vector<int16_t> computeAltitudes(const std::vector<Ground> &ground, int width, int height);
}
