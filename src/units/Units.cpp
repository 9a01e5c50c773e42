/*
 * Keeps the registry of own units, enemy units and resource fields in step with the game. Each
 * update ticks the order timers, reads own units, then enemy ones, then handles enemies out of
 * sight and neutral units, and finally assigns enemies to bases. A new unit gets a record that is
 * entered in the containers and announced through onUnitAdded. Removal runs through unitRemoved,
 * which undoes the unit's effects on other modules, before the record is forgotten. Several
 * containers hold the same shared records, so an entry must leave them together, and links between
 * records must be broken before the containers are emptied.
 */
#include "units/Units.h"

#include "economy/Workers.h"
#include "map/Map.h"
#include "map/PathFinding.h"
#include "map/TileZones.h"
#include "map/Walkability.h"
#include "placement/BuildingPlacement.h"
#include "shell/FrameCounter.h"
#include "strategy/Opponent.h"
#include "units/Bullets.h"
#include "strategy/OpponentEconomicModel.h"
#include "units/MyWorkerImpl.h"
#include "units/Players.h"
#include "units/ResourceImpl.h"
#include "units/SpecialisedUnits.h"
#include "units/UnitUtil.h"

#include <BWAPI/Bullet.h>
#include <BWAPI/Game.h>
#include <BWAPI/Player.h>
#include <BWAPI/Unit.h>

#include <BWEM/Map.h>

#include <algorithm>

using namespace BWAPI;

namespace Units
{
    std::vector<std::shared_ptr<MyUnitImpl>> myUnits;
    UnitSet enemyUnits;
    // Keyed by the game's unit id. When a unit changes sides its old record is removed from one id
    // map before a new one enters the other.
    std::unordered_map<int, std::shared_ptr<MyUnitImpl>> unitIdToMyUnit;
    std::unordered_map<int, std::shared_ptr<UnitImpl>> unitIdToEnemyUnit;
    std::map<UnitType, MyUnitSet> myCompletedUnitsByType;
    std::map<UnitType, MyUnitSet> myIncompleteUnitsByType;
    std::map<UnitType, UnitSet> enemyUnitsByType;
    std::map<UnitType, std::vector<EnemyUnitTiming>> enemyUnitTimings;
    // Keyed by top-left tile. The ordered map matters: minedOutCandidates walks it to get a list
    // that is already sorted for binary search.
    std::map<TilePosition, std::shared_ptr<ResourceImpl>> resourcesByTile;
    // This map and the next hold one relation in both directions, so a removal has to update both.
    std::unordered_map<std::shared_ptr<UnitImpl>, Base *> enemyUnitsToBase;
    std::unordered_map<Base *, UnitSet> basesAndEnemyUnits;
    std::set<UpgradeType> upgradesInProgress;
    std::set<TechType> researchInProgress;

    namespace
    {
        // The type and completion an own unit is filed under, so it can be re-filed when either
        // changes (a morph, an Archon merge) and removed from where it really is.
        struct Filing
        {
            UnitType type;
            bool completed;
        };
        // The keys are raw pointers that keep nothing alive, so a filing must be erased before its
        // record is freed; otherwise a later record at the same address could find it.
        std::unordered_map<const MyUnitImpl *, Filing> filings;

        bool isNeverRegistered(UnitType type)
        {
            return type == UnitTypes::Protoss_Interceptor || type == UnitTypes::Protoss_Scarab ||
                   type == UnitTypes::Spell_Dark_Swarm || type == UnitTypes::Spell_Disruption_Web ||
                   type == UnitTypes::Spell_Scanner_Sweep;
        }

        bool isRefineryType(UnitType type)
        {
            return type == UnitTypes::Terran_Refinery || type == UnitTypes::Zerg_Extractor ||
                   type == UnitTypes::Protoss_Assimilator;
        }

        bool isResourceType(UnitType type) { return isMineralFieldType(type) || type == UnitTypes::Resource_Vespene_Geyser; }

