#pragma once

#include "map/Base.h"
#include "map/Choke.h"
#include "map/MapSpecificOverride.h"
#include "map/PlayerBases.h"

#include <BWAPI/Forward.h>
#include <BWAPI/Position.h>

#include <climits>
#include <map>
#include <memory>
#include <set>
#include <vector>

namespace BWEM
{
    class Area;
    class ChokePoint;
}
class UnitImpl;

// The map model: bases, chokes, start locations, who holds which base, and per-tile grids.
// Per-tile grids have width x height entries, index x + y x width.
namespace Map
{
    extern int width;    // tiles
    extern int height;
    extern int widthPixels;
    extern int heightPixels;

    // Library order, then the bases an override added.
    extern std::vector<Base *> bases;
    // Ordered by chokepoint address, which is the terrain analysis's chokepoint order.
    extern std::map<const BWEM::ChokePoint *, Choke *> chokes;
    extern std::vector<StartLocation> startLocations;
    extern std::map<BWAPI::Player, PlayerBases> playerBases;
    // For each start-location main: the areas that count as part of it.
    extern std::map<Base *, std::set<const BWEM::Area *>> baseAreas;
    extern std::unique_ptr<MapSpecificOverride> mapSpecificOverride;
    extern int minChokeWidth;

    extern std::vector<int> lastSeenFrame;   // -1 never
    extern std::vector<bool> myMiningAreaTiles;
    extern std::vector<bool> narrowChokeTiles;
    extern std::vector<bool> unreachableTiles;
    extern std::vector<bool> enclosedAreaTiles;
    extern std::vector<bool> mineralBorderTiles;
    // Tiles near the edge of large areas.
    extern std::map<const BWEM::Area *, std::set<BWAPI::TilePosition>> edgeTilesByArea;
    extern std::map<BWAPI::TilePosition, const BWEM::Area *> areaByEdgeTile;

    // Start of a game: builds the model of this map.
    void initialize();
    // Every full pass.
    void update();
    // A unit-destroyed event of the frame, before the unit registry handles it.
    void onUnitDestroy(BWAPI::Unit unit);
    // The unit registry removed a unit.
    void onBuildingLost(const std::shared_ptr<UnitImpl> &unit);
    // The unit registry registered a unit.
    void inferBaseOwner(const std::shared_ptr<UnitImpl> &unit);

    // The player's record, created empty on first use.
    PlayerBases &getPlayerBases(BWAPI::Player player);
    std::set<Base *> &getOwnedBases(BWAPI::Player player);
    // Bases whose owner is an enemy of the player.
    std::set<Base *> getEnemyBases(BWAPI::Player player);
    Base *getMyMain();
    Base *getHiddenBase();
    // The nearest base of the position's area within 500 pixels.
    Base *baseNear(int x, int y);
    // The choke whose centre is within 161 pixels.
    Choke *chokeNear(int x, int y);
    std::vector<Base *> getStartingBases();
    std::set<Base *> getUnscoutedStartingBases();
    std::vector<Choke *> getAllChokes();
    bool isAreaUnreachable(const BWEM::Area *area);
    // The Choke of a chokepoint; null when it has none.
    Choke *chokeOf(const BWEM::ChokePoint *chokePoint);
    // Whether the choke path between the two positions crosses the choke.
    bool pathCrossesChoke(BWAPI::Position from, BWAPI::Position to, Choke *choke);

    void setMyMainChoke(Choke *choke);
    void setEnemyMainChoke(Choke *choke);

    // The only way a base changes owner.
    void setBaseOwner(Base *base, BWAPI::Player owner, const std::shared_ptr<UnitImpl> &depot);
    void checkBaseOwner(Base *base, const std::shared_ptr<UnitImpl> &lostUnit);
    Base *findNatural(int tileX, int tileY);
    Choke *findMainChoke(Base *main, Base *natural);
    Choke *findNaturalChoke(Base *main, Base *natural, Choke *mainChoke);
    void updateExpansionCandidates(BWAPI::Player player, PlayerBases &record);
    // The smallest ground distance from the base to one of the set; -1 when none is reachable.
    int distanceToNearestBase(Base *base, const std::set<Base *> &others);

    // Tile index; the caller checks the tile is on the map.
    inline int tileIndex(int x, int y) { return x + y * width; }
    inline bool onMap(int x, int y) { return x >= 0 && y >= 0 && x < width && y < height; }
    // A grid read that answers false off the map.
    inline bool tileSet(const std::vector<bool> &grid, int x, int y)
    {
        return onMap(x, y) && size_t(tileIndex(x, y)) < grid.size() && grid[size_t(tileIndex(x, y))];
    }
}
