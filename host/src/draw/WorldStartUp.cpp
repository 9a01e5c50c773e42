/*
 * Starts the global world model on one game view and tears it down again. The view is installed
 * and refreshed before the model's parts are initialised, with building placement last.
 */
#include "draw/WorldStartUp.h"

#include "map/Map.h"
#include "map/PathFinding.h"
#include "placement/BuildingPlacement.h"
#include "shell/FrameCounter.h"
#include "shell/Geo.h"
#include "units/Players.h"
#include "units/Units.h"

#include <BWAPI/Game.h>

namespace host::draw
{
    StartedWorld::StartedWorld(HostGame &game)
    {
        BWAPI::BroodwarPtr = game.view(0);
        game.refresh();
        currentFrame = 0;
        Geo::buildOffsetTable();
        Players::reset();
        PathFinding::reset();
        Units::initialize();
        Map::initialize();
        PathFinding::initialize();
        BuildingPlacement::initialize();
    }

    StartedWorld::~StartedWorld()
    {
        // BroodwarPtr stays set until the registry, players and navigation grids have been reset.
        Units::initialize();
        Players::reset();
        PathFinding::navGrids.clear();
        BWAPI::BroodwarPtr = nullptr;
        currentFrame = 0;
    }
}
