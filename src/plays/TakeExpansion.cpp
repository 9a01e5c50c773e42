/*
 * Takes a base location by clearing enemies from it, securing the spot if something hinders
 * building, and sending a worker to build the Nexus. The update measures the enemy's value at the
 * base anew and stops early while enemies remain, while our depot is under construction or once
 * the play is complete. It leaves its findings in the play's members and status, and the
 * production goals are built from them, so the update has to come first. The clearing squad grows
 * with the enemy's value and is dissolved when that value is zero.
 */
#include "plays/TakeExpansion.h"

#include "combat/AttackBaseSquad.h"
#include "combat/CombatSim.h"
#include "combat/General.h"
#include "economy/Builder.h"
#include "economy/Building.h"
#include "economy/Workers.h"
#include "map/Base.h"
#include "map/PathFinding.h"
#include "placement/BuildingPlacement.h"
#include "strategy/EnemyValue.h"
#include "units/MyWorkerImpl.h"
#include "units/PlayerGrids.h"
#include "units/Players.h"
#include "units/UnitImpl.h"
#include "units/Units.h"

#include <BWAPI/Game.h>
#include <BWAPI/Player.h>
#include <BWAPI/Unit.h>

using namespace BWAPI;

namespace
{
    bool hasPendingBuildingAt(TilePosition tile)
    {
        for (const auto &building : Builder::pendingBuildings)
            if (building->tile == tile) return true;
        return false;
    }

    // Pending buildings count as well, so a building already ordered is not requested again before
    // it stands.
    bool isFreeTile(TilePosition tile) { return !Units::myBuildingAt(tile.x, tile.y) && !hasPendingBuildingAt(tile); }

    // A fixed site with its power wait, as the play hands it to the producer.
    BuildLocation siteAt(TilePosition tile, int framesUntilPowered)
    {
        return BuildLocation(BuildBlock::Slot{tile, false, true}, 0, framesUntilPowered, 0, false);
    }

    // Burrowed units other than Lurkers add nothing to the enemy's value. They can still be found
    // as the unit that blocks the depot spot.
    bool countsAsThreat(const UnitImpl &unit)
    {
        return EnemyValue::threatensExpansion(unit) && (!unit.burrowed || unit.type == UnitTypes::Zerg_Lurker);
    }

    // Buildings are placed by their top-left build tile, other units by the tile under them.
    TilePosition tileOf(const UnitImpl &unit) { return unit.buildTile.isValid() ? unit.buildTile : unit.getTilePosition(); }

    // Every tile of the 4 x 3 depot footprint is seen by one of our detectors.
    bool depotSpotDetected(TilePosition depot)
    {
        const RangeGrid &detection = Players::get(BroodwarPtr->self()).detection;
        for (int x = depot.x; x < depot.x + 4; ++x)
            for (int y = depot.y; y < depot.y + 3; ++y)
                if (detection(x * 32 + 16, y * 32 + 16) == 0) return false;
        return true;
    }
}

TakeExpansion::TakeExpansion(Base *base, int enemyValue)
    : PlayItem("Take expansion @ " + tileLabel(base->depotTile)), base(base), enemyValue(enemyValue), depotTile(base->depotTile)
{
}

// Null while there is nothing to clear.
std::shared_ptr<UnitSquad> TakeExpansion::getSquad() const { return clearingSquad; }

