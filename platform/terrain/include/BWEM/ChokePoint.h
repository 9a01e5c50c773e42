#pragma once

#include "BWAPI/Position.h"

#include <utility>
#include <vector>

namespace BWEM
{
    class Area;
    class Neutral;

    // Where two areas meet: a line of walk tiles across a narrowing of the ground, or the footprint
    // of the static neutrals that wall the two areas off from each other.
    class ChokePoint
    {
    public:
        enum node { end1, middle, end2 };

        const std::pair<const Area *, const Area *> &GetAreas() const { return areas; }
        // end1 and end2 lie against the two walls; middle lies in the passage, at its widest point.
        // For a wall of neutrals the three lie on its footprint: its two extremes and its centre.
        BWAPI::WalkPosition Pos(node n) const { return nodes[n]; }
        // The walk tiles across the passage, from end1 to end2 (a wall's footprint).
        const std::vector<BWAPI::WalkPosition> &Geometry() const { return geometry; }
        bool Blocked() const { return blockingNeutral != nullptr; }
        // The first remaining neutral of the wall; null once the wall is gone (or for an open passage).
        const Neutral *BlockingNeutral() const { return blockingNeutral; }
        // Position in BWEM::Map::ChokePoints.
        int Index() const { return index; }

    private:
        friend class Map;

        int index = 0;
        std::pair<const Area *, const Area *> areas{nullptr, nullptr};
        BWAPI::WalkPosition nodes[3];
        std::vector<BWAPI::WalkPosition> geometry;
        const Neutral *blockingNeutral = nullptr;
    };

    // The chokepoints a ground path crosses, in travel order.
    using CPPath = std::vector<const ChokePoint *>;
}
