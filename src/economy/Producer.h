#pragma once

#include "economy/ProductionItem.h"
#include "placement/BuildingPlacement.h"
#include "plays/ProductionGoal.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

class MyUnitImpl;
class MyWorkerImpl;
class UnitImpl;

// Turns the director's production goals into a timed plan every frame and issues what is due now:
// train, research and upgrade commands to idle producers and build requests to the builder.
// Every plan frame counts from now; the plan is rebuilt from scratch each frame.
namespace Producer
{
    using ItemPtr = std::shared_ptr<ProductionItem>;

    // Resource timelines over the offsets 0 .. horizon - 1, rebuilt by buildTimelines.
    extern int horizon;
    extern std::vector<int> mineralTimeline;
    extern std::vector<int> gasTimeline;
    // The game's doubled supply units (a Zealot takes 4); total supply counts past the cap of 400.
    extern std::vector<int16_t> freeSupplyTimeline;
    extern std::vector<int16_t> totalSupplyTimeline;
    // Offsets at which one more worker can start harvesting gas.
    extern std::multiset<int> gasSlotFrames;
    // Gas workers the plan needs moved now.
    extern int gasWorkersNeeded;
    extern ItemSet plan;
    // Records of existing producer units, kept across the goals of one frame.
    extern std::map<std::shared_ptr<UnitImpl>, std::shared_ptr<Production>> unitProducers;
    // The soonest completion among the pending buildings of each type, gathered with the timelines
    // (the builder's list does not change while the frame is planned).
    extern std::vector<std::pair<BWAPI::UnitType, int>> pendingCompletions;
    // The soonest completion of a pending building of the type; nullopt when there is none.
    std::optional<int> soonestPendingCompletion(BWAPI::UnitType type);
    // The frame's copies of building placement's site lists; they shrink as sites are taken.
    extern BuildingPlacement::BuildLocationSet locations;
    extern std::vector<BuildLocation> geyserLocations;

    // Where the goals and reservations come from each frame (the director hands them over). While
    // no goal source is plugged in the producer plans and issues nothing.
    extern std::function<std::vector<ProductionGoal>()> goalSource;
    extern std::function<MineralReservations()> reservationSource;

    // Every full pass, after the squads' orders.
    void update();
    // The update with the frame's goals and reservations given directly.
    void update(const std::vector<ProductionGoal> &goals, const MineralReservations &reservations);
    // Drops the plan with the producer records its items are scheduled on.
    void clearPlan();

    // Resource timelines.
    void buildTimelines(const MineralReservations &reservations);
    // max(2000, min(4500, 12000 - frame)).
    int horizonAt(int frame);
    // Each reservation is taken from the longest tail of the horizon that can already pay it.
    void reserveMinerals(const MineralReservations &reservations);
    void addSupply(int from, int to, int amount);
    void moveSupply(int from, int count, int amount);
    void commitItem(const ItemPtr &item);
    void shiftItem(const ItemPtr &item, int delta);
    int earliestAffordableStart(const ItemPtr &item, const ItemSet &prerequisites, bool useMinerals);
    // Adds amount to the timeline over [from, to), clipped to the horizon.
    void addToRange(std::vector<int> &timeline, int from, int to, int amount);
    // Entries from `from` on gain trunc(k x rate), k = 1, 2, ...: an income that begins there.
    void addIncome(std::vector<int> &timeline, int from, double rate);

    // Sites.
    void choosePylonLocation(const ItemPtr &item, bool estimateOnly, int widthFilter);
    void assignLocations(ItemSet &set);
    // The item's neighbourhood: its location when that is one, else all my bases.
    BuildingPlacement::Neighbourhood neighbourhoodOf(const ProductionItem &item);
    std::vector<BuildLocation> &locationList(BuildingPlacement::Neighbourhood neighbourhood, int width);

    // Supply and gas.
    bool provideSupply(const ItemPtr &item, ItemSet &set, bool commit);
    bool provideGas(const ItemPtr &item, ItemSet &set, bool commit);
    void advanceRefineries();

    // Planner.
    void planGoal(const ProductionLocation &location, int count, const ProductionType &type, int producerLimit,
                  BWAPI::UnitType requiredBuilding, const std::shared_ptr<MyWorkerImpl> &builder, int startFrame);
    bool scheduleItem(const ItemPtr &item, ItemSet &set, bool commit);
    void addPrerequisite(ItemSet &set, const ProductionLocation &location, BWAPI::UnitType type,
                         BWAPI::UnitType producerType, int neededFrame, bool isPrerequisite);
    void addPrerequisites(ItemSet &set, const ProductionLocation &location, BWAPI::UnitType type,
                          BWAPI::UnitType producerType, int neededFrame);
    void normalizePrerequisites(ItemSet &set);
    int mergePrerequisites(ItemSet &set);
    int producerFreeFrom(const ProductionType &itemType, int start, const std::shared_ptr<Production> &producer);
    bool locationAcceptsItem(const ProductionType &goalType, const ProductionLocation &location, const ProductionItem &item);
    bool locationAcceptsUnit(const ProductionType &goalType, const ProductionLocation &location, const UnitImpl &unit);
    int framesUntilTrained(const MyUnitImpl &unit);
    int framesUntilUpgraded(const MyUnitImpl &unit);
    int framesUntilResearched(const MyUnitImpl &unit);
    // Moves every item of the set by delta (the set's order is kept).
    void moveSet(ItemSet &set, int delta);

    // Issuing.
    // The Gateways wanted for an unlimited Gateway-unit goal; 0 for no rule.
    int gatewayTarget(bool atSupplyCap, int completedNexuses, int frame);
    void planGateways(int target);

    // Own units of the type, completed plus incomplete.
    int ownCount(BWAPI::UnitType type);

    // Trace lines about High Templar production.
    void logHtPipe(const std::string &tag, const std::string &message);
    void printType(std::ostream &stream, const ProductionType &type);
}

// Set once per process when the PvP window push fires; never cleared.
extern bool windowPushFired;
