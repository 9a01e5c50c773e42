#pragma once

#include "BWEM/Area.h"
#include "BWEM/ChokePoint.h"

#include <vector>

namespace BWEM
{
    class Map;

    // Ground distances between chokepoints: measured inside each area on the tile grid, then
    // combined across areas over the chokepoints that are open (recombined after a blocking
    // neutral falls). Also the groups of areas that open chokepoints join.
    class PathGraph
    {
    public:
        PathGraph(const Map &map, std::vector<Area> &areas);

        // Measures everything again, for the current area ids and blocked states.
        void update();

        int distance(const ChokePoint &from, const ChokePoint &to) const { return distances[at(from, to)]; }
        const CPPath &cpPath(const ChokePoint &from, const ChokePoint &to) const { return paths[at(from, to)]; }
        CPPath path(const BWAPI::Position &a, const BWAPI::Position &b, int *pLength) const;

    private:
        size_t at(const ChokePoint &from, const ChokePoint &to) const { return size_t(from.Index()) * count + size_t(to.Index()); }
        void store(int i, int j, int length, const CPPath &path);
        void measureInAreas();
        void combineAcrossAreas();
        void groupAreas();

        const Map &map;
        std::vector<Area> &areas;
        size_t count;
        std::vector<int> distances;   // -1: no ground path
        std::vector<CPPath> paths;
    };
}