        void file(const std::shared_ptr<MyUnitImpl> &unit)
        {
            (unit->completed ? myCompletedUnitsByType : myIncompleteUnitsByType)[unit->type].insert(unit);
            filings[unit.get()] = Filing{unit->type, unit->completed};
        }

        // Looks in the set named by the stored filing, since the unit's current type or completion
        // may already differ. A unit that was not filed is left alone.
        void unfile(const std::shared_ptr<MyUnitImpl> &unit)
        {
            const auto it = filings.find(unit.get());
            if (it == filings.end()) return;
            auto &byType = it->second.completed ? myCompletedUnitsByType : myIncompleteUnitsByType;
            if (auto set = byType.find(it->second.type); set != byType.end()) set->second.erase(unit);
            filings.erase(it);
        }

        void refileIfChanged(const std::shared_ptr<MyUnitImpl> &unit)
        {
            const auto it = filings.find(unit.get());
            if (it != filings.end() && it->second.type == unit->type && it->second.completed == unit->completed) return;
            unfile(unit);
            file(unit);
        }

        // Taken by value so that the record survives while the containers let go of it, even if
        // the caller passed an element of one of them. The id entry is erased only if it still
        // points to this record, which protects a newer one under the same id.
        void forgetMine(const std::shared_ptr<MyUnitImpl> unit)
        {
            unfile(unit);
            myUnits.erase(std::remove(myUnits.begin(), myUnits.end(), unit), myUnits.end());
            if (auto it = unitIdToMyUnit.find(unit->id); it != unitIdToMyUnit.end() && it->second == unit)
                unitIdToMyUnit.erase(it);
        }

        void forgetEnemy(const std::shared_ptr<UnitImpl> unit)
        {
            enemyUnits.erase(unit);
            if (auto it = unitIdToEnemyUnit.find(unit->id); it != unitIdToEnemyUnit.end() && it->second == unit)
                unitIdToEnemyUnit.erase(it);
            // Can go by the current type because updateEnemyUnits replaces a record when the type
            // changes instead of updating it in place.
            if (auto it = enemyUnitsByType.find(unit->type); it != enemyUnitsByType.end()) it->second.erase(unit);
        }

        // Workers are picked first, then makeSpecialisedUnit may supply a special record; a null
        // from it means the plain one is used.
        std::shared_ptr<MyUnitImpl> createMine(Unit unit)
        {
            if (unit->getType().isWorker()) return std::make_shared<MyWorkerImpl>(unit);
            if (std::shared_ptr<MyUnitImpl> specialised = makeSpecialisedUnit(unit)) return specialised;
            return std::make_shared<MyUnitImpl>(unit);
        }

        // A building appeared or vanished: its footprint leaves or rejoins the building blocks. Our
        // resource depots' changes building placement must always see.
        void touchPlacement(const std::shared_ptr<UnitImpl> &unit, bool appeared)
        {
            const TilePosition tile = unit->getTilePosition();
            const int w = unit->type.tileWidth();
            const int h = unit->type.tileHeight();
            // The loop does not stop at the first hit, so a footprint that spans several blocks is
            // handled in each of them.
            for (const auto &block : BuildingPlacement::blocks)
                if (appeared ? block->claim(tile.x, tile.y, w, h) : block->releaseArea(tile.x, tile.y, w, h))
                    BuildingPlacement::dirty = true;
            if (unit->type.isResourceDepot() && unit->owner == BroodwarPtr->self()) BuildingPlacement::dirty = true;
        }

        // Counts down through a cycle of 9 values: 1, 0, 8, 7. A reset makes the value unknown,
        // and -1 then stays -1, as neither later branch matches it.
        void tickOrderTimer(UnitImpl &unit, bool resetFrame)
        {
            int &timer = unit.orderTimerEstimate;
            if (resetFrame) timer = -1;
            else if (timer > 0) --timer;
            else if (timer == 0) timer = 8;
        }

