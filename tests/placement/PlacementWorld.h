#pragma once

#include "UnitsTestSupport.h"

#include "host/HostGame.h"
#include "map/Base.h"
#include "map/Map.h"
#include "placement/BuildingPlacement.h"

#include <BWAPI/Game.h>
#include <BWAPI/Position.h>

#include <memory>
#include <vector>

// A host game with us at the map's first start location, the model started and placement initialised.
class PlacementWorld
{
public:
    explicit PlacementWorld(host::MapData map)
    {
        std::vector<host::PlayerSetup> players = {{"Us", BWAPI::Races::Protoss, 0}, {"Them", BWAPI::Races::Terran, 1}};
        game = std::make_unique<host::HostGame>(std::move(map), players, 5);
        startWorldModel(*game);
        BuildingPlacement::initialize();
    }
    ~PlacementWorld() { stopWorldModel(); }
    PlacementWorld(const PlacementWorld &) = delete;
    PlacementWorld &operator=(const PlacementWorld &) = delete;

    BWAPI::Player self() { return game->view(0)->self(); }

    std::unique_ptr<host::HostGame> game;
};

// The base whose depot spot is at the tile; null when none.
inline Base *baseAt(BWAPI::TilePosition depot)
{
    for (Base *base : Map::bases)
        if (base->depotTile == depot) return base;
    return nullptr;
}
