#pragma once

#include "map/NavGrid.h"
#include "map/NavGridBuild.h"

#include <BWAPI/Position.h>
#include <BWAPI/UnitType.h>
#include <BWEM/ChokePoint.h>

#include <functional>
#include <map>
#include <set>
#include <utility>
#include <vector>

class Choke;

// Ground distances, choke paths and the navigation grids toward bases and chokes.
// Position modes (bit flags): 1 use the positions as they are; 2 try nearby offsets for a position
// outside every area; 0 neither. Calls without a mode use 0.
namespace PathFinding
{
    // Two grids built alike and kept alike: the first serves own-unit movement and most look-ups,
    // the second only the callers that ask for it.
    // Keyed by target tile (x, then y).
    extern std::map<std::pair<int, int>, NavGridPair> navGrids;

    // Start of a game, before the map model exists: drops the navigation grids and sizes the
    // tile search grid to the map.
    void reset();
    // Start of a game, after the map model: builds the navigation grids toward every base and
    // our main choke and every analysed choke.
    void initialize();
    // Builds the pair toward the rectangle unless one is keyed by (x, y) already.
    void addNavGrids(int x, int y, int w, int h);
    // The same for every target in order, the grids built side by side.
    void addNavGrids(const std::vector<NavGridTarget> &targets);

    // The type's footprint at the tile became occupied or free: every navigation grid is told.
    void onTilesBlocked(BWAPI::UnitType type, int tileX, int tileY);
    void onTilesFreed(BWAPI::UnitType type, int tileX, int tileY);
    // Our mining-area tiles changed.
    void onMiningAreaChanged(const std::set<BWAPI::TilePosition> &tiles);
    // Tiles every navigation grid must treat as impassable from its next update.
    void addPendingTiles(const std::set<BWAPI::TilePosition> &tiles);
    // The navigation grid (the second of the pair when `second`) toward the tile of the position,
    // brought up to date; null when there is none.
    NavGrid *getNavGrid(bool second, int x, int y);
    NavGrid *getNavGrid(int x, int y);
    // The first analysed choke on the choke path between the positions for the type, or null.
    Choke *getNarrowChokeOnPath(int x1, int y1, int x2, int y2, BWAPI::UnitType type);

    // The position, or a nearby one inside an area (mode 2); (32000, 32000) when none.
    BWAPI::Position resolvePosition(int mode, int x, int y);
    // Pixels by ground; -1 unreachable.
    int getGroundDistance(int mode, int x1, int y1, int x2, int y2, BWAPI::UnitType type);
    int getGroundDistance(int x1, int y1, int x2, int y2, BWAPI::UnitType type);
    // The chokepoints a ground path of the type crosses, from the first position's side.
    BWEM::CPPath getChokePath(int mode, int x1, int y1, int x2, int y2, BWAPI::UnitType type, int *length = nullptr);
    BWEM::CPPath getChokePath(int x1, int y1, int x2, int y2, BWAPI::UnitType type, int *length = nullptr);
    // Search over the chokepoints the type fits through.
    BWEM::CPPath findChokePath(int mode, BWAPI::UnitType type, int *length, int x1, int y1, int x2, int y2);
    // The type's size for fitting through chokes: max(left + right, up + down) + 1.
    int unitSize(BWAPI::UnitType type);

    // Frames for the type to get there; `defaultFrames` when there is no ground path, 0 for a
    // type that cannot move.
    int expectedTravelTime(int mode, int defaultFrames, int x1, int y1, int x2, int y2, BWAPI::UnitType type,
                           double multiplier);
    int expectedTravelTimeWithMargin(int mode, int x1, int y1, int x2, int y2, BWAPI::UnitType type);

    // Where a unit at (x, y) heading for (targetX, targetY) should aim, `tiles` tiles ahead: along
    // the grid when one is given and leads far enough, else toward the next choke on the path.
    // With checkWalkable, a point whose straight way is not walkable gives (32000, 32000).
    BWAPI::Position getWaypoint(NavGrid *grid, int tiles, bool checkWalkable, int x, int y, int targetX, int targetY);

    // Whether every node of the target's grid route from the tile, until within cost 90 of the
    // target, satisfies the predicate; true when the target has no grid.
    bool pathSatisfies(const std::function<bool(const NavGrid::GridNode &)> &predicate, int tileX, int tileY,
                       int targetTileX, int targetTileY);

    // An entry of the tile search.
    struct TileSearchEntry
    {
        int x;
        int y;
        int g; // 10 per straight step, 14 per diagonal step
        int f; // g + the octile estimate to the goal
        long order;
    };
    // Best-first search over tiles from start toward goal; tiles whose estimate to the goal exceeds
    // the start's by more than 10 x extra are not entered. Stops at the goal, or at the first
    // popped entry `reached` accepts. The tiles after the start up to the stop, or empty.
    std::vector<BWAPI::TilePosition> findTilePath(const std::function<bool(const TileSearchEntry &)> &reached, int extra,
                                                  BWAPI::TilePosition start, BWAPI::TilePosition goal,
                                                  const std::function<bool(int x, int y)> &passable);
}
