#pragma once

#include "BWEM/Area.h"
#include "BWEM/ChokePoint.h"

#include <vector>

namespace BWEM
{
    // Ground distances between chokepoints: measured once inside each area on the walk grid, then
    // combined over the chokepoints that are open (recombined after a wall falls).
    class PathGraph
    {
    public:
        PathGraph(const std::vector<Area> &areas, const std::vector<ChokePoint> &chokePoints,
                  const std::vector<Area::id> &areaIds, int walkWidth, int walkHeight);

        // Recombines the distances for the chokepoints' current blocked state.
        void update();

        CPPath path(const Area &from, const BWAPI::Position &a, const Area &to, const BWAPI::Position &b,
                    int *pLength) const;

    private:
        static constexpr int unreachable = 1 << 29;

        // Centre (pixels) of the walk tile from which the chokepoint is entered on the side of the area.
        BWAPI::Position access(const ChokePoint &cp, const Area &area) const;
        bool touches(const ChokePoint &cp, const Area &area) const;
        struct Box
        {
            int left, top, right, bottom;
        };
        void measureArea(const Area &area, const Box &box, const std::vector<Area::id> &areaIds, int walkWidth);

        const std::vector<ChokePoint> &chokePoints;
        int count;
        // Walk tiles of entry per chokepoint, on the side of its first and of its second area.
        std::vector<BWAPI::WalkPosition> accessFirst;
        std::vector<BWAPI::WalkPosition> accessSecond;
        // Pixels walked to cross the chokepoint itself (the thickness of a wall; 0 for a passage).
        std::vector<int> crossing;
        // Shortest in-area distance between two chokepoints of a common area; unreachable otherwise.
        std::vector<int> direct;
        // For the open chokepoints: shortest distance from i to j, j's crossing included, and next hop.
        std::vector<int> shortest;
        std::vector<int> next;
    };
}
