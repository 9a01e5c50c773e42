#pragma once

#include <BWAPI/Position.h>
#include <BWAPI/Unit.h>

#include <cstdint>
#include <vector>

namespace BWEM
{
    class Area;
}

// A base location found by the finder.
struct BaseCandidate
{
    BWAPI::TilePosition depotTile;   // top-left tile of the 4 x 3 depot
    BWAPI::Position centre;          // depot centre in pixels
    std::vector<BWAPI::Unit> minerals;
    std::vector<BWAPI::Unit> geysers;
};

// Finds the map's base locations by scoring every tile as the top-left tile of a resource depot,
// and turns them into the terrain analysis's bases. The game read is the one the terrain
// analysis (BWEM::Map::Instance) was initialised with.
//
// The tile grids are padded: map tile (c, r) is cell (r + 1) x stride + c + 1, stride = width + 2,
// and the one-cell frame is unwalkable, so walks along the grid stop at the map edge.
namespace BaseFinder
{
    // State of the last run, kept until the next.
    extern int width;    // map size in tiles
    extern int height;
    extern int stride;   // width + 2
    extern std::vector<bool> unwalkableTiles;   // a frame cell, or a tile with an unwalkable walk tile
    extern std::vector<bool> noDepotTiles;      // a depot here would stand closer than 3 tiles to a resource
    extern std::vector<int16_t> scores;         // summed score of a depot with this top-left tile

    // Distance table row g: value of a depot line g free tiles from a resource, by sideways offset.
    const int *distanceRow(int g);

    // Runs the whole search: scores, then the accepted locations in order.
    void findBaseLocations();
    const std::vector<BaseCandidate> &getCandidates();

    // Marks the depot tiles too close to a resource whose footprint is w x h tiles at tile (x, y).
    void blockResourceSurroundings(int x, int y, int w, int h);
    // Adds weight x table value to the depot tiles facing the resource; a negative weight withdraws
    // an earlier contribution exactly.
    void addResourceScore(int x, int y, int w, int h, int weight);
    // Scores one straight line of cells through start (a cells at full value, then falling off on
    // both sides) and returns how many cells it scored.
    int scoreRay(int start, const int *row, int a, int count, int step, int weight);

    // The terrain analysis's base creation: the search, then the bases of every area.
    void createBases();
    // The bases of one area, from the candidates whose depot lies in it.
    void createAreaBases(BWEM::Area &area);
}