void TakeExpansion::update()
{
    if (builder && !builder->gameUnit) builder = nullptr;

    // Once our depot stands there, even unfinished, the play only waits for its completion.
    if (const auto depot = Units::myBuildingAt(depotTile.x, depotTile.y))
    {
        if (depot->completed) status.complete = true;
        return;
    }
    // The owner is tested for null first, since an unowned base would otherwise match a missing
    // enemy.
    if (base->owner && base->owner == BroodwarPtr->enemy())
    {
        status.complete = true;
        return;
    }

    enemyValue = 0;
    bool invisibleEnemies = false;
    std::shared_ptr<UnitImpl> siteBlocker;
    for (const auto &unit : Units::enemyUnitsAtBase(base))
    {
        if (countsAsThreat(*unit))
        {
            enemyValue += CombatSim::unitValue(unit);
            if (unit->canBeInvisible()) invisibleEnemies = true;
        }
        if (unit->flying) continue;
        const TilePosition tile = tileOf(*unit);
        // Covers the depot's footprint plus one column to the left and one row above. For a depot
        // at (10, 20) these are columns 9 to 13 and rows 19 to 22. If several units match, the
        // last one is kept.
        if (tile.x >= depotTile.x - 1 && tile.x <= depotTile.x + 3 && tile.y >= depotTile.y - 1 && tile.y <= depotTile.y + 2)
            siteBlocker = unit;
    }
    // A blocker that is coming out of the ground explains the failed attempt, so the failure mark
    // is lifted.
    if (siteBlocker && base->depotBuildFailed && siteBlocker->gameUnit &&
        siteBlocker->gameUnit->getOrder() == Orders::Unburrowing)
        base->depotBuildFailed = false;

    if (enemyValue >= 1)
    {
        updateClearingSquad(invisibleEnemies);
        // The worker and the pending buildings are withdrawn while enemies are present. A builder
        // is chosen again once the base is clear.
        Builder::cancelBaseBuildings(*base);
        releaseBuilder();
        return;
    }

    // The builder gave up on the spot and nothing shows there: a burrowed Zerg is the likely cause.
    if (!siteBlocker && base->depotBuildFailed && BroodwarPtr->enemy()->getRace() == Races::Zerg)
        enemyValue = EnemyValue::fullValue(UnitTypes::Zerg_Zergling);
    updateClearingSquad(invisibleEnemies);

    if (!builder) builder = Builder::chooseBuilder(depotTile.x, depotTile.y, UnitTypes::Protoss_Nexus);
    if (!builder) return;

    // The site needs securing when a unit blocks it, when an earlier attempt failed, or when the
    // enemy is known to have a Dark Templar.
    secureSiteFirst = siteBlocker || base->depotBuildFailed || Units::enemyUnitCountOfType(UnitTypes::Protoss_Dark_Templar) >= 1;
    if (secureSiteFirst)
    {
        // Reserved so that the worker stays with this play while it waits for the site.
        Workers::reserveWorker(builder);
        if (siteBlocker)
        {
            // The worker attacks the blocker itself, but only if it can be seen and the worker has
            // no building queued that the attack would interrupt.
            if (!Builder::builderQueues.count(builder) && !siteBlocker->undetected) builder->attack(siteBlocker);
            return;
        }
        // Nothing is placed until the whole footprint is detected. After that the failure mark is
        // cleared and the Nexus may be tried again.
        if (!depotSpotDetected(depotTile)) return;
        base->depotBuildFailed = false;
    }

    // This runs on each update, so a Nexus that is already pending must not be ordered twice.
    if (hasPendingBuildingAt(depotTile)) return;
    Builder::build(UnitTypes::Protoss_Nexus, depotTile.x, depotTile.y, builder, 0);
}

void TakeExpansion::updateClearingSquad(bool invisibleEnemies)
{
    if (enemyValue == 0)
    {
        if (clearingSquad)
        {
            // The units are noted for release before the squad is dropped, as its list is the
            // source.
            for (const auto &unit : clearingSquad->getUnits()) status.removedUnits.push_back(unit);
            General::removeSquad(clearingSquad);
            clearingSquad = nullptr;
        }
        return;
    }
    if (!clearingSquad)
    {
        clearingSquad = std::make_shared<AttackBaseSquad>(base, "Take Expansion");
        General::addSquad(clearingSquad);
    }

    // Without an Observer the squad cannot fight what it cannot see: it lets its units go and waits.
    if (invisibleEnemies && clearingSquad->detectors.empty())
    {
        status.unitRequirements.emplace_back(1, UnitTypes::Protoss_Observer, clearingSquad->targetPosition, true);
        for (const auto &unit : clearingSquad->getUnits()) status.removedUnits.push_back(unit);
        return;
    }
    // When no enemy can turn invisible, detectors are not needed here and are given back.
    if (!invisibleEnemies)
        for (const auto &detector : clearingSquad->detectors) status.removedUnits.push_back(detector);

    int value = 0;
    for (const auto &unit : clearingSquad->getUnits()) value += CombatSim::unitValue(unit);
    const int dragoon = EnemyValue::fullValue(UnitTypes::Protoss_Dragoon);
    int needed = 0;
    // Finds the fewest Dragoons that bring the squad to twice the enemy's value. If the enemy is
    // worth 300, the squad 200 and a Dragoon 150, three are needed: 200 + 450 reaches 600. A
    // Dragoon value of zero would keep this loop from ending, hence the guard.
    if (dragoon > 0)
        while (value + needed * dragoon < 2 * enemyValue) ++needed;
    // The squad is filled up to at least two units even against a weak enemy.
    const int wanted = std::max(needed, 2 - int(clearingSquad->getUnits().size()));
    if (wanted > 0) status.unitRequirements.emplace_back(wanted, UnitTypes::Protoss_Dragoon, base->centre, false);
}

