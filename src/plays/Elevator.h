#pragma once

#include "plays/PlayItem.h"

#include <set>
#include <utility>

class AttackBaseSquad;
class Base;

// Ferries ground units over a cliff with one Shuttle: from below the enemy main's cliff into it,
// or from inside our main to a spot outside it. Units gather at the pickup, ride two at a time,
// wait at the drop and then attack the enemy main as one squad.
class Elevator : public PlayItem
{
public:
    using UnitPtr = std::shared_ptr<MyUnitImpl>;

    Elevator(bool fromMyMain, BWAPI::UnitType unitType);

    bool canReassignUnit(const UnitPtr &unit) const override;
    std::shared_ptr<UnitSquad> getSquad() const override;
    void addUnit(const UnitPtr &unit) override;
    void removeUnit(const UnitPtr &unit) override;
    void update() override;
    void disband(const UnitCallback &releaseCallback, const UnitCallback &moveCallback) override;

    // Sets the pickup and drop positions from the route at the main; false when there is none.
    bool findRoute();

    const bool fromMyMain;         // the route leaves our main (else it enters the enemy's)
    const BWAPI::UnitType unitType;
    bool aborted = false;          // no more units; the play winds down
    BWAPI::Position pickupPosition = BWAPI::Positions::Invalid;
    BWAPI::Position dropPosition = BWAPI::Positions::Invalid;
    UnitPtr shuttle;
    std::shared_ptr<AttackBaseSquad> squad;
    std::set<UnitPtr> waitingUnits;
    std::set<UnitPtr> loadedUnits;
    std::set<UnitPtr> droppedUnits;
    int unitCount = 0;   // units assigned so far, less those lost on the way
    int handedOver = 0;  // units given to the squad
    bool goingToPickup = true;

private:
    void updateWaitingUnits();
    void moveBetweenSets();
    void handOver();
    void requestShuttle();
    void driveShuttle();
    void loadAtPickup();
    void unloadAt(BWAPI::Position point);
    void windDown();
};

namespace ElevatorRoute
{
    // A tile a unit can be dropped on: walkable, with more than two of its four diagonal
    // neighbours walkable too.
    bool isGoodDropTile(BWAPI::TilePosition tile);
    // The inner tile (inside the base, near its edge) and the outer tile (below the cliff, outside
    // the base's areas) of the base's elevator route; both (1000, 1000) when there is none.
    std::pair<BWAPI::TilePosition, BWAPI::TilePosition> routeTiles(Base *base);
}
