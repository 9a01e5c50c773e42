#pragma once

#include "map/NavGrid.h"
#include "units/UnitImpl.h"

#include <BWAPI/UnitCommand.h>

#include <deque>
#include <memory>
#include <utility>
#include <vector>

namespace BWEM
{
    class Area;
    class ChokePoint;
}

class MyUnitImpl;

// A move request of the current frame; carried out late in the pass.
struct MoveCommand
{
    int x;
    int y;
    bool direct; // straight to the target, without a choke path
};

// Units fighting alongside, each with its target.
using UnitsAndTargets = std::vector<std::pair<std::shared_ptr<MyUnitImpl>, std::shared_ptr<UnitImpl>>>;

// The unit can be given work: a building or completed, visible, not in a transport and not inside
// a refinery.
bool isAccessible(BWAPI::Unit unit);

// One of our own units with its command layer: at most one command per unit per frame, never a
// repetition of a command still in effect, the move request of the frame and the commands of the
// last latency frames.
class MyUnitImpl : public UnitImpl
{
public:
    explicit MyUnitImpl(BWAPI::Unit unit);
    ~MyUnitImpl() override = default;
    void update(BWAPI::Unit unit) override;
    bool isBeingManufacturedOrCarried() const override;
    // Attacks the target when it is in range after the command latency, else chases it.
    virtual void attack(const std::shared_ptr<UnitImpl> &target, const UnitsAndTargets &unitsAndTargets = {},
                        bool checkThreat = false, int spacing = 0);
    // The unit may be given a new combat order this frame.
    virtual bool isReady() const;
    // True while the unit is being unstuck; callers then leave it alone.
    virtual bool unstick();
    virtual void resetMoveData();
    // Lets a subclass take over the movement at a choke; false here.
    virtual bool overrideMove(const BWEM::ChokePoint *choke) { return false; }

    // Command wrappers: nothing once a command was accepted this frame.
    void move(BWAPI::Position target, bool force = false);
    void attackUnit(BWAPI::Unit target, bool force = false);
    void rightClick(BWAPI::Unit target);
    bool returnCargo();
    // Build and Cancel_Construction; true when the game accepted the command.
    bool build(BWAPI::UnitType type, BWAPI::TilePosition tile);
    bool cancelConstruction();
    // Train, Research and Upgrade; true when the game accepted the command.
    bool train(BWAPI::UnitType type);
    bool research(BWAPI::TechType tech);
    bool upgrade(BWAPI::UpgradeType upgrade);
    // Casts a tech on another unit (Archon Warp merges this High Templar with the target).
    bool useTechOn(BWAPI::TechType tech, BWAPI::Unit target);
    void load(BWAPI::Unit target);
    void unload(BWAPI::Unit target);
    void unloadAll(BWAPI::Position target);
    // Sends the building producing this unit's rally point to (x, y).
    void setProducerRallyPoint(int x, int y);

    void moveTo(BWAPI::Position target, bool direct = false);
    // Once per frame after every play has run: turns the move request into a route along chokes
    // and navigation grids and the route into Move commands; frees stuck units.
    void issueMoveOrders();
    // Replays our recent commands to predict where the unit goes over the latency.
    void predictCommandPositions();

    int availableFrom;
    BWAPI::Unit producer = nullptr;
    int energy;
    int lastEnergyDropFrame = -1;
    int completedFrame;
    bool commandThisFrame = false;
    std::deque<BWAPI::UnitCommand> recentCommands;
    std::unique_ptr<MoveCommand> pendingMove;
    BWAPI::Position moveTarget = BWAPI::Positions::Invalid;
    BWAPI::Position waypoint = BWAPI::Positions::Invalid;
    std::deque<const BWEM::ChokePoint *> chokePath;
    NavGrid *navGrid = nullptr;
    NavGrid::GridNode *navNode = nullptr;
    int lastMoveCommandFrame = 0;
    int unstickUntil = -1;
    std::vector<BWAPI::Position> commandPositions;
    std::vector<int> commandHeadings;
    bool commandPredictionValid = false;
    bool accessible;

protected:
    void startMove(const MoveCommand &request);
    void continueMove();
    // Picks the navigation grid the unit descends on its route, if any.
    void selectNavGrid();
    // Sets the waypoint from the grid or the next choke and moves there.
    void updateWaypoint();
    void dropPassedChokes(const BWEM::Area *area);
    bool chokeReached() const;
    // True when the unit was found stuck and was given something to free it.
    bool stuckCheck();

    // Issues the command unless one was accepted this frame; records the game's answer.
    bool issue(const BWAPI::UnitCommand &command);
    // The last command is `kind` aimed at this unit or at its current position.
    bool lastCommandTargets(BWAPI::UnitCommandType kind, BWAPI::Unit target) const;

private:
    // `last` is the unit's last command as the game gives it.
    void recordOwnAttack(BWAPI::Unit unit, const BWAPI::UnitCommand &last);
};