void TakeExpansion::releaseBuilder()
{
    if (!builder) return;
    Workers::releaseWorker(builder);
    builder = nullptr;
}

void TakeExpansion::addPrioritizedProductionGoals(PrioritizedProductionGoals &goals)
{
    if (secureSiteFirst)
    {
        // Securing the site means a Photon Cannon powered by a Pylon, at the positions planned for
        // this base.
        const BaseStaticDefenseLocations &defence = BuildingPlacement::getBaseStaticDefenseLocations(base);
        if (defence.pylon == TilePosition(1000, 1000) || !defence.pylon.isValid() || defence.cannons.empty())
        {
            status.complete = true;  // nothing can make the site safe: the expansion is given up
            return;
        }
        const TilePosition cannon = defence.cannons.front();
        if (isFreeTile(cannon))
        {
            // The Pylon goes in first because goals of equal priority keep their order, and the
            // Cannon depends on its power.
            if (isFreeTile(defence.pylon))
                goals[30].emplace_back(std::in_place_type<UnitProductionGoal>, label, UnitTypes::Protoss_Pylon,
                                       siteAt(defence.pylon, 0), builder);
            // The wait for the Pylon's completion is passed along with the Cannon's site.
            const int powered = Builder::framesUntilCompleteAt(defence.pylon.x, defence.pylon.y, 761);
            goals[30].emplace_back(std::in_place_type<UnitProductionGoal>, label, UnitTypes::Protoss_Photon_Cannon,
                                   siteAt(cannon, powered), builder);
        }
    }
    // An Observer the clearing squad waits for.
    for (const auto &requirement : status.unitRequirements)
        if (requirement.count > 0 && requirement.type == UnitTypes::Protoss_Observer)
            goals[80].emplace_back(std::in_place_type<UnitProductionGoal>, label, UnitTypes::Protoss_Observer, requirement.count, 1);
}

// The play is past cancelling once our building stands on the depot tile or the builder is less
// than 500 pixels away by ground. A distance of -1 means no route and does not count as close.
bool TakeExpansion::isCancellable() const
{
    if (builder)
    {
        const int d = PathFinding::getGroundDistance(builder->position.x, builder->position.y, base->centre.x, base->centre.y,
                                                     builder->type);
        if (d != -1 && d < 500) return false;
    }
    return !Units::myBuildingAt(depotTile.x, depotTile.y);
}

void TakeExpansion::disband(const UnitCallback &releaseCallback, const UnitCallback &moveCallback)
{
    // Once the Nexus stands finished, what is pending at the base (its refineries) is the economy's.
    const auto depot = Units::myBuildingAt(depotTile.x, depotTile.y);
    if (!depot || !depot->completed) Builder::cancelBaseBuildings(*base);
    // A builder still in one of the Builder's queues is left to it, and a dead one needs no
    // release. The queues are checked after the cancellation above, so they reflect its effect.
    if (builder && !Builder::builderQueues.count(builder) && builder->gameUnit) Workers::releaseWorker(builder);
    PlayItem::disband(releaseCallback, moveCallback);
}
