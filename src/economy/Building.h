#pragma once

#include <BWAPI/Position.h>
#include <BWAPI/UnitType.h>

#include <memory>

class MyWorkerImpl;
class UnitImpl;

// One requested building, from the request until its own unit completes or dies: where it goes,
// who builds it and how the build commands went. Made only by Builder::build.
struct Building
{
    BWAPI::UnitType type;
    BWAPI::TilePosition tile;             // top-left tile of the footprint
    std::shared_ptr<UnitImpl> unit;       // the placed building; null before
    std::shared_ptr<MyWorkerImpl> builder; // null once released
    int desiredStartFrame = 0;
    int buildCommands = 0;       // accepted by the game
    int failedBuildCommands = 0; // refused for another reason than minerals or gas
    bool tilesReserved = false;  // footprint and ring counted in the building-reservation layer
    int startFrame = -1;         // module frame the placed building was linked
    // Where and when the builder was last seen making headway towards the site; -1 while it is
    // not walking there.
    BWAPI::Position headwayPosition = BWAPI::Positions::Invalid;
    int headwayFrame = -1;
    bool builderReplaced = false; // a stuck builder gave the building to another worker

    BWAPI::Position centre() const;
    // The builder's frames to walk there, or the wait for the desired start, whichever is longer.
    int framesUntilStart() const;
    int framesUntilComplete() const;
    bool isBuilderInRange() const;
    // The builder has been walking to the site for a while without getting anywhere: boxed in by
    // buildings or terrain, it will never arrive.
    bool isBuilderStuck() const;

    // Per frame, for the first building of its builder's queue: reserve the site, walk, build.
    void issueOrders();
    // Detaches the worker; a worker whose queue runs empty goes back to the economy.
    void releaseBuilder();
    void releaseTiles();
};