        void updateMyUnits()
        {
            for (Unit u : BroodwarPtr->self()->getUnits())
            {
                if (!u->exists()) continue;
                // Comes before the filter so that units which never get a record are still
                // observed.
                observeEnemyTechs(u);
                if (isNeverRegistered(u->getType())) continue;

                // The id was last known as an enemy's, so the unit has changed sides. The enemy
                // record must go first, or the id would stand in both maps.
                if (auto it = unitIdToEnemyUnit.find(u->getID()); it != unitIdToEnemyUnit.end())
                    onEnemyUnitDestroyed(it->second);

                std::shared_ptr<MyUnitImpl> unit;
                // A record whose gameUnit is null has already been through unitRemoved; it is not
                // revived but forgotten and built anew below.
                if (auto it = unitIdToMyUnit.find(u->getID()); it != unitIdToMyUnit.end() && it->second && it->second->gameUnit)
                {
                    unit = it->second;
                    unit->update(u);
                    // Follows the update, so that the comparison sees this frame's type and
                    // completion.
                    refileIfChanged(unit);
                }
                else
                {
                    if (it != unitIdToMyUnit.end() && it->second) forgetMine(it->second);
                    unit = createMine(u);
                    unit->initialize();
                    myUnits.push_back(unit);
                    unitIdToMyUnit[unit->id] = unit;
                    onUnitAdded(unit);
                    // Filed last, with the type and completion the record has once it is set up.
                    // The filing made here is what later frames compare against.
                    file(unit);
                }

                if (isRefineryType(unit->type)) setRefinery(u, unit);
                const Order order = u->getOrder();
                // The set was emptied at the start of update, so an upgrade that ends or is
                // cancelled drops out by not being added again.
                if (order == Orders::Upgrade) upgradesInProgress.insert(u->getUpgrade());
                if (order == Orders::ResearchTech) researchInProgress.insert(u->getTech());
                // The game links both ways between producer and product; only a unit still being
                // made gets a producer.
                if (Unit built = u->getBuildUnit())
                    if (auto it = unitIdToMyUnit.find(built->getID()); it != unitIdToMyUnit.end() && !built->isCompleted())
                        it->second->producer = u;
            }
        }

        // Sets availableFrom for the units present on frame 0. Depots get 0, while workers get a
        // value from the map's list of starting positions when it fits, and 1 otherwise.
        void applyFirstFrameRules()
        {
            std::vector<std::shared_ptr<MyWorkerImpl>> workers;
            for (const auto &unit : myUnits)
            {
                if (unit->type.isResourceDepot()) unit->availableFrom = 0;
                if (auto worker = std::dynamic_pointer_cast<MyWorkerImpl>(unit))
                {
                    worker->completedPosition = worker->position;
                    workers.push_back(worker);
                }
            }

            int matched = 0;
            if (Map::mapSpecificOverride)
            {
                const TilePosition start = BroodwarPtr->self()->getStartLocation();
                const auto positions = Map::mapSpecificOverride->getInitialWorkerPositions(start.x, start.y);
                for (const auto &worker : workers)
                    for (size_t k = 0; k < positions.size(); ++k)
                        if (worker->position == positions[k])
                        {
                            // The place in the list sets the frame: a worker standing at
                            // positions[2] gets 3.
                            worker->availableFrom = int(k) + 1;
                            ++matched;
                            break;
                        }
            }
            // All or nothing: with 3 matches, even the matched workers are put back to 1. Without
            // a map override matched stays 0, which leads here too.
            if (matched != 4)
                for (const auto &worker : workers) worker->availableFrom = 1;
        }

