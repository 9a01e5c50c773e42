#include "plays/PlaySupport.h"

#include "economy/Builder.h"
#include "map/Base.h"
#include "map/Map.h"
#include "map/PlayerBases.h"
#include "units/PlayerGrids.h"
#include "units/Players.h"

#include <BWAPI/Game.h>
#include <BWEM/Map.h>

namespace PlaySupport
{
    bool isInMyMainAreas(BWAPI::Position position)
    {
        Base *main = Map::getMyMain();
        if (!main || !position.isValid()) return false;
        const auto areas = Map::baseAreas.find(main);
        if (areas == Map::baseAreas.end()) return false;
        const BWEM::Area *area = BWEM::Map::Instance().GetArea(BWAPI::WalkPosition(position.x / 8, position.y / 8));
        return area && areas->second.count(area);
    }

    bool isMyMainOrNatural(const Base *base)
    {
        if (!base || !BWAPI::BroodwarPtr) return false;
        const PlayerBases &ours = Map::getPlayerBases(BWAPI::BroodwarPtr->self());
        return base == ours.main || base == ours.natural;
    }

    Building *pendingBuildingAt(BWAPI::TilePosition tile)
    {
        for (const auto &building : Builder::pendingBuildings)
            if (building->tile == tile) return building.get();
        return nullptr;
    }

    namespace
    {
        constexpr int nearCost = 1200;

        bool enemyGroundThreatAt(const NavGrid::GridNode &node)
        {
            const BWAPI::Player enemy = BWAPI::BroodwarPtr ? BWAPI::BroodwarPtr->enemy() : nullptr;
            if (!enemy || node.x >= Map::width || node.y >= Map::height) return false;
            // The walk tile in the middle of the node's tile.
            return Players::get(enemy).groundThreat(node.x * 32 + 16, node.y * 32 + 16) != 0;
        }
    }

    UnitRequirement::GridNodeFilter nearFilter()
    {
        return [](const NavGrid::GridNode &node) { return node.cost < nearCost; };
    }

    UnitRequirement::GridNodeFilter safeFilter()
    {
        return [](const NavGrid::GridNode &node) { return node.cost < nearCost || !enemyGroundThreatAt(node); };
    }

    BuildLocation fixedSite(BWAPI::TilePosition tile, int builderFrames, int framesUntilPowered)
    {
        return BuildLocation(BuildBlock::Slot{tile, false, true}, builderFrames, framesUntilPowered, 0, false);
    }
}
