#pragma once

#include "placement/WallLayout.h"

// Where buildings go: block layouts over the bases and the sorted lists of build locations.
namespace BuildingPlacement
{
    // Start of a game.
    void initialize();
    // Every full pass: refreshes the build location lists.
    void update();

    // The build locations are recomputed at the next update.
    extern bool dirty;
    // Re-chooses the cannon spot that covers our main choke.
    void updateMainChokeCannon();

    // The current natural wall plan; empty until a wall is planned.
    WallLayout &getWall();
}
