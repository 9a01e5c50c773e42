#pragma once

#include "BWAPI/Position.h"
#include "BWEM/Area.h"

#include <vector>

namespace BWEM
{
    class Neutral;

    // A chokepoint before the chokepoints are put in their final order.
    struct ChokePointDraft
    {
        Area::id a = 0;   // the lower id
        Area::id b = 0;
        BWAPI::WalkPosition nodes[3];
        std::vector<BWAPI::WalkPosition> geometry;
        const Neutral *blockingNeutral = nullptr;   // set for a pseudo chokepoint
    };
}
