// Cannons the engines order against an early sneak attack, a Zergling rush or cloaked units, on
// the spots building placement planned for them, each Pylon timed to finish as its cannon may start.
#include "strategy/StrategyEngine.h"

#include "economy/Builder.h"
#include "map/Base.h"
#include "map/Map.h"
#include "map/MapSpecificOverride.h"
#include "map/PlayerBases.h"
#include "placement/BuildingPlacement.h"
#include "plays/PlaySupport.h"
#include "units/MyUnitImpl.h"
#include "units/UnitUtil.h"
#include "units/Units.h"

#include <BWAPI/Game.h>

#include <algorithm>
#include <set>

using namespace BWAPI;

namespace
{
    const char *const label = "SE-defcan";
    constexpr int defaultPylonFrames = 761;
    // Natural spots served whenever the main's are.
    constexpr int naturalCannons = 2;

    // Against cloaked attackers the cannons are urgent.
    int priorityKey()
    {
        const bool cloakedThreat = Units::enemyUnitCountOfType(UnitTypes::Protoss_Dark_Templar) > 0 ||
                                   Units::enemyUnitCountOfType(UnitTypes::Zerg_Lurker) > 0 ||
                                   Units::enemyUnitCountOfType(UnitTypes::Zerg_Lurker_Egg) > 0;
        return cloakedThreat ? 10 : 80;
    }

    // One request: its goal map and its earliest start frame.
    class CannonRequest
    {
    public:
        CannonRequest(PrioritizedProductionGoals &goals, int frame) : goals(goals), frame(frame), key(priorityKey()) {}

        // The first `count` cannon spots of the base, each with the base's Pylon; a spot already
        // built on still uses up one of the count.
        void baseCannons(Base *base, int count)
        {
            if (!base || !BroodwarPtr || base->owner != BroodwarPtr->self()) return;
            if (!base->depot || !base->depot->exists() || !base->depot->completed) return;
            const BaseStaticDefenseLocations &spots = BuildingPlacement::getBaseStaticDefenseLocations(base);
            if (spots.pylon == TilePositions::Invalid) return;
            for (const TilePosition &tile : spots.cannons)
            {
                if (count < 1) break;
                --count;
                if (!Units::myBuildingAt(tile.x, tile.y)) ensurePylonAndCannon(base, spots.pylon, tile);
            }
        }

        void ensurePylonAndCannon(Base *base, TilePosition pylonTile, TilePosition cannonTile)
        {
            if (!pylonTile.isValid() || !cannonTile.isValid()) return;
            const auto pylon = Units::myBuildingAt(pylonTile.x, pylonTile.y);
            if (!pylon) addGoal(base, UnitTypes::Protoss_Pylon, std::max(0, frame - UnitUtil::buildTime(UnitTypes::Protoss_Pylon)), pylonTile, pylonTile);
            int start = frame;
            if (pylon && !pylon->completed && pylon->estimatedCompletionFrame >= 0) start = std::max(frame, pylon->estimatedCompletionFrame);
            // Ordered even before its Pylon exists: the producer waits for the power.
            addGoal(base, UnitTypes::Protoss_Photon_Cannon, start, cannonTile, pylonTile);
        }

    private:
        void addGoal(Base *base, UnitType type, int startFrame, TilePosition tile, TilePosition pylonTile)
        {
            if (Units::myBuildingAt(tile.x, tile.y) || PlaySupport::pendingBuildingAt(tile)) return;
            // Cannons sharing a Pylon ask for it once: a second goal would plan (and pay for) it twice.
            if (!requested.insert(tile).second) return;
            const int builderFrames = BuildingPlacement::builderFrames(base->centre.x, base->centre.y, tile.x, tile.y, type);
            const int powered = type == UnitTypes::Protoss_Pylon ? 0 : Builder::framesUntilCompleteAt(pylonTile.x, pylonTile.y, defaultPylonFrames);
            goals[key].emplace_back(std::in_place_type<UnitProductionGoal>, label, type,
                                    PlaySupport::fixedSite(tile, builderFrames, powered), nullptr, startFrame);
        }

        PrioritizedProductionGoals &goals;
        std::set<TilePosition> requested;
        const int frame;
        const int key;
    };
}

void StrategyEngine::defensiveCannons(PrioritizedProductionGoals &goals, bool atMainChoke, int frame, int count)
{
    if (frame < 0 || !BroodwarPtr) return;
    CannonRequest request(goals, frame);
    const PlayerBases &ours = Map::getPlayerBases(BroodwarPtr->self());
    const TilePosition cannonTile = BuildingPlacement::mainChokeCannon;
    const TilePosition pylonTile =
        BuildingPlacement::mainChokeCannonBlock ? BuildingPlacement::mainChokeCannonBlock->powerPylon : TilePositions::Invalid;

    int n = count;
    if (pylonTile == TilePositions::Invalid)
    {
        // The choke has no spot: the main gets the cannon instead.
        if (atMainChoke) n = std::max(n, 1);
    }
    else if (atMainChoke && ours.main && !Units::myBuildingAt(pylonTile.x, pylonTile.y) &&
             !Builder::isFootprintUnderStaticThreat(cannonTile.x, cannonTile.y, UnitTypes::Protoss_Photon_Cannon))
        request.ensurePylonAndCannon(ours.main, pylonTile, cannonTile);

    if (n <= 0) return;
    request.baseCannons(ours.main, n);
    if (!(Map::mapSpecificOverride && Map::mapSpecificOverride->hasBackdoorNatural())) request.baseCannons(ours.natural, naturalCannons);
}

bool StrategyEngine::isForgeWallReady()
{
    const WallLayout &wall = BuildingPlacement::getWall();
    if (!wall.pylon.isValid() || !wall.forge.isValid() || !wall.gateway.isValid()) return false;
    const auto pylon = Units::myBuildingAt(wall.pylon.x, wall.pylon.y);
    if (!pylon || !pylon->completed) return false;
    return std::any_of(wall.cannons.begin(), wall.cannons.end(), [](TilePosition tile) {
        const auto cannon = Units::myBuildingAt(tile.x, tile.y);
        return cannon && cannon->completed;
    });
}
