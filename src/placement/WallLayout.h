#pragma once

#include <BWAPI/Position.h>

#include <climits>
#include <set>
#include <vector>

// The natural wall plan. A layout whose Forge, Gateway and Pylon tiles are all (1000, 1000) means
// "this map gets no wall".
struct WallLayout
{
    BWAPI::TilePosition forge = BWAPI::TilePositions::Invalid;
    BWAPI::TilePosition gateway = BWAPI::TilePositions::Invalid;
    BWAPI::TilePosition pylon = BWAPI::TilePositions::Invalid;
    std::vector<BWAPI::TilePosition> cannons;
    std::vector<BWAPI::TilePosition> naturalCannons;
    int gapSize = INT_MAX;   // units of 16 pixels
    BWAPI::Position gapCenter = BWAPI::Positions::Invalid;
    BWAPI::Position gapEnd1 = BWAPI::Positions::Invalid;
    BWAPI::Position gapEnd2 = BWAPI::Positions::Invalid;
    std::set<BWAPI::Position> plugPositions;
    std::set<BWAPI::TilePosition> insideTiles;
    std::set<BWAPI::TilePosition> outsideTiles;
    std::set<BWAPI::TilePosition> nearOutsideTiles;
};
