#pragma once

#include "AreaPartition.h"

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

    // A frontier walk tile joins a crossing of its pair whose first or last tile lies within this
    // Chebyshev distance (walk tiles).
    constexpr int crossingReach = 17;

    // Groups the frontier of each pair of areas (pairs in order) into crossings. Each frontier tile,
    // in flood order, goes to the first crossing of its pair whose front or back is within reach: at
    // the front when strictly nearer the front, else at the back; otherwise it starts a crossing.
    // The ends are the crossing's front and back; the middle is found by walking from its centre
    // towards higher ground, first towards end1 and then towards end2.
    std::vector<CrossingGeometry> findCrossings(const std::vector<FrontierEntry> &frontier,
                                                const std::vector<int16_t> &altitudes, int width);
}
