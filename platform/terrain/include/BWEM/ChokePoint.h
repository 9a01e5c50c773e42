#pragma once

#include "BWAPI/Position.h"

#include <utility>
#include <vector>

namespace BWEM
{
    class Area;
    class Neutral;

    // Where two areas meet: a line of walk tiles across a narrowing of the ground, or (a pseudo
    // chokepoint) the spot of a static neutral that walls the two areas off from each other.
    class ChokePoint
    {
    public:
        enum node { end1, middle, end2 };

        const std::pair<const Area *, const Area *> &GetAreas() const { return areas; }
        // end1 and end2 are the two ends of the line across the passage; middle lies on it, at a
        // local top of the ground. For a pseudo chokepoint the three are the neutral's spot.
        BWAPI::WalkPosition Pos(node n) const { return nodes[n]; }
        // The walk tile nearest the node inside one of the chokepoint's two areas.
        BWAPI::WalkPosition PosInArea(node n, const Area *area) const { return nodesInArea[n][area == areas.second ? 1 : 0]; }
        // The walk tiles across the passage, from end1 to end2 (the single spot of a pseudo chokepoint).
        const std::vector<BWAPI::WalkPosition> &Geometry() const { return geometry; }
        bool Blocked() const { return blocked; }
        bool IsPseudo() const { return pseudo; }
        // The neutral blocking it: the lowest remaining one of the stack; null for a passage.
        const Neutral *BlockingNeutral() const { return blockingNeutral; }
        // Position in BWEM::Map::ChokePoints.
        int Index() const { return index; }

    private:
        friend class Map;

        int index = 0;
        std::pair<const Area *, const Area *> areas{nullptr, nullptr};
        BWAPI::WalkPosition nodes[3];
        BWAPI::WalkPosition nodesInArea[3][2];
        bool blocked = false;
        bool pseudo = false;
        std::vector<BWAPI::WalkPosition> geometry;
        const Neutral *blockingNeutral = nullptr;
    };

    // The chokepoints a ground path crosses, in travel order.
    using CPPath = std::vector<const ChokePoint *>;
}