        void updateEnemyUnits()
        {
            const Player enemy = BroodwarPtr->enemy();
            if (!enemy) return;
            for (Unit u : enemy->getUnits())
            {
                observeEnemyTechs(u);
                // Enemies that are not visible are left to updateEnemyUnitsOutOfSight, though
                // their techs have already been observed above.
                if (isNeverRegistered(u->getType()) || !u->isVisible()) continue;

                // The reverse change of sides: our record is removed before an enemy one is made
                // for the same id.
                if (auto it = unitIdToMyUnit.find(u->getID()); it != unitIdToMyUnit.end()) onMyUnitDestroyed(it->second);

                bool isNew = true;
                if (auto it = unitIdToEnemyUnit.find(u->getID()); it != unitIdToEnemyUnit.end())
                {
                    const std::shared_ptr<UnitImpl> existing = it->second;
                    if (existing->type == u->getType())
                    {
                        existing->update(u);
                        if (isRefineryType(u->getType())) setRefinery(u, existing);
                        continue;
                    }
                    // A changed type gets a fresh record, so that the sets by type, the terrain
                    // and the placement blocks all let go of the old type and footprint. Clearing
                    // isNew tells recordEnemyTiming that the unit itself was already known.
                    onEnemyUnitDestroyed(existing);
                    isNew = false;
                }

                auto unit = std::make_shared<UnitImpl>(u);
                unit->initialize();
                enemyUnits.insert(unit);
                unitIdToEnemyUnit[unit->id] = unit;
                onUnitAdded(unit);
                if (isRefineryType(u->getType())) setRefinery(u, unit);
                enemyUnitsByType[unit->type].insert(unit);
                recordEnemyTiming(unit, isNew);
            }
        }

        void updateEnemyUnitsOutOfSight()
        {
            // Collected first and removed after the loop, because onEnemyUnitDestroyed erases from
            // enemyUnits, the set being walked.
            std::vector<std::shared_ptr<UnitImpl>> gone;
            for (const auto &unit : enemyUnits)
            {
                // Must run after updateEnemyUnits, so that units seen this frame are skipped and
                // the rest are treated as out of sight.
                if (unit->lastSeenFrame == currentFrame) continue;
                unit->updateNotVisible();
                // A building that cannot lift off and is not where it stood has been destroyed.
                if (!unit->presentAtPosition && unit->type.isBuilding() && !unit->type.isFlyingBuilding())
                    gone.push_back(unit);
            }
            for (const auto &unit : gone) onEnemyUnitDestroyed(unit);
        }

        // Fields whose two tiles were in sight this frame and the last one, in tile order. A
        // sorted list rather than a tree: it is made and emptied again every frame.
        std::vector<TilePosition> minedOutCandidates()
        {
            std::vector<TilePosition> candidates;
            for (const auto &[tile, resource] : resourcesByTile)
            {
                if (!resource->isMinerals) continue;
                const bool bothVisible = BroodwarPtr->isVisible(tile) && BroodwarPtr->isVisible(tile.x + 1, tile.y);
                // Here resource->visible still holds the last frame's answer; the next line
                // overwrites it. Swapping the two would make a field a candidate on the first
                // frame it comes into view. For the same reason the function should run once a
                // frame.
                if (bothVisible && resource->visible) candidates.push_back(tile);
                resource->visible = bothVisible;
            }
            return candidates;
        }

        void dropCandidate(std::vector<TilePosition> &candidates, TilePosition tile)
        {
            // The binary search relies on the list being sorted, and erasing one element keeps it
            // so.
            const auto it = std::lower_bound(candidates.begin(), candidates.end(), tile);
            if (it != candidates.end() && *it == tile) candidates.erase(it);
        }

