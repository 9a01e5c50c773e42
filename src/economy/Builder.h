#pragma once

#include "economy/Building.h"
#include "placement/BuildingPlacement.h"

#include <map>
#include <memory>
#include <vector>

class Base;

// The pending buildings and the builders' queues: each building is walked to, placed and linked
// to its unit by a reserved worker, who goes back to the economy when its queue runs empty.
namespace Builder
{
    using Queue = std::vector<std::shared_ptr<Building>>;

    // In creation order.
    extern std::vector<std::shared_ptr<Building>> pendingBuildings;
    // Never holds an empty queue.
    extern std::map<std::shared_ptr<MyWorkerImpl>, Queue> builderQueues;

    // Start of a game, before anything else: empties the pending list and the builder queues.
    void reset();
    // Every full pass: links and drops pending buildings.
    void update();
    // Every full pass: orders of the first building of every builder's queue, in queue-map order.
    void issueOrders();

    // Queues the building with the worker, unless one of our buildings stands on the tile or the
    // footprint overlaps a pending building not yet placed; the caller learns nothing of a refusal.
    void build(BWAPI::UnitType type, int tileX, int tileY, const std::shared_ptr<MyWorkerImpl> &worker, int desiredStartFrame);
    // The worker for a new building there: the builder whose queue ends soonest, unless a fresh
    // worker arrives clearly sooner. `arrivalFrame` gets the module frame of arrival, -1 for none.
    std::shared_ptr<MyWorkerImpl> chooseBuilder(int tileX, int tileY, BWAPI::UnitType type, int *arrivalFrame = nullptr);
    // Cancels the first pending building on the tile, in the game too once it is placed.
    void cancel(int tileX, int tileY);
    // The base's pending depot and refineries.
    void cancelBaseBuildings(const Base &base);

    std::vector<Building *> pendingBuildingsOfType(BWAPI::UnitType type);
    // The pending list as building placement reads it.
    std::vector<BuildingPlacement::PendingBuilding> placementViews();
    int framesUntilCompleteAt(int tileX, int tileY, int defaultValue);
    bool isFootprintUnderStaticThreat(int tileX, int tileY, BWAPI::UnitType type);
}
