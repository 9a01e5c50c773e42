#pragma once

#include "placement/WallLayout.h"
#include "strategy/StrategyEngine.h"

#include <BWAPI/Position.h>
#include <BWAPI/Unit.h>
#include <BWAPI/UnitType.h>

#include <array>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace BWEM
{
    class Area;
    class ChokePoint;
}
class Base;
class Choke;
class UnitCluster;
struct StartLocation;

// What a supported tournament map changes about the general terrain rules. The base class is the
// general behaviour; one subclass per map overrides some operations.
class MapSpecificOverride
{
public:
    virtual ~MapSpecificOverride() = default;

    virtual bool hasMineralWalkChokes() const { return false; }
    virtual bool handlesClusterAttack() const { return false; }
    virtual void initializeChokes(std::map<const BWEM::ChokePoint *, Choke *> &chokes) { (void)chokes; }
    virtual bool canUseBwemPath(BWAPI::UnitType type) const { return !(hasMineralWalkChokes() && type.isWorker()); }
    virtual void onUnitDestroy(BWAPI::Unit unit) { (void)unit; }
    // Whether the override gave the cluster its orders.
    virtual bool clusterMove(UnitCluster &cluster, int x, int y) { (void)cluster, (void)x, (void)y; return false; }
    virtual void adjustMainAreas(std::set<const BWEM::Area *> &areas) { (void)areas; }
    virtual std::unique_ptr<StrategyEngine> createStrategyEngine() { return nullptr; }
    virtual bool canCutCorner(int tileX, int tileY) const { (void)tileX, (void)tileY; return false; }
    virtual void onEnemyMainFound() {}
    virtual bool hasBackdoorNatural() const { return false; }
    virtual void addUnreachableAreas(std::set<const BWEM::Area *> &areas) { (void)areas; }
    // Absent: search for a wall. Present: take it as it is.
    virtual std::optional<WallLayout> getWallLayout(int tileX, int tileY) const { (void)tileX, (void)tileY; return std::nullopt; }
    virtual void adjustBases(std::vector<Base *> &bases) { (void)bases; }
    virtual void adjustStartLocation(StartLocation &startLocation) { (void)startLocation; }
    // Null: use the start location's natural.
    virtual Base *getNatural(Base *main) const { (void)main; return nullptr; }
    virtual std::array<BWAPI::Position, 4> getInitialWorkerPositions(int tileX, int tileY) const;
};

// The override for the map with this hash; the base class for any other map.
std::unique_ptr<MapSpecificOverride> createMapSpecificOverride(const std::string &mapHash);