        // Strikes each field still seen from the candidates, so that what is left at the end is
        // tiles in full view with no field on them. Enemy records whose id now belongs to a
        // neutral unit are dropped along the way.
        void updateNeutralUnits(std::vector<TilePosition> &candidates)
        {
            std::vector<std::shared_ptr<UnitImpl>> lostRefineries;
            const Player neutral = BroodwarPtr->neutral();
            for (Unit u : neutral ? neutral->getUnits() : Unitset{})
            {
                if (!u->isVisible()) continue;
                if (isResourceType(u->getType()))
                {
                    // A neutral resource in sight has no refinery on it, so the link is cleared
                    // and the amount read afresh. For a mineral field this just refreshes the
                    // amount.
                    setRefinery(u, nullptr);
                    dropCandidate(candidates, resourceTopLeft(u));
                }
                const auto it = unitIdToEnemyUnit.find(u->getID());
                if (it == unitIdToEnemyUnit.end()) continue;
                const std::shared_ptr<UnitImpl> unit = it->second;
                if (isRefineryType(unit->type))
                {
                    // A refinery takes the full removal path after the loop, unlike the quiet drop
                    // below, so the other modules hear of it.
                    lostRefineries.push_back(unit);
                    continue;
                }
                // Left behind by a player who left: dropped without telling anyone.
                if (unit->inGrids()) unit->leaveGrids();
                // A null gameUnit also marks the record as stale, which lets
                // validateEnemyContainers clear it later from the base containers that forgetEnemy
                // does not touch.
                unit->gameUnit = nullptr;
                forgetEnemy(unit);
            }
            for (const auto &unit : lostRefineries) onEnemyUnitDestroyed(unit);
            for (const TilePosition &tile : candidates) removeResource(tile);
        }

        // Drops enemy entries that outlived their unit or their owner.
        void validateEnemyContainers()
        {
            const Player enemy = BroodwarPtr->enemy();
            auto stale = [enemy](const std::shared_ptr<UnitImpl> &unit) {
                if (!unit->gameUnit || unit->owner != enemy) return true;
                // The present player is consulted only for a visible unit; one out of sight keeps
                // its entry on the strength of the recorded owner.
                return unit->gameUnit->isVisible() && unit->gameUnit->getPlayer() != enemy;
            };
            // Each container is filtered by the same test on the record itself, so they end up
            // agreeing whatever the order.
            std::erase_if(enemyUnits, stale);
            std::erase_if(unitIdToEnemyUnit, [&](const auto &entry) { return stale(entry.second); });
            for (auto &[type, units] : enemyUnitsByType) std::erase_if(units, stale);
            std::erase_if(enemyUnitsToBase, [&](const auto &entry) { return stale(entry.first); });
            for (auto &[base, units] : basesAndEnemyUnits) std::erase_if(units, stale);
        }

        // Records point at each other (targets, attacks in flight, neighbouring fields): the links
        // are broken before the containers let go, or the records would keep each other alive.
        void dropLinks(UnitImpl &unit)
        {
            unit.currentTarget.reset();
            unit.upcomingAttacks.clear();
        }

        void breakLinks()
        {
            for (const auto &unit : myUnits) dropLinks(*unit);
            for (const auto &unit : enemyUnits) dropLinks(*unit);
            for (auto &[tile, resource] : resourcesByTile) resource->neighbours.clear();
        }

        // Also at the end of the process, before the containers above are destroyed.
        struct LinkBreaker
        {
            // Static objects in one source file are destroyed in reverse order of definition, so
            // linkBreaker must stay below the containers it walks.
            ~LinkBreaker() { breakLinks(); }
        } linkBreaker;
    }

    void initialize()
    {
        // Has to come before the clearing, since afterwards the records could no longer be reached
        // through the containers.
        breakLinks();
        myUnits.clear();
        enemyUnits.clear();
        unitIdToMyUnit.clear();
        unitIdToEnemyUnit.clear();
        myCompletedUnitsByType.clear();
        myIncompleteUnitsByType.clear();
        enemyUnitsByType.clear();
        enemyUnitTimings.clear();
        resourcesByTile.clear();
        enemyUnitsToBase.clear();
        basesAndEnemyUnits.clear();
        upgradesInProgress.clear();
        researchInProgress.clear();
        filings.clear();

        // Without a game the registry is simply left empty.
        if (!BroodwarPtr) return;

        const Player enemy = BroodwarPtr->enemy();
        if (Opponent::enemyRaceUnknown || !enemy)
        {
            // Seeds a timing for the depot of each possible race, so hasSeenEnemyType answers true
            // for it before anything is scouted. With a known race, just that race's depot is
            // seeded.
            for (UnitType depot : {UnitTypes::Protoss_Nexus, UnitTypes::Terran_Command_Center, UnitTypes::Zerg_Hatchery})
                enemyUnitTimings[depot].push_back({0, 2147483647});
        }
        else
            enemyUnitTimings[enemy->getRace().getResourceDepot()].push_back({0, 2147483647});

        for (Unit u : BroodwarPtr->getNeutralUnits())
        {
            if (!isResourceType(u->getType())) continue;
            // If two resources share a top-left tile, try_emplace keeps the first.
            resourcesByTile.try_emplace(resourceTopLeft(u), std::make_shared<ResourceImpl>(u));
        }
    }

