#pragma once

#include "map/NavGrid.h"

#include <utility>
#include <vector>

namespace PathFinding
{
    // Two grids built alike and kept alike: the first serves own-unit movement and most look-ups,
    // the second only the callers that ask for it.
    using NavGridPair = std::pair<NavGrid, NavGrid>;

    // The arguments of one navigation grid: its key tile (x, y) and target size.
    struct NavGridTarget
    {
        int x, y, w, h;
    };

    // The pair of grids toward each target, in the targets' order. The grids are independent of
    // one another and read only the start-up's finished grids of the map, so a few threads build
    // them side by side: the result is the same as building them one by one.
    std::vector<NavGridPair> buildNavGridPairs(const std::vector<NavGridTarget> &targets);
}
