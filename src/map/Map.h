#pragma once

#include <BWAPI/Forward.h>

// The map model: bases, chokes, start locations and the per-map adjustments.
namespace Map
{
    // Start of a game: builds the model of this map.
    void initialize();
    // Every full pass.
    void update();
    // A unit-destroyed event of the frame, before the unit registry handles it.
    void onUnitDestroy(BWAPI::Unit unit);
}
