/*
 * Keeps each requested building from request to completion, together with the queue of sites every
 * reserved worker has to visit. build enters a building in both pendingBuildings and
 * builderQueues; issueOrders then drives the front of each queue, while update drops finished or
 * failed entries, links placed ones to their unit and swaps stuck builders. Both containers share
 * the same Building objects: Building::releaseBuilder takes a building out of its queue and the
 * code here takes it off the list, so ending one needs both steps. Building placement hears of
 * each addition and, except for hopeless sites, of each removal.
 */
#include "economy/Builder.h"

#include "economy/Workers.h"
#include "map/Base.h"
#include "map/Map.h"
#include "map/PathFinding.h"
#include "placement/BuildingPlacement.h"
#include "shell/FrameCounter.h"
#include "units/MyWorkerImpl.h"
#include "units/PlayerGrids.h"
#include "units/Players.h"
#include "units/ResourceImpl.h"
#include "units/Units.h"

#include <BWAPI/Game.h>
#include <BWAPI/Unit.h>

#include <climits>

using namespace BWAPI;

namespace Builder
{
    std::vector<std::shared_ptr<Building>> pendingBuildings;
    std::map<std::shared_ptr<MyWorkerImpl>, Queue> builderQueues;

    namespace
    {
        // reviewPending gives up on an unplaced building after this many accepted build commands;
        // refused commands have the larger limit below.
        constexpr int hopelessBuildCommands = 48;
        constexpr int hopelessFailures = 240;
        constexpr int freshWorkerAdvantage = 144;

        BuildingPlacement::PendingBuilding placementView(const Building &building)
        {
            return {building.type, building.tile, building.framesUntilComplete(), building.unit != nullptr};
        }

        bool overlaps(const Building &a, UnitType type, int x, int y)
        {
            // Strict comparisons let footprints touch: a building at x 10 that is 4 tiles wide
            // covers 10 to 13, so one at x 14 does not overlap it.
            return x < a.tile.x + a.type.tileWidth() && y < a.tile.y + a.type.tileHeight() && a.tile.x < x + type.tileWidth() &&
                   a.tile.y < y + type.tileHeight();
        }

        void dropWithNotice(Building &building)
        {
            BuildingPlacement::onBuildingCancelled(placementView(building));
            building.releaseBuilder();
            building.releaseTiles();
        }

        // Without notice the footprint stays claimed by building placement.
        void dropSilently(Building &building)
        {
            building.releaseBuilder();
            building.releaseTiles();
        }

        // True when the building leaves the pending list.
        bool reviewPending(Building &building)
        {
            if (building.unit)
            {
                // A linked building stays listed only while its unit is under construction;
                // completion and destruction both end the entry.
                if (building.unit->exists() && !building.unit->completed) return false;
                dropWithNotice(building);
                return true;
            }
            if (!building.builder || !building.builder->gameUnit)
            {
                // The builder died before placing anything. Nothing here looks for another worker,
                // so the building has to be requested again.
                dropWithNotice(building);
                return true;
            }
            if (building.buildCommands >= hopelessBuildCommands)
            {
                // The game took the command time after time and still no unit was linked. For a
                // Nexus the base is marked as well, since the silent drop below tells nobody.
                if (building.type == UnitTypes::Protoss_Nexus)
                    if (Base *base = Map::baseNear(building.tile.x * 32, building.tile.y * 32)) base->depotBuildFailed = true;
                dropSilently(building);
                return true;
            }
            if (building.failedBuildCommands >= hopelessFailures)
            {
                dropSilently(building);
                return true;
            }
            return false;
        }

        // A stuck builder hands the building to the economy's best worker for the site; its
        // other buildings stay queued with it. Only once: when the second is stuck as well, the
        // way itself is shut (by eggs, say), and a new worker every few seconds would only keep
        // pulling Probes off the minerals.
        void replaceStuckBuilder(const std::shared_ptr<Building> &building)
        {
            if (building->builderReplaced || !building->isBuilderStuck()) return;
            const Position c = building->centre();
            const auto replacement = Workers::chooseWorker(!building->type.isResourceDepot(), c.x, c.y);
            if (!replacement || replacement == building->builder) return;
            // Release comes before the new assignment because releaseBuilder finds the old queue
            // through building->builder; the other way round the building would stay in the stuck
            // worker's queue.
            building->releaseBuilder();
            building->builder = replacement;
            // Clears the old worker's headway, or the replacement would count as stuck before
            // taking a step.
            building->headwayFrame = -1;
            building->builderReplaced = true;
            Workers::reserveWorker(replacement);
            // Appended at the end, so a replacement that already has a queue finishes that first.
            builderQueues[replacement].push_back(building);
        }

