#pragma once

#include "map/MapSpecificOverride.h"

#include <map>
#include <set>
#include <vector>

// The map whose chokes are closed by neutral eggs. Armies break the eggs to pass; workers cross by
// mineral walking between the small fields on either side. It also supplies the map's own engine.
class Plasma : public MapSpecificOverride
{
public:
    bool hasMineralWalkChokes() const override { return true; }
    bool handlesClusterAttack() const override { return true; }
    void initializeChokes(std::map<const BWEM::ChokePoint *, Choke *> &chokes) override;
    // Only workers may follow the library's paths unchecked: they walk through the egg walls.
    bool canUseBwemPath(BWAPI::UnitType type) const override { return type.isWorker(); }
    void onUnitDestroy(BWAPI::Unit unit) override;
    // Sends the cluster to break the eggs of the closed choke near it or on its way.
    bool clusterMove(UnitCluster &cluster, int x, int y) override;
    // Every area our main reaches by ground counts as main.
    void adjustMainAreas(std::set<const BWEM::Area *> &areas) override;
    std::unique_ptr<StrategyEngine> createStrategyEngine() override;
    bool canCutCorner(int tileX, int tileY) const override;

    // Of two fields on either side of an egg wall: the walkable tile centre near the first that is
    // nearest to the second, from where a worker mineral-walks across; Invalid when none.
    static BWAPI::Position mineralWalkPosition(BWAPI::Unit field, BWAPI::Unit other);

    // The neutral eggs still standing in each closed choke; an entry lasts while its set is not empty.
    std::map<Choke *, std::set<BWAPI::Unit>> eggs;
    // The areas our main reaches by ground; filled by the first adjustMainAreas that finds any.
    std::vector<const BWEM::Area *> reachableAreas;
};
