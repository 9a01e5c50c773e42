#pragma once

// Tiles that ground units keep off for a while (building reservations, area-effect danger).
namespace TileZones
{
    // Set when a counter layer changed in this pass.
    extern bool changed;

    // End of every full pass.
    void clearChangedFlag();
}
