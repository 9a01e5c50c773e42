#pragma once

#include <BWAPI/Forward.h>

// The registry of every unit and resource the module has seen.
namespace Units
{
    // Start of a game.
    void initialize();
    // Every pass, right after the bullets: registers, refreshes and removes units.
    void update();
    // A unit-destroyed event of the frame, after the map model has handled it.
    void onUnitDestroy(BWAPI::Unit unit);
    // Carries out every own unit's pending move request, in own-unit list order.
    void issueOrders();
}
