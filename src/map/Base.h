#pragma once

#include <BWAPI/Position.h>
#include <BWAPI/Unit.h>

#include <memory>
#include <set>
#include <vector>

namespace BWEM
{
    class Area;
    class Base;
}
class UnitImpl;
class ResourceImpl;

// One place where a resource depot can stand, with the resources a depot there would mine.
// The map model owns every base for the whole game; everything else holds plain pointers.
class Base
{
public:
    BWAPI::Player owner = nullptr;
    std::shared_ptr<UnitImpl> depot;
    int ownedSince = -1;    // module frame of the last owner change
    int lastScouted = -1;   // frame up to which the depot surroundings are known to have been seen
    bool depotBuildFailed = false;
    bool island = true;     // no start location reachable by ground
    BWAPI::Position mineralLinePoint{0, 0};
    std::set<BWAPI::TilePosition> miningAreaTiles;
    std::vector<BWAPI::Unit> depotSpotBlockers;
    int mineralsLeft = 0;
    int gasLeft = 0;
    BWAPI::TilePosition depotTile;
    BWAPI::Position centre;   // depotTile x 32 + (64, 48), except for bases an override moved
    const BWEM::Area *area = nullptr;
    std::vector<std::shared_ptr<ResourceImpl>> minerals;
    std::vector<std::shared_ptr<ResourceImpl>> geysers;

    Base(int x, int y, const BWEM::Base &libraryBase);
    Base(int x, int y, const BWEM::Area *area, std::vector<std::shared_ptr<ResourceImpl>> &&minerals,
         std::vector<std::shared_ptr<ResourceImpl>> &&geysers);

    bool isStartLocation() const;
    bool hasGeyserAt(int tileX, int tileY) const;
    // Drops depleted fields and sums what is left.
    void updateResources();
    void updateMiningArea();
    // Creep round the depot spot's corners, for an enemy that is Zerg or not yet known.
    bool hasEnemyCreep() const;

    // Static neutrals standing on (or, for mineral fields, close to) the depot spot at (x, y).
    static std::vector<BWAPI::Unit> findDepotSpotBlockers(int x, int y);

private:
    void finishConstruction();
    void addMiningLineTiles(BWAPI::TilePosition tile);
    void linkMineralNeighbours();
};