    void update()
    {
        upgradesInProgress.clear();
        researchInProgress.clear();

        const bool resetFrame = UnitUtil::isOrderTimerResetFrame();
        // Ticked before the units are read, so a record created later in this update does not lose
        // a frame at once.
        for (const auto &unit : myUnits) tickOrderTimer(*unit, resetFrame);
        for (const auto &unit : enemyUnits) tickOrderTimer(*unit, resetFrame);

        updateMyUnits();
        // Needs updateMyUnits to have run, as the starting workers get their records there.
        if (currentFrame == 0) applyFirstFrameRules();
        updateEnemyUnits();
        updateEnemyUnitsOutOfSight();
        // Taken before the neutral units are walked, because that walk strikes out the fields that
        // are still there.
        std::vector<TilePosition> candidates = minedOutCandidates();
        updateNeutralUnits(candidates);
        assignEnemyUnitsToBases();
        if (currentFrame % 48 == 0) validateEnemyContainers();
    }

    // Runs for own and enemy units alike, once per new record. Terrain changes skip frame 0 and
    // refineries, whose geyser blocks the ground already, but the placement blocks are told of
    // every building.
    void onUnitAdded(const std::shared_ptr<UnitImpl> &unit)
    {
        Map::inferBaseOwner(unit);

        const UnitType type = unit->type;
        // Buildings present at the start are already in the terrain grids.
        if (currentFrame >= 1 && type.isBuilding() && !unit->flying && !isRefineryType(type))
        {
            const TilePosition tile = unit->getTilePosition();
            // Path finding hears of the building only when setWalkable returns true.
            if (Walkability::setWalkable(false, tile.x, tile.y, type.tileWidth(), type.tileHeight()))
                PathFinding::onTilesBlocked(type, tile.x, tile.y);
        }
        if (type.isBuilding()) touchPlacement(unit, true);

        if (type == UnitTypes::Terran_Nuclear_Missile)
        {
            TileZones::TileSet tiles = TileZones::tilesInRadius(320, unit->position.x, unit->position.y);
            // The danger is added while tiles still holds the set; the next line moves it into the
            // zone.
            TileZones::addDanger(tiles);
            TileZones::zones.push_back(TileZones::TileZone{std::move(tiles), 1, -1, nullptr, unit});
        }
    }

    // Undoes what the unit did to the grids, map, worker assignments, placement and links, but
    // leaves the registry containers to the callers. The owner, type and position must therefore
    // still be intact here.
    void unitRemoved(const std::shared_ptr<UnitImpl> &unit)
    {
        if (unit->inGrids()) unit->leaveGrids();
        Map::onBuildingLost(unit);
        if (unit->owner == BroodwarPtr->self() && unit->type.isWorker())
            if (auto worker = std::dynamic_pointer_cast<MyWorkerImpl>(unit))
            {
                Workers::workerJob.erase(worker);
                Workers::unassignWorker(worker, Workers::workerMineralPatch, Workers::mineralPatchWorkers);
                Workers::unassignWorker(worker, Workers::workerRefinery, Workers::refineryWorkers);
            }
        if (unit->type.isBuilding()) touchPlacement(unit, false);
        dropLinks(*unit);
        // Anyone still holding the record can tell from the null pointer that the unit is gone.
        unit->gameUnit = nullptr;
    }

