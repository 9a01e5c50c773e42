// Photon Cannons in our main against early Marines: on the spots building placement planned for
// the main's static defence, each behind the Pylon that powers it.
#include "strategy/PvT.h"

#include "economy/Builder.h"
#include "economy/Building.h"
#include "map/Base.h"
#include "map/Map.h"
#include "placement/BuildingPlacement.h"
#include "shell/FrameCounter.h"
#include "units/MyUnitImpl.h"
#include "units/Units.h"

#include <BWAPI/Game.h>

#include <algorithm>
#include <vector>

using namespace BWAPI;

namespace
{
    namespace UT = BWAPI::UnitTypes;

    bool isOnMap(TilePosition tile)
    {
        // Map width and height are in tiles, like the position, and the far edge is exclusive.
        return tile.x >= 0 && tile.y >= 0 && tile.x < BroodwarPtr->mapWidth() && tile.y < BroodwarPtr->mapHeight();
    }

    // Cannons that stand, or will within 200 frames, count as ready.
    bool isReadyCannon(const MyUnitImpl &cannon)
    {
        // At frame 4000, a cannon due at 4199 is ready and one due at 4200 is not.
        return cannon.completed || cannon.estimatedCompletionFrame < currentFrame + 200;
    }
}

void PvT::emplaceAntiRushBuilding(PrioritizedProductionGoals &goals, TilePosition tile, UnitType type)
{
    // A tile that already has a pending building gets no second goal.
    for (const auto &building : Builder::pendingBuildings)
        if (building->tile == tile) return;

    const Base *main = Map::getMyMain();
    // Builder travel time is measured from the main's centre; without a main, from the middle of
    // the 32-pixel tile itself.
    const Position from = main ? main->centre : Position(tile) + Position(16, 16);
    const BuildLocation location(BuildBlock::Slot{tile, false, true},
                                 BuildingPlacement::builderFrames(from.x, from.y, tile.x, tile.y, type), 0, 0, false);
    goals[10].emplace_back(std::in_place_type<UnitProductionGoal>, "SE-antirush", type, location, nullptr);
}

int PvT::mainBaseCannons(PrioritizedProductionGoals &goals, int wanted)
{
    Base *main = Map::getMyMain();
    if (!main) return 0;
    const BaseStaticDefenseLocations &spots = BuildingPlacement::getBaseStaticDefenseLocations(main);
    if (spots.pylon == TilePositions::Invalid || spots.cannons.empty()) return 0;

    std::vector<TilePosition> tiles = spots.cannons;
    // The list is a copy, so the planned spots stay unchanged. Inserting at index 1 relies on the
    // check above that there is at least one cannon spot.
    if (spots.secondPylon != TilePositions::Invalid) tiles.insert(tiles.begin() + 1, spots.secondPylon);

    int ready = 0;
    for (const TilePosition &tile : tiles)
    {
        if (!isOnMap(tile)) continue;
        const auto building = Units::myBuildingAt(tile.x, tile.y);
        if (building && building->type == UT::Protoss_Photon_Cannon)
        {
            // A cannon already placed uses up one of the wanted number, finished or not: with 2
            // wanted and one on the first spot, only one more is requested.
            --wanted;
            if (isReadyCannon(*building)) ++ready;
            continue;
        }
        // Continue rather than break, so that cannons on later spots are still counted as ready.
        if (wanted < 1) continue;
        const auto pylon = Units::myBuildingAt(spots.pylon.x, spots.pylon.y);
        if (!pylon)
        {
            emplaceAntiRushBuilding(goals, spots.pylon, UT::Protoss_Pylon);
            // Cannons need the Pylon's power, so nothing else is requested until it stands. While
            // it warps in, the loop goes on counting but adds no goals.
            break;
        }
        if (pylon->completed)
        {
            emplaceAntiRushBuilding(goals, tile, UT::Protoss_Photon_Cannon);
            --wanted;
        }
    }
    return ready;
}
