#pragma once

#include "placement/WallLayout.h"

#include <BWAPI/Position.h>
#include <BWAPI/UnitType.h>

#include <set>
#include <vector>

class Base;
class Choke;

// Plans the natural wall: a fixed layout from the map override, or a search over Forge and Gateway
// placements at the natural's choke. One search at a time; its state lives here.
namespace WallFinder
{
    // The natural being walled and the two chokes of its start location.
    extern Base *natural;
    extern Choke *mainChoke;
    extern Choke *naturalChoke;
    // Footprints of the buildings currently tried or chosen.
    extern std::set<BWAPI::TilePosition> placedTiles;
    // Tiles no wall piece may use.
    extern std::set<BWAPI::TilePosition> reservedTiles;
    // Each natural mineral field's tile and the tile to its right.
    extern std::set<BWAPI::TilePosition> naturalMineralTiles;
    // Walk tiles covered by static neutral eggs, mineral fields and geysers.
    extern std::set<BWAPI::WalkPosition> obstacleWalkTiles;
    // The reference path the wall must lengthen but never cut: inside, then outside the natural's choke.
    extern BWAPI::TilePosition pathStart;
    extern BWAPI::TilePosition pathTarget;

    // Where the wall of a main goes: the base it walls (the main itself when one choke serves both)
    // and the two chokes of the main's start location; all null when the main has no start location.
    struct Site
    {
        Base *natural = nullptr;
        Choke *mainChoke = nullptr;
        Choke *naturalChoke = nullptr;
    };
    Site siteOf(Base *main);

    // The wall for the given main base; the default layout when none can be planned.
    WallLayout findWall(Base *main);
    // Fills the gap fields and the tile sets from the Forge, the Gateway and the two gap ends.
    // Needs `natural` and `obstacleWalkTiles` for the current map.
    void completeWall(WallLayout &layout);

    // The search steps findWall runs, in this order, after emptying the placed and reserved sets
    // and reserving the natural's Nexus footprint.
    void computePathEndpoints();
    void computeObstacleSets();
    void computeNaturalOptions();
    WallLayout findWallLayout();
}
