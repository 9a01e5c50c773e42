#pragma once

#include "placement/BuildBlock.h"
#include "placement/BuildLocation.h"
#include "placement/WallLayout.h"

#include <BWAPI/Position.h>
#include <BWAPI/UnitType.h>

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <vector>

namespace BWEM
{
    class Area;
}
class Base;
class ResourceImpl;

// Static-defence spots of one base: the Pylon that powers its cannons, the cannons in order of
// preference and, for our main only, a further Pylon spot.
struct BaseStaticDefenseLocations
{
    BWAPI::TilePosition pylon = BWAPI::TilePositions::Invalid;
    std::vector<BWAPI::TilePosition> cannons;
    BWAPI::TilePosition secondPylon = BWAPI::TilePositions::Invalid;
};

// The farthest-apart pair of a base's mineral fields (both null when no two fields are apart) and the
// 2x2 spots touching its depot on all sides that are on the map and not unusable.
struct StaticDefenseCandidates
{
    const ResourceImpl *fieldA = nullptr;
    const ResourceImpl *fieldB = nullptr;
    std::set<BWAPI::TilePosition> spots;
};

// Where buildings go: block layouts over the bases and the sorted lists of build locations.
namespace BuildingPlacement
{
    enum class Neighbourhood : int
    {
        MainBase = 0,
        AllMyBases = 1,
        HiddenBase = 2
    };
    // What every loop over neighbourhoods walks, in this order.
    extern const std::array<Neighbourhood, 3> neighbourhoods;

    // Per neighbourhood, the sites by footprint width in tiles; widths 2, 3 and 4 are filled.
    using BuildLocationSet = std::array<std::array<std::vector<BuildLocation>, 5>, 3>;

    // A pending building as placement sees it: its type, its top-left tile, the frames until it is
    // complete, and whether its unit exists yet.
    struct PendingBuilding
    {
        BWAPI::UnitType type;
        BWAPI::TilePosition tile;
        int framesUntilComplete = 0;
        bool hasUnit = false;
    };

    // The builder's pending buildings (tests may put their own list in), and whether the enemy
    // rushes, as the game's strategy engine says ("no rush" without one).
    extern std::function<std::vector<PendingBuilding>()> pendingBuildings;
    extern std::function<bool()> isEnemyRushing;
    // The pending buildings of exactly this type, in pending-list order.
    std::vector<PendingBuilding> pendingBuildingsOfType(BWAPI::UnitType type);

    // State of the current game; everything is reset by initialize.
    extern TileStateGrid tileStateGrid;
    // Every block on the map, the start block first.
    extern std::vector<std::shared_ptr<BuildBlock>> blocks;
    extern std::shared_ptr<BuildBlock> startBlock;
    extern std::map<Neighbourhood, std::set<const BWEM::Area *>> neighbourhoodAreas;
    extern std::map<const BWEM::Area *, BWAPI::Position> builderOrigins;
    extern std::map<const BWEM::Area *, BWAPI::Position> distanceTargets;
    extern Base *hiddenBase;
    // The build locations are recomputed at the next update.
    extern bool dirty;
    extern bool mainUnderThreat;
    extern BWAPI::TilePosition mainChokeCannon;
    extern std::shared_ptr<BuildBlock> mainChokeCannonBlock;
    extern BuildLocationSet buildLocations;
    extern std::vector<BuildLocation> geyserLocations;
    extern std::map<Base *, BaseStaticDefenseLocations> staticDefenseLocations;

    // Start of a game: tile states, neighbourhoods, the start block, static defence, block tiling,
    // the main-choke cannon, and against Zerg the wall.
    void initialize();
    // Every full pass: recomputes the build location lists when they are out of date, otherwise
    // only how soon their sites get power; rebuilds the geyser list.
    void update();

    void buildTileStateGrid();
    void updateNeighbourhoods();
    void placeStartBlock(Base *base);
    void placeBlocks();
    // Whether the tile counts as part of the neighbourhood.
    bool isInNeighbourhood(BWAPI::TilePosition tile, Neighbourhood neighbourhood);
    // The terrain area at the centre of the block's rectangle.
    const BWEM::Area *blockArea(const BuildBlock &block);

    void computeBuildLocations();
    void refreshPoweredFrames();
    // 0 when the site has power now, else the frames until the earliest of the pending Pylons that
    // would power it completes; -1 when none would.
    int framesUntilPowered(BWAPI::UnitType type, int tileX, int tileY, const std::vector<PendingBuilding> &pendingPylons);
    // Frames a worker needs from the origin (pixels) to the centre of the type's footprint at the tile.
    int builderFrames(int originX, int originY, int tileX, int tileY, BWAPI::UnitType type);
    // Strict weak order of build locations, best first.
    bool compareBuildLocations(const BuildLocation &a, const BuildLocation &b);

    // The builder queued or dropped a building: its footprint leaves or rejoins the blocks.
    void onBuildingQueued(const PendingBuilding &building);
    void onBuildingCancelled(const PendingBuilding &building);

    // Reserves the record's pylon and cannon footprints in the tile states and keeps the record
    // unless the base has one already.
    void addBaseStaticDefense(Base *base, BaseStaticDefenseLocations locations);
    // The base's record, or the empty record.
    const BaseStaticDefenseLocations &getBaseStaticDefenseLocations(Base *base);
    // The mineral pair and depot-adjacent spots that a base's static defence is chosen from.
    StaticDefenseCandidates staticDefenseCandidates(Base *base);
    // Static defence of every base; our main keeps its start-block record with its cannons reordered.
    void planBaseStaticDefense();
    // Re-chooses the cannon spot that covers our main choke; finding none keeps the previous one.
    void updateMainChokeCannon();
    // Whether a Photon Cannon at the tile would stand on a used tile or close a passage.
    bool isCannonSpotBlocked(BWAPI::TilePosition tile);

    // The natural wall plan, found on the first call of the game and cached. A usable wall removes the
    // blocks it would collide with and gives the natural its pylon and cannons.
    WallLayout &getWall();
}