        void linkPlacedBuildings()
        {
            // Matches by type and top-left tile, since the build command returns no unit.
            // Completed units are skipped, so a building can only be linked while it is under
            // construction.
            for (const auto &unit : Units::myUnits)
            {
                if (!unit->type.isBuilding() || unit->completed) continue;
                const TilePosition t = unit->buildTile.isValid() ? unit->buildTile : TilePosition(unit->position.x / 32, unit->position.y / 32);
                for (const auto &building : pendingBuildings)
                {
                    if (building->unit || building->type != unit->type || building->tile != t) continue;
                    building->unit = unit;
                    building->startFrame = currentFrame;
                    // The Probe is free as soon as the building is placed, and the unit itself now
                    // occupies the tiles. This can erase the worker's queue but leaves
                    // pendingBuildings, which is being walked, untouched.
                    building->releaseBuilder();
                    building->releaseTiles();
                }
            }
        }

        // Frames for the worker to work through its queue and then walk to `to`; -1 when the last
        // leg has no path.
        int queueCost(const std::shared_ptr<MyWorkerImpl> &worker, const Queue &queue, Position to)
        {
            Position from = worker->position;
            int total = 0;
            for (const auto &building : queue)
            {
                const Position c = building->centre();
                total += PathFinding::expectedTravelTime(1, 0, from.x, from.y, c.x, c.y, worker->type, 1.4);
                from = c;
            }
            // Only this leg can reject the worker; the legs between queued sites are simply added
            // up, each starting where the one before ended.
            const int last = PathFinding::expectedTravelTimeWithMargin(1, from.x, from.y, to.x, to.y, worker->type);
            return last == -1 ? -1 : total + last;
        }
    }

    void reset()
    {
        pendingBuildings.clear();
        builderQueues.clear();
    }

    std::vector<BuildingPlacement::PendingBuilding> placementViews()
    {
        std::vector<BuildingPlacement::PendingBuilding> result;
        for (const auto &building : pendingBuildings) result.push_back(placementView(*building));
        return result;
    }

    void build(UnitType type, int tileX, int tileY, const std::shared_ptr<MyWorkerImpl> &worker, int desiredStartFrame)
    {
        // Queuing under no worker would leave a building nobody walks to.
        if (!worker) return;
        if (Units::myBuildingAt(tileX, tileY)) return;
        for (const auto &other : pendingBuildings)
        {
            // Placed buildings are left out here.
            const bool placed = other->unit && other->unit->exists();
            if (!placed && overlaps(*other, type, tileX, tileY)) return;
        }

        auto building = std::make_shared<Building>();
        building->type = type;
        building->tile = TilePosition(tileX, tileY);
        building->builder = worker;
        building->desiredStartFrame = desiredStartFrame;
        pendingBuildings.push_back(building);
        builderQueues[worker].push_back(building);
        Workers::reserveWorker(worker);
        // Comes last because the view's completion estimate reads the builder and the desired
        // start set above.
        BuildingPlacement::onBuildingQueued(placementView(*building));
    }

    void update()
    {
        // Review runs before linking, so a building linked in this pass is first judged by its
        // unit in the next one. Stuck builders come after linking, when a building just placed has
        // no builder left to replace.
        for (auto it = pendingBuildings.begin(); it != pendingBuildings.end();)
        {
            if (reviewPending(**it)) it = pendingBuildings.erase(it);
            else ++it;
        }
        if (!pendingBuildings.empty()) linkPlacedBuildings();
        for (const auto &building : pendingBuildings) replaceStuckBuilder(building);
        std::erase_if(builderQueues, [](const auto &entry) { return !entry.first->gameUnit; });
    }

    void issueOrders()
    {
        // A building's orders can release its builder and so erase its queue: walk a copy.
        std::vector<std::shared_ptr<Building>> heads;
        // front needs a non-empty queue, which holds because build and replaceStuckBuilder push
        // straight after creating one and releaseBuilder erases a queue it empties. Later
        // buildings in a queue get no orders until the first is released.
        for (const auto &[worker, queue] : builderQueues) heads.push_back(queue.front());
        for (const auto &building : heads) building->issueOrders();
    }

