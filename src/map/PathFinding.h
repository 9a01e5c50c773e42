#pragma once

#include <BWAPI/Position.h>
#include <BWAPI/UnitType.h>
#include <BWEM/ChokePoint.h>

#include <set>

class Choke;
class NavGrid;

// Ground distances, choke paths and the navigation grids toward bases and chokes.
// Position modes (bit flags): 1 use the positions as they are; 2 try nearby offsets for a position
// outside every area; 0 neither.
namespace PathFinding
{
    // Start of a game, before the map model exists: drops the navigation grids and sizes the
    // tile search grid to the map.
    void reset();
    // Start of a game, after the map model: builds the navigation grids toward every base and
    // our main choke and every analysed choke.
    void initialize();

    // The type's footprint at the tile became occupied or free: every navigation grid is told.
    void onTilesBlocked(BWAPI::UnitType type, int tileX, int tileY);
    void onTilesFreed(BWAPI::UnitType type, int tileX, int tileY);
    // Our mining-area tiles changed.
    void onMiningAreaChanged(const std::set<BWAPI::TilePosition> &tiles);
    // Tiles every navigation grid must treat as changed at its next update.
    void addPendingTiles(const std::set<BWAPI::TilePosition> &tiles);
    // The navigation grid (the second of the pair when `second`) toward the tile of the position, or null.
    NavGrid *getNavGrid(bool second, int x, int y);
    // The first analysed choke on the choke path between the positions for the type, or null.
    Choke *getNarrowChokeOnPath(int x1, int y1, int x2, int y2, BWAPI::UnitType type);

    // The position, or a nearby one inside an area (mode 2); (32000, 32000) when none.
    BWAPI::Position resolvePosition(int mode, int x, int y);
    // Pixels by ground; -1 unreachable.
    int getGroundDistance(int mode, int x1, int y1, int x2, int y2, BWAPI::UnitType type);
    // The chokepoints a ground path of the type crosses, from the first position's side.
    BWEM::CPPath getChokePath(int mode, int x1, int y1, int x2, int y2, BWAPI::UnitType type, int *length = nullptr);
    // Search over the chokepoints the type fits through.
    BWEM::CPPath findChokePath(int mode, BWAPI::UnitType type, int *length, int x1, int y1, int x2, int y2);
    // The type's size for fitting through chokes: max(left + right, up + down) + 1.
    int unitSize(BWAPI::UnitType type);
}
