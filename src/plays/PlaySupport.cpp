#include "plays/PlaySupport.h"

#include "map/Base.h"
#include "map/Map.h"
#include "shell/FrameCounter.h"
#include "units/MyUnitImpl.h"
#include "units/PlayerGrids.h"
#include "units/Players.h"

#include <BWAPI/Game.h>
#include <BWAPI/Order.h>
#include <BWAPI/Unit.h>

namespace PlaySupport
{
    BWAPI::Position myMainCentre()
    {
        const Base *main = Map::getMyMain();
        return main ? main->centre : BWAPI::Positions::Invalid;
    }

    BWAPI::Player enemy() { return BWAPI::BroodwarPtr ? BWAPI::BroodwarPtr->enemy() : nullptr; }

    namespace
    {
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
        return enemyGroundThreat(p) - enemyGridAt(&PlayerGrids::staticGroundThreat, p);
    }

    BWAPI::TilePosition unitTile(const MyUnitImpl &unit) { return unit.getTilePosition(); }

    bool isLoaded(const MyUnitImpl &unit) { return unit.gameUnit && unit.gameUnit->isLoaded(); }

    bool isBoarding(const MyUnitImpl &unit) { return unit.gameUnit && unit.gameUnit->getOrder() == BWAPI::Orders::EnterTransport; }

    bool isUnderAttack(const MyUnitImpl &unit)
    {
        return !unit.upcomingAttacks.empty() || (unit.lastDamagedFrame >= 0 && unit.lastDamagedFrame >= currentFrame - 48);
    }
}
