#pragma once

#include "plays/ProductionGoal.h"
#include "plays/UnitRequirement.h"

#include <BWAPI/Position.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class MyUnitImpl;
class UnitSquad;

// What a play reports to the director this frame.
struct PlayStatus
{
    bool complete = false;  // disband the play and drop it
    std::vector<UnitRequirement> unitRequirements;
    std::vector<std::shared_ptr<MyUnitImpl>> removedUnits;  // units the play gives up
    std::shared_ptr<class PlayItem> transitionTo;  // replace the play by this one in its place
};

// A long-lived task of the game plan. The director keeps the plays in priority order, updates them,
// hands them units and carries out what their status reports. Plays that fight own one squad, and
// the unit operations forward to it.
class PlayItem
{
public:
    using UnitCallback = std::function<void(const std::shared_ptr<MyUnitImpl> &)>;

    explicit PlayItem(std::string label) : label(std::move(label)) {}
    virtual ~PlayItem() = default;

    virtual bool isMainArmyPlay() const { return false; }
    // Whether another play's requirement may take this unit away.
    virtual bool canReassignUnit(const std::shared_ptr<MyUnitImpl> &unit) const { return true; }
    virtual std::shared_ptr<UnitSquad> getSquad() const { return nullptr; }
    virtual void addUnit(const std::shared_ptr<MyUnitImpl> &unit);
    virtual void removeUnit(const std::shared_ptr<MyUnitImpl> &unit);
    virtual void update() {}
    virtual void onTransitionedTo() {}
    virtual void addPrioritizedProductionGoals(PrioritizedProductionGoals &goals) {}
    virtual void addMineralReservations(MineralReservations &reservations) {}
    // Hands every unit of the squad over (Photon Cannons to release, the rest to move) and
    // unregisters the squad.
    virtual void disband(const UnitCallback &releaseCallback, const UnitCallback &moveCallback);

    const std::string label;
    PlayStatus status;
    // Units in production the assignment reserved for this play this frame, per unit type.
    std::map<int, int> earmarkedIncompleteUnits;
};

// A base's depot tile as plays write it in their labels: "(x,y)".
std::string tileLabel(BWAPI::TilePosition tile);
