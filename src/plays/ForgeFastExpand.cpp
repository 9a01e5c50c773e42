/*
 * Steps the play from the wall Pylon to the finished expansion, or gives it up when a rush makes
 * the natural untenable. Each update first gives the workers at the main their defence orders,
 * then moves the state on as far as the standing buildings and the enemy's behaviour allow; taking
 * over from another play only does the second part. No transition leads back to an earlier state,
 * so losing a building later does not reopen its step.
 */
#include "plays/ForgeFastExpand.h"

#include "combat/DefendWallSquad.h"
#include "combat/General.h"
#include "combat/WorkerDefense.h"
#include "economy/Builder.h"
#include "map/Base.h"
#include "map/Map.h"
#include "map/PlayerBases.h"
#include "placement/BuildingPlacement.h"
#include "plays/DefendMyMain.h"
#include "plays/EngineQueries.h"
#include "units/Units.h"

#include <BWAPI/Game.h>
#include <BWAPI/Player.h>

#include <BWEM/Map.h>

#include <set>

using namespace BWAPI;

namespace
{
    // Neither the building's type nor its completion is checked: a building still under
    // construction already ends the wait for that tile. An invalid tile counts as empty.
    bool myBuildingOn(TilePosition tile) { return tile.isValid() && Units::myBuildingAt(tile.x, tile.y) != nullptr; }

    Base *myNatural() { return Map::getPlayerBases(BroodwarPtr->self()).natural; }

    bool naturalIsMine()
    {
        const Base *natural = myNatural();
        return natural && natural->owner == BroodwarPtr->self() && natural->depot;
    }

    Race enemyRace()
    {
        const Player enemy = BroodwarPtr->enemy();
        return enemy ? enemy->getRace() : Races::Unknown;
    }

    bool enemyRushes() { return EngineQueries::isEnemyRushing() || EngineQueries::enemyStrategyIs("PvP", "ZealotAllIn"); }

    // Lifted Terran buildings are left out, since they occupy no tiles.
    bool isStandingBuilding(const UnitImpl &unit) { return unit.exists() && unit.type.isBuilding() && !unit.flying; }
}

ForgeFastExpand::ForgeFastExpand()
    : MainArmyPlay("ForgeFastExpand"), squad(std::make_shared<DefendWallSquad>()),
      workerDefense(std::make_unique<WorkerDefense>(Map::getMyMain()))
{
    // General holds the squad from here until disband unregisters it.
    General::addSquad(squad);
}

ForgeFastExpand::~ForgeFastExpand() = default;

std::shared_ptr<UnitSquad> ForgeFastExpand::getSquad() const { return squad; }

void ForgeFastExpand::update()
{
    if (Base *main = Map::getMyMain())
    {
        const auto &atMain = Units::enemyUnitsAtBase(main);
        const std::set<std::shared_ptr<UnitImpl>> enemies(atMain.begin(), atMain.end());
        workerDefense->issueOrders(workerDefense->selectWorkers(enemies), {});
    }
    runStateMachine();
}

void ForgeFastExpand::onTransitionedTo() { runStateMachine(); }

// Repeats until the state settles, so a play that starts with Pylon and Forge already standing
// goes from Start through WaitingForForge to WaitingForNexus in one call.
void ForgeFastExpand::runStateMachine()
{
    const WallLayout &wall = BuildingPlacement::getWall();
    for (int pass = 0; pass < 21; ++pass)
    {
        const State next = nextState(wall);
        if (next == state) break;
        state = next;
    }
}

