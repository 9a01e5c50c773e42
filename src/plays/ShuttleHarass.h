#pragma once

#include "plays/PlayItem.h"

#include <map>
#include <set>

class UnitImpl;

// Drops Zealots onto enemy Siege Tanks. Each Shuttle waits by the front of the main army, takes
// up to two Zealots, flies them round anti-air to a weakly guarded tank and unloads them onto it;
// the dropped Zealots go on attacking the nearest tanks. No squad: the play orders every unit.
class ShuttleHarass : public PlayItem
{
public:
    using UnitPtr = std::shared_ptr<MyUnitImpl>;

    ShuttleHarass() : PlayItem("ShuttleHarass") {}

    bool canReassignUnit(const UnitPtr &unit) const override;
    void addUnit(const UnitPtr &unit) override;
    void removeUnit(const UnitPtr &unit) override;
    void update() override;
    void disband(const UnitCallback &releaseCallback, const UnitCallback &moveCallback) override;

    // The tank the Shuttle should drop on: lowest score of distance over remaining health, or null.
    static std::shared_ptr<UnitImpl> bestDropTarget(const MyUnitImpl &shuttle);
    // The step the Shuttle takes toward the point, round enemy anti-air.
    static void moveShuttleAvoidingAirThreat(MyUnitImpl &shuttle, BWAPI::Position point);
    static void moveShuttle(MyUnitImpl &shuttle, BWAPI::Position point);

    // Per Shuttle the units assigned to ride in it (at most two).
    std::map<UnitPtr, std::set<UnitPtr>> shuttleCargo;
    // Per unit the enemy it is to attack once on the ground (possibly none yet).
    std::map<UnitPtr, std::shared_ptr<UnitImpl>> dropTargets;

private:
    void updateDroppedUnits();
    void updateShuttle(const UnitPtr &shuttle, std::set<UnitPtr> &cargo, const class UnitCluster *front);
};
