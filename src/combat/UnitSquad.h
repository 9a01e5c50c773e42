#pragma once

#include "combat/UnitCluster.h"

#include <BWAPI/Position.h>
#include <BWAPI/UnitType.h>

#include <climits>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

class MyUnitImpl;
class UnitImpl;

// The units one play fights with, sorted into clusters of units close enough to act together.
// Detectors, Arbiters and (while storm casting is on) High Templar stay out of the clusters.
//
// The destructor is not virtual: every subclass declares its own virtual destructor, and squads are
// always destroyed through the shared pointer that make_shared made for the concrete class.
class UnitSquad
{
public:
    explicit UnitSquad(std::string label);

    // What one cluster does this frame.
    virtual void execute(UnitCluster &cluster) {}
    virtual void update();
    // Called by the registry just before the squad is unregistered.
    virtual void disband() {}
    virtual bool shouldAddToCluster(const std::shared_ptr<MyUnitImpl> &unit, const UnitCluster &cluster, int distance);
    virtual bool shouldCombineClusters(const UnitCluster &a, const UnitCluster &b);
    virtual bool shouldRemoveFromCluster(const std::shared_ptr<MyUnitImpl> &unit, const UnitCluster &cluster);
    virtual std::shared_ptr<UnitCluster> createCluster(const std::shared_ptr<MyUnitImpl> &unit);

    void addUnit(const std::shared_ptr<MyUnitImpl> &unit);
    // A unit that is not in the squad is ignored.
    void removeUnit(const std::shared_ptr<MyUnitImpl> &unit);
    // Joins the cluster whose vanguard is nearest and accepts it, else starts a new cluster.
    void addUnitToCluster(const std::shared_ptr<MyUnitImpl> &unit);
    // Refreshes the clusters against targetPosition: drops the dead, merges, splits and picks the
    // vanguard cluster. Suspended while the target is not a valid position.
    void updateClusters();

    // Detectors, then Arbiters, then High Templar, then the clustered units.
    std::vector<std::shared_ptr<MyUnitImpl>> getUnits() const;
    // The same units as a set.
    std::set<std::shared_ptr<MyUnitImpl>> getUnitSet() const;
    // The number of units of each type, as the engines count a squad.
    static std::map<BWAPI::UnitType, int> countByType(const std::set<std::shared_ptr<MyUnitImpl>> &units);
    // Keeps the enemies that fight and could turn invisible.
    void recordEngagedEnemies(const std::set<std::shared_ptr<UnitImpl>> &enemies);
    // Every cluster attacks and the vanguard cluster's newest 72 simulations all said attack.
    bool hasSustainedAttack() const;

    void executeDetectors();
    void executeArbiters();
    void executeHighTemplar();

    std::string label;
    BWAPI::Position targetPosition{32000, 32000};
    std::set<std::shared_ptr<UnitCluster>> clusters;
    std::map<std::shared_ptr<MyUnitImpl>, std::shared_ptr<UnitCluster>> unitClusters;
    std::shared_ptr<UnitCluster> vanguardCluster;
    int vanguardClusterDistance = INT_MAX;
    std::set<std::shared_ptr<UnitImpl>> engagedEnemies;
    std::set<std::shared_ptr<MyUnitImpl>> detectors;
    std::set<std::shared_ptr<MyUnitImpl>> arbiters;
    std::set<std::shared_ptr<MyUnitImpl>> highTemplar;

private:
    // The support set the unit belongs in, or null for a clustered unit.
    std::set<std::shared_ptr<MyUnitImpl>> *supportSetOf(const MyUnitImpl &unit);
    void mergeClusters();
    void splitClusters();
    void pickVanguardCluster();
};