    void onMyUnitDestroyed(const std::shared_ptr<MyUnitImpl> &entry)
    {
        // The argument may be an element of the containers emptied below.
        const std::shared_ptr<MyUnitImpl> unit = entry;
        unitRemoved(unit);
        forgetMine(unit);
    }

    void onEnemyUnitDestroyed(const std::shared_ptr<UnitImpl> &entry)
    {
        // Copied for the same reason as in onMyUnitDestroyed: callers pass the map element that
        // forgetEnemy is about to erase.
        const std::shared_ptr<UnitImpl> unit = entry;
        unitRemoved(unit);
        forgetEnemy(unit);
        if (auto it = enemyUnitsToBase.find(unit); it != enemyUnitsToBase.end())
        {
            // The base is read from the entry, so the set must be updated before the next line
            // erases that entry.
            if (auto set = basesAndEnemyUnits.find(it->second); set != basesAndEnemyUnits.end()) set->second.erase(unit);
            enemyUnitsToBase.erase(it);
        }
        OpponentEconomicModel::onUnitDestroyed(unit->id, unit->type);
    }

    void onUnitDestroy(Unit unit)
    {
        if (!unit) return;
        // The maps are tested one after the other, and an id found in neither is ignored, as for
        // units that were never given a record.
        if (auto it = unitIdToMyUnit.find(unit->getID()); it != unitIdToMyUnit.end()) onMyUnitDestroyed(it->second);
        if (auto it = unitIdToEnemyUnit.find(unit->getID()); it != unitIdToEnemyUnit.end()) onEnemyUnitDestroyed(it->second);
    }

    void issueOrders()
    {
        // A copy: carrying out a move never changes the registry, but the walk stays safe if it did.
        const std::vector<std::shared_ptr<MyUnitImpl>> units = myUnits;
        for (const auto &unit : units) unit->issueMoveOrders();
    }

    void setRefinery(Unit unit, const std::shared_ptr<UnitImpl> &refinery)
    {
        // A refinery stands on its geyser's top-left tile, so either one finds the same entry. A
        // tile with no known resource is ignored.
        const auto it = resourcesByTile.find(unit->getTilePosition());
        if (it == resourcesByTile.end()) return;
        ResourceImpl &resource = *it->second;
        if (refinery)
        {
            resource.refinery = refinery;
            // With an enemy refinery the amount stays at its last known value.
            if (refinery->owner == BroodwarPtr->self()) resource.amount = unit->getResources();
        }
        else
        {
            resource.refinery.reset();
            resource.amount = unit->getResources();
        }
    }

    // Forgets a field and frees the workers assigned to it. The flags are set for holders that
    // keep their pointer after the entry is gone, and a tile without an entry is ignored.
    void removeResource(TilePosition tile)
    {
        const auto it = resourcesByTile.find(tile);
        if (it == resourcesByTile.end()) return;
        const std::shared_ptr<ResourceImpl> resource = it->second;
        resource->depleted = true;
        resource->amount = 0;
        if (auto workers = Workers::mineralPatchWorkers.find(resource); workers != Workers::mineralPatchWorkers.end())
        {
            // The links from worker to patch go first, while the patch's own set can still list
            // the workers.
            for (const auto &worker : workers->second) Workers::workerMineralPatch.erase(worker);
            Workers::mineralPatchWorkers.erase(workers);
        }
        resource->neighbours.clear();
        resourcesByTile.erase(it);
    }

    void onBulletCreated(Bullet bullet)
    {
        const std::shared_ptr<UnitImpl> target = get(bullet->getTarget());
        if (!target) return;
        const std::shared_ptr<UnitImpl> source = get(bullet->getSource());
        // Set before the bullet type is checked, so even bullets that cause no entry below update
        // the shooter's target.
        if (source) source->currentTarget = target;

        if (!Bullets::shooterTable.contains(bullet->getType())) return;
        // Each known attacker has at most one attack in the list: its new shot replaces the old
        // one, even if the new one is expected to do no damage. With no known source nothing is
        // replaced.
        if (source)
            std::erase_if(target->upcomingAttacks, [&](const UpcomingAttack &attack) { return attack.attacker == source; });
        if (const int damage = Bullets::expectedDamage(bullet); damage > 0)
            target->upcomingAttacks.push_back(UpcomingAttack{source, bullet, bullet->getID(), 2147483647, damage});
    }

