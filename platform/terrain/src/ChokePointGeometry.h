#pragma once

#include <cstdint>
#include <vector>

namespace BWEM::detail
{
    // The walk tiles of one crossing between two areas (ids a < b), and its three nodes.
    struct CrossingGeometry
    {
        int16_t areaA = 0;
        int16_t areaB = 0;
        std::vector<int> tiles;   // from end1 to end2
        int end1 = 0;
        int middle = 0;
        int end2 = 0;
    };

    // A frontier tile between two areas (both ids above 0).
    struct AreaFrontierTile
    {
        int tile = 0;
        int16_t areaA = 0;   // the lower id
        int16_t areaB = 0;
    };

    // Frontier tiles of one pair of areas closer than this (walk tiles, either axis) belong to one crossing.
    constexpr int crossingGap = 3;

    // A crossing whose tiles all lie within one walk tile of each other is a crack no unit fits
    // through, not a passage.
    constexpr int64_t crackSquaredSpan = 2;

    // Groups the frontier tiles of each pair of areas into crossings, in order of the pairs and,
    // within a pair, of the crossings' first tiles. The middle is the crossing's highest tile; the
    // ends are its two tiles farthest apart, each carried down to the wall it lies against. Cracks are left out.
    std::vector<CrossingGeometry> findCrossings(std::vector<AreaFrontierTile> frontier,
                                                const std::vector<int16_t> &altitudes, int width, int height);

    // The two tiles of a set farthest apart (the lower index first), and the tile nearest the centre
    // of the set, for a wall's footprint.
    void extremesAndCentre(const std::vector<int> &tiles, int width, int &end1, int &centre, int &end2);
}
