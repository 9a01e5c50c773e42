#pragma once

#include <cstdint>
#include <vector>

// A distance field over the map's tiles toward one target: every tile knows its travel cost and
// the neighbouring tile one step closer.
class NavGrid
{
public:
    struct GridNode
    {
        std::uint16_t x = 0;
        std::uint16_t y = 0;
        std::uint16_t cost = 0xFFFF; // 0xFFFF: unreached
        GridNode *next = nullptr;    // one step closer to the target; null at the target and when unreached
        std::uint8_t childFlags = 0;
        int ix = 0;
        int iy = 0;
    };

    int targetX = 0;
    int targetY = 0;
    std::vector<GridNode> nodes; // index x + map width x y
};
