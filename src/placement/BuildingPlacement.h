#pragma once

// Where buildings go: block layouts over the bases and the sorted lists of build locations.
namespace BuildingPlacement
{
    // Start of a game.
    void initialize();
    // Every full pass: refreshes the build location lists.
    void update();
}
