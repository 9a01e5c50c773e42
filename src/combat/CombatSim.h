#pragma once

#include "combat/CombatSimResult.h"
#include "combat/SimUnit.h"
#include "shell/Geo.h"
#include "units/MyUnitImpl.h"

#include <array>
#include <memory>
#include <set>
#include <vector>

class Choke;
class UnitCluster;
class UnitImpl;

// The per-cluster combat simulation: both sides' units become plain records that move and fight
// on a coarse occupancy grid for a few seconds of game time, and each side is measured by what
// its units cost, weighted by the health they keep.
namespace CombatSim
{
    // Per unit type id: the part of a unit's price it is always worth, and the part that scales
    // with its remaining health. Rebuilt at every game start.
    extern std::array<int, Geo::unitTypeCount> fixedValue;
    extern std::array<int, Geo::unitTypeCount> scaledValue;
    // Frames one simulation runs at most.
    extern int simFrames;

    // Start of a game: sizes the occupancy grids for the map and builds the value tables.
    void initialize();
    // The value tables alone, from the type data.
    void buildValueTables();

    // A unit's worth from its last known hit points and shields; an undamaged unit is worth
    // fixed + scaled, a type without hit points or shields as well. 0 for no unit.
    int unitValue(const std::shared_ptr<UnitImpl> &unit);
    // The sum of the units' worth, health in 1/256 hit point.
    int sideValue(const std::vector<SimUnit> &units);

    // Whether the unit can take part in a simulation: complete, enabled and armed with a weapon
    // of its own (Medics and Overlords take part unarmed).
    bool isSimulated(const std::shared_ptr<UnitImpl> &unit);
    // The unit's record; (32000, 32000) as the move position means its own position.
    SimUnit makeSimUnit(const std::shared_ptr<UnitImpl> &unit, const std::shared_ptr<UnitImpl> &vanguard,
                        bool hasDetection, int targetId, int moveX, int moveY);

    // The cluster's units (with their targets) against the enemies, in open ground or through the
    // choke. oursAttack: our units are the side that moves first and advances; otherwise the enemy.
    CombatSimResult run(UnitCluster &cluster, const UnitsAndTargets &unitsAndTargets,
                        const std::set<std::shared_ptr<UnitImpl>> &enemies,
                        const std::set<std::shared_ptr<MyUnitImpl>> &detectors, bool oursAttack, int targetX,
                        int targetY);
    CombatSimResult runThroughChoke(UnitCluster &cluster, const UnitsAndTargets &unitsAndTargets,
                                    const std::set<std::shared_ptr<UnitImpl>> &enemies,
                                    const std::set<std::shared_ptr<MyUnitImpl>> &detectors, bool oursAttack,
                                    int targetX, int targetY, const Choke *choke);
}
