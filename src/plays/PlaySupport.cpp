/*
 * Answers small questions for the plays from the state kept by the map, the builder, the enemy
 * grids and the units, and holds no state of its own. Missing data gives a neutral answer instead
 * of an error: false, null, zero or the invalid position. The enemy grid queries share one
 * bounds-checked reader, and both route filters share one cost limit.
 */
#include "plays/PlaySupport.h"

#include "economy/Builder.h"
#include "map/Base.h"
#include "map/Map.h"
#include "map/PlayerBases.h"
#include "shell/FrameCounter.h"
#include "units/MyUnitImpl.h"
#include "units/PlayerGrids.h"
#include "units/Players.h"

#include <BWAPI/Game.h>
#include <BWAPI/Order.h>
#include <BWAPI/Unit.h>
#include <BWEM/Map.h>

namespace PlaySupport
{
    bool isInMyMainAreas(BWAPI::Position position)
    {
        Base *main = Map::getMyMain();
        if (!main || !position.isValid()) return false;
        const auto areas = Map::baseAreas.find(main);
        if (areas == Map::baseAreas.end()) return false;
        // Areas are looked up by walk tile, 8 pixels a side, so pixel 100 falls in walk tile 12.
        // The result is null where a walk tile belongs to no area, hence the test below.
        const BWEM::Area *area = BWEM::Map::Instance().GetArea(BWAPI::WalkPosition(position.x / 8, position.y / 8));
        return area && areas->second.count(area);
    }

    bool isMyMainOrNatural(const Base *base)
    {
        // Null is refused first: while our natural is unknown, a null base would otherwise compare
        // equal to it.
        if (!base || !BWAPI::BroodwarPtr) return false;
        const PlayerBases &ours = Map::getPlayerBases(BWAPI::BroodwarPtr->self());
        return base == ours.main || base == ours.natural;
    }

    Building *pendingBuildingAt(BWAPI::TilePosition tile)
    {
        // The returned raw pointer does not keep the building alive, so use it at once instead of
        // storing it.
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
            // Without an enemy, or for a node outside the map, there is no threat, so the safe
            // filter lets such a node pass.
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
        // The cost is tested first, so a node at cost 1199 passes even under enemy fire, while one
        // at 1200 must be free of ground threat.
        return [](const NavGrid::GridNode &node) { return node.cost < nearCost || !enemyGroundThreatAt(node); };
    }

    BuildLocation fixedSite(BWAPI::TilePosition tile, int builderFrames, int framesUntilPowered)
    {
        return BuildLocation(BuildBlock::Slot{tile, false, true}, builderFrames, framesUntilPowered, 0, false);
    }

    BWAPI::Position myMainCentre()
    {
        const Base *main = Map::getMyMain();
        return main ? main->centre : BWAPI::Positions::Invalid;
    }

    BWAPI::Player enemy() { return BWAPI::BroodwarPtr ? BWAPI::BroodwarPtr->enemy() : nullptr; }

    namespace
    {
        // The pointer to member picks the grid, so the same checks guard each query. The grid is
        // stored per walk tile, which is why the pixel position is shifted by 3 before it is
        // compared with the grid's size.
        int enemyGridAt(RangeGrid PlayerGrids::*grid, BWAPI::Position p)
        {
            const BWAPI::Player player = enemy();
            if (!player || p.x < 0 || p.y < 0 || p.x >= Map::widthPixels || p.y >= Map::heightPixels) return 0;
            const RangeGrid &g = Players::get(player).*grid;
            if (g.data.empty() || (p.x >> 3) >= g.width || (p.y >> 3) >= g.height) return 0;
            return g(p.x, p.y);
        }
    }

    int enemyAirThreat(BWAPI::Position p) { return enemyGridAt(&PlayerGrids::airThreat, p); }
    int enemyDetection(BWAPI::Position p) { return enemyGridAt(&PlayerGrids::detection, p); }
    int enemyGroundThreat(BWAPI::Position p) { return enemyGridAt(&PlayerGrids::groundThreat, p); }
    int enemyMobileGroundThreat(BWAPI::Position p)
    {
        // With a total of 50 of which 20 is static, the mobile part is 30.
        return enemyGroundThreat(p) - enemyGridAt(&PlayerGrids::staticGroundThreat, p);
    }

    BWAPI::TilePosition unitTile(const MyUnitImpl &unit) { return unit.getTilePosition(); }

    bool isLoaded(const MyUnitImpl &unit) { return unit.gameUnit && unit.gameUnit->isLoaded(); }

    bool isBoarding(const MyUnitImpl &unit) { return unit.gameUnit && unit.gameUnit->getOrder() == BWAPI::Orders::EnterTransport; }

    bool isUnderAttack(const MyUnitImpl &unit)
    {
        // The test for a negative frame matters early on: at frame 10 the limit is -38, and a
        // value of -1 would count as recent damage.
        return !unit.upcomingAttacks.empty() || (unit.lastDamagedFrame >= 0 && unit.lastDamagedFrame >= currentFrame - 48);
    }
}
