#pragma once

#include <cstdint>
#include <vector>

namespace BWEM::detail
{
    // Altitude of every walk tile of a width x height grid: 8 x the Euclidean distance (in walk tiles,
    // centre to centre) to the nearest unwalkable tile, rounded; the tiles just outside the grid
    // count as unwalkable. Unwalkable tiles get 0.
    std::vector<int16_t> computeAltitudes(const std::vector<uint8_t> &walkable, int width, int height);

    // Unwalkable blots smaller than this (walk tiles, 4-connected, off the map edge) do not narrow the
    // ground: doodads in an open field must not split it into areas.
    constexpr int blotMiniTiles = 64;

    // The grid with every unwalkable blot made walkable.
    std::vector<uint8_t> withoutBlots(std::vector<uint8_t> walkable, int width, int height);
}