// Besides choosing the state, this cancels buildings and can request the transition to
// DefendMyMain, so it must not be called merely to look ahead.
ForgeFastExpand::State ForgeFastExpand::nextState(const WallLayout &wall)
{
    switch (State(state))
    {
    case Start:
    case WaitingForPylon:
        return myBuildingOn(wall.pylon) ? WaitingForForge : WaitingForPylon;
    case WaitingForForge:
        return myBuildingOn(wall.forge) ? WaitingForNexus : WaitingForForge;
    case WaitingForNexus:
        // Ownership is tested before the rush: with the Nexus taken, the next pass handles the
        // rush under WaitingForGateway.
        if (naturalIsMine()) return WaitingForGateway;
        if (enemyRushes())
        {
            if (Base *natural = myNatural()) Builder::cancelBaseBuildings(*natural);
            return enemyRace() == Races::Zerg || hasEnemyProxyBuilding() ? Abandoned : WaitingForGatewayWithoutNatural;
        }
        return isNaturalBlocked() ? WaitingForGatewayWithoutNatural : WaitingForNexus;
    case WaitingForGateway:
        if (enemyRushes())
        {
            if (Base *natural = myNatural()) Builder::cancelBaseBuildings(*natural);
            if (enemyRace() != Races::Zerg) return WaitingForGatewayWithoutNatural;
            if (wall.gateway.isValid()) Builder::cancel(wall.gateway.x, wall.gateway.y);
            return Abandoned;
        }
        return myBuildingOn(wall.gateway) ? Complete : WaitingForGateway;
    case Complete:
        return Complete;
    case Abandoned:
        // The play stays in charge until a Gateway is completed; meanwhile its goals for Abandoned
        // keep defending the main.
        if (Units::countCompleted(UnitTypes::Protoss_Gateway) > 0) abandonTo();
        return Abandoned;
    case WaitingForGatewayWithoutNatural:
        return myBuildingOn(wall.gateway) ? WaitingForNatural : WaitingForGatewayWithoutNatural;
    case WaitingForNatural:
        return naturalIsMine() ? Complete : WaitingForNatural;
    }
    return State(state);
}

// Both the update and the goals can give the play up in one frame; only one DefendMyMain is made,
// so no second squad is left registered with nobody holding it.
void ForgeFastExpand::abandonTo()
{
    if (!status.transitionTo) status.transitionTo = std::make_shared<DefendMyMain>();
}

bool ForgeFastExpand::isNaturalBlocked() const
{
    const Base *natural = myNatural();
    if (!natural) return false;
    const TilePosition spot = natural->depotTile;
    for (const auto &unit : Units::enemyUnits)
    {
        if (!isStandingBuilding(*unit)) continue;
        const TilePosition at = unit->getTilePosition();
        const int w = unit->type.tileWidth(), h = unit->type.tileHeight();
        // Overlap test against the 4x3 tiles of the depot. With the depot at (10,10), a 3x2
        // building at (13,12) blocks it, while one at (14,12) only touches its edge.
        if (at.x < spot.x + 4 && spot.x < at.x + w && at.y < spot.y + 3 && spot.y < at.y + h) return true;
    }
    return false;
}

bool ForgeFastExpand::hasEnemyProxyBuilding() const
{
    if (!EngineQueries::enemyStrategyIs("PvP", "ProxyRush") && !EngineQueries::enemyStrategyIs("PvT", "ProxyRush"))
        return false;
    std::set<const BWEM::Area *> ours;
    if (const auto areas = Map::baseAreas.find(Map::getMyMain()); areas != Map::baseAreas.end()) ours = areas->second;
    if (const Base *natural = myNatural()) ours.insert(natural->area);
    for (const auto &unit : Units::enemyUnits)
    {
        if (!isStandingBuilding(*unit)) continue;
        // Pixel positions divided by 8 give walk tiles. A spot belonging to no area yields null
        // and is skipped.
        const BWEM::Area *area = BWEM::Map::Instance().GetArea(WalkPosition(unit->position.x / 8, unit->position.y / 8));
        if (area && ours.count(area)) return true;
    }
    return false;
}

void ForgeFastExpand::disband(const UnitCallback &releaseCallback, const UnitCallback &moveCallback)
{
    PlayItem::disband(releaseCallback, moveCallback);
    // The base method walks only the squad's units, so workers held for defence must be released
    // separately.
    workerDefense->releaseWorkers();
}
