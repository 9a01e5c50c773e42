#pragma once

#include <BWAPI/Position.h>
#include <BWAPI/Unit.h>

#include <cstdint>
#include <set>
#include <vector>

namespace BWEM
{
    class ChokePoint;
}

// Square spiral over offsets round (0, 0): (1,0), (1,1), (0,1), (-1,1), (-1,0), (-1,-1), (0,-1), (1,-1), (2,-1), ...
struct SpiralIterator
{
    int dx = 0;
    int dy = 0;
    int n = 1;   // current leg bound
    int d = 0;   // direction: 0 +x, 1 +y, 2 -x, 3 -y

    void next();
};

// One chokepoint of the terrain analysis: its width, a walkable centre and, for narrow ones, the
// measured ends of the passage and which side of it every part of the map lies on.
class Choke
{
public:
    const BWEM::ChokePoint *chokePoint;
    int width;                    // pixels
    BWAPI::Position centre;       // walkable
    bool analysed = false;
    int length = 0;
    BWAPI::Position end1 = BWAPI::Positions::Invalid;
    BWAPI::Position end2 = BWAPI::Positions::Invalid;
    BWAPI::Position beyond1 = BWAPI::Positions::Invalid;
    BWAPI::Position beyond2 = BWAPI::Positions::Invalid;
    // Half-tile cells, index x + y x (2 x map width): -2 on the end1 side, 1 on the end2 side, 0 inside.
    std::vector<int8_t> sideGrid;
    std::set<BWAPI::TilePosition> chokeTiles;
    bool ramp = false;
    BWAPI::TilePosition highGroundTile = BWAPI::TilePositions::Invalid;
    bool blocked = false;         // set only by map overrides
    BWAPI::Unit sideAMineral = nullptr;
    BWAPI::Position sideAPosition = BWAPI::Positions::Invalid;
    BWAPI::Unit sideBMineral = nullptr;
    BWAPI::Position sideBPosition = BWAPI::Positions::Invalid;

    explicit Choke(const BWEM::ChokePoint *chokePoint);

    // Reads the game's walkability for the analyses of this map's chokes; the map model calls it
    // at the start of a game, before it creates the chokes.
    static void readWalkability();

    void analyse();
    void analyseRamp();

    // The side-grid value at a pixel position; 0 off the grid or before the analysis.
    int sideAt(BWAPI::Position p) const;

private:
    double theta = 0;   // direction along the passage, 0..pi

    std::set<BWAPI::WalkPosition> collectWallCells(BWAPI::WalkPosition start) const;
    bool isRampCentre(int x, int y) const;
};