    std::shared_ptr<UnitImpl> get(Unit unit)
    {
        if (!unit) return nullptr;
        if (auto it = unitIdToMyUnit.find(unit->getID()); it != unitIdToMyUnit.end()) return it->second;
        if (auto it = unitIdToEnemyUnit.find(unit->getID()); it != unitIdToEnemyUnit.end()) return it->second;
        return nullptr;
    }

    // Compares top-left tiles only: a Nexus at (10, 10) is not found from (11, 10), though it
    // covers that tile.
    std::shared_ptr<MyUnitImpl> myBuildingAt(int tileX, int tileY)
    {
        for (const auto &unit : myUnits)
            if (unit->type.isBuilding() && unit->getTilePosition() == TilePosition(tileX, tileY)) return unit;
        return nullptr;
    }

    // Adds to the set without clearing it, so results of several calls can be combined. An empty
    // filter accepts every unit, and the radius is inclusive.
    void enemyUnitsInRadius(UnitSet &units, int radius, int x, int y, const UnitFilter &filter)
    {
        for (const auto &unit : enemyUnits)
        {
            // The filter runs before the position check, so it also gets units whose estimated
            // position is not valid.
            if (filter && !filter(unit)) continue;
            if (!unit->estimatedPositionValid) continue;
            if (int(approxDistance(unit->estimatedPosition.x - x, unit->estimatedPosition.y - y)) <= radius) units.insert(unit);
        }
    }

    void enemyUnitsInArea(UnitSet &units, const BWEM::Area *area, const UnitFilter &filter)
    {
        for (const auto &unit : enemyUnits)
        {
            if (filter && !filter(unit)) continue;
            if (!unit->presentAtPosition) continue;
            // Dividing by 8 turns pixels into walk tiles, so x 100 becomes 12. This uses the
            // recorded position, not the estimate, hence the check that the unit is still there.
            if (BWEM::Map::Instance().GetArea(WalkPosition(unit->position.x / 8, unit->position.y / 8)) == area)
                units.insert(unit);
        }
    }

    // Indexing adds an empty set for a type not met before, so asking for a count can grow the
    // maps.
    int countAll(UnitType type) { return countCompleted(type) + int(myIncompleteUnitsByType[type].size()); }

    int countCompleted(UnitType type) { return int(myCompletedUnitsByType[type].size()); }

    int enemyUnitCountOfType(UnitType type) { return int(enemyUnitsByType[type].size()); }

    // Returns the live set, made empty on first use, so a caller that changes it changes the
    // registry.
    UnitSet &enemyUnitsAtBase(Base *base) { return basesAndEnemyUnits[base]; }

    // Goes by recorded timings rather than living units, so the depots seeded in initialize count
    // as seen.
    bool hasSeenEnemyType(UnitType type)
    {
        const auto it = enemyUnitTimings.find(type);
        return it != enemyUnitTimings.end() && !it->second.empty();
    }

    std::shared_ptr<ResourceImpl> resourceAt(TilePosition tile)
    {
        const auto it = resourcesByTile.find(tile);
        return it == resourcesByTile.end() ? nullptr : it->second;
    }

    // Leaves out geysers whose refinery is still being built, and returns the rest in tile order.
    std::vector<std::shared_ptr<ResourceImpl>> myRefineryGeysers()
    {
        std::vector<std::shared_ptr<ResourceImpl>> geysers;
        for (const auto &[tile, resource] : resourcesByTile)
            if (!resource->isMinerals && resource->refinery && resource->refinery->owner == BroodwarPtr->self() &&
                resource->refinery->completed)
                geysers.push_back(resource);
        return geysers;
    }
}