    std::shared_ptr<MyWorkerImpl> chooseBuilder(int tileX, int tileY, UnitType type, int *arrivalFrame)
    {
        const Position to(tileX * 32 + type.tileWidth() * 16, tileY * 32 + type.tileHeight() * 16);
        int freshFrames = INT_MAX;
        const auto fresh = Workers::chooseWorker(!type.isResourceDepot(), to.x, to.y, &freshFrames);

        std::shared_ptr<MyWorkerImpl> queued;
        int queuedCost = INT_MAX;
        for (const auto &[worker, queue] : builderQueues)
        {
            if (!worker->gameUnit) continue;
            const int cost = queueCost(worker, queue, to);
            if (cost != -1 && cost < queuedCost)
            {
                queued = worker;
                queuedCost = cost;
            }
        }

        // A fresh worker costs the economy another miner, so it must win by more than 144 frames:
        // against a queued cost of 300 it is taken at 155 but not at 156. With no usable queue the
        // cost stays INT_MAX and the subtraction cannot overflow.
        const bool takeFresh = fresh && freshFrames < queuedCost - freshWorkerAdvantage;
        const auto chosen = takeFresh ? fresh : queued;
        if (arrivalFrame) *arrivalFrame = chosen ? currentFrame + (takeFresh ? freshFrames : queuedCost) : -1;
        return chosen;
    }

    void cancel(int tileX, int tileY)
    {
        const auto it = std::find_if(pendingBuildings.begin(), pendingBuildings.end(),
                                     [&](const auto &b) { return b->tile == TilePosition(tileX, tileY); });
        if (it == pendingBuildings.end()) return;
        // A copy, because it keeps the building alive once queue and list let go of it, and
        // because std::erase below shifts the list's elements while still comparing against this
        // value.
        const std::shared_ptr<Building> building = *it;
        if (building->unit)
            if (const auto own = std::dynamic_pointer_cast<MyUnitImpl>(building->unit); own && !own->commandThisFrame)
                own->cancelConstruction();
        building->releaseTiles();
        BuildingPlacement::onBuildingCancelled(placementView(*building));
        building->releaseBuilder();
        std::erase(pendingBuildings, building);
    }

    void cancelBaseBuildings(const Base &base)
    {
        cancel(base.depotTile.x, base.depotTile.y);
        // The tiles are collected first since cancel erases from pendingBuildings, which would
        // invalidate the loop over it.
        std::vector<TilePosition> refineries;
        for (const auto &building : pendingBuildings)
        {
            if (building->type != UnitTypes::Protoss_Assimilator) continue;
            for (const auto &geyser : base.geysers)
                if (geyser->tile == building->tile) refineries.push_back(building->tile);
        }
        for (const TilePosition t : refineries) cancel(t.x, t.y);
    }

    std::vector<Building *> pendingBuildingsOfType(UnitType type)
    {
        // The raw pointers do not own the buildings: they last only until update or cancel drops
        // the entry.
        std::vector<Building *> result;
        for (const auto &building : pendingBuildings)
            if (building->type == type) result.push_back(building.get());
        return result;
    }

    int framesUntilCompleteAt(int tileX, int tileY, int defaultValue)
    {
        // One of our buildings on the tile takes precedence over a pending entry; the default is
        // returned only when neither is found.
        if (const auto own = Units::myBuildingAt(tileX, tileY))
            return own->completed ? 0 : own->estimatedCompletionFrame - currentFrame;
        for (const auto &building : pendingBuildings)
            if (building->tile == TilePosition(tileX, tileY)) return building->framesUntilComplete();
        return defaultValue;
    }

    bool isFootprintUnderStaticThreat(int tileX, int tileY, UnitType type)
    {
        const Player enemy = BroodwarPtr->enemy();
        if (!enemy) return false;
        PlayerGrids &grids = Players::get(enemy);
        const int w = type.tileWidth(), h = type.tileHeight();
        // Right and bottom corners lie one tile past the footprint: a 4 by 3 building at tile (10,
        // 20) is sampled at x 320 and 448, y 640 and 736.
        const int corners[4][2] = {{tileX, tileY}, {tileX + w, tileY}, {tileX + w, tileY + h}, {tileX, tileY + h}};
        for (const auto &corner : corners)
        {
            // A corner on the map's right or bottom edge lies outside the grid: no threat there.
            const int x = corner[0] * 32, y = corner[1] * 32;
            if (x >= BroodwarPtr->mapWidth() * 32 || y >= BroodwarPtr->mapHeight() * 32) continue;
            if (grids.staticGroundThreat(x, y) > 0) return true;
        }
        return false;
    }
}
