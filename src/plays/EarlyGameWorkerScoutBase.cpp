// Looking at the enemy's main once it is found: the tiles worth seeing, by how long ago they were
// seen, the scout's way among them around the enemy's defences, and when to leave.
#include "plays/EarlyGameWorkerScout.h"

#include "economy/Workers.h"
#include "map/Base.h"
#include "map/Map.h"
#include "map/NavGrid.h"
#include "map/PathFinding.h"
#include "map/PlayerBases.h"
#include "map/Walkability.h"
#include "plays/EngineQueries.h"
#include "shell/FrameCounter.h"
#include "shell/Geo.h"
#include "shell/Steering.h"
#include "strategy/OpponentEconomicModel.h"
#include "units/MyWorkerImpl.h"
#include "units/Players.h"
#include "units/UnitUtil.h"
#include "units/Units.h"
#include "units/UpgradeTracker.h"

#include <BWAPI/Game.h>
#include <BWAPI/Player.h>
#include <BWAPI/WeaponType.h>

#include <BWEM/Map.h>

#include <algorithm>
#include <cmath>

using namespace BWAPI;

namespace
{
    using Status = Director::WorkerScoutStatus;

    const BWEM::Area *areaOfTile(TilePosition tile) { return BWEM::Map::Instance().GetArea(tile); }

    int heightOf(TilePosition tile) { return BroodwarPtr->getGroundHeight(tile); }

    int lastSeen(TilePosition tile)
    {
        // Off the map the answer is -1, which avoids an index outside the array.
        return Map::onMap(tile.x, tile.y) ? Map::lastSeenFrame[std::size_t(Map::tileIndex(tile.x, tile.y))] : -1;
    }

    // A tile is 32 pixels wide, so tile (10, 4) has its centre at (336, 144).
    Position centreOf(TilePosition tile) { return Position(tile.x * 32 + 16, tile.y * 32 + 16); }

    // Tiles around a base's depot, within the radius of its centre and not above the depot's level.
    void addDepotSurroundings(std::set<TilePosition> &tiles, const Base &base, int minDx, int maxDx, int minDy, int maxDy,
                              int radius, bool skipMiningArea)
    {
        const int level = heightOf(base.depotTile);
        for (int dx = minDx; dx <= maxDx; ++dx)
            for (int dy = minDy; dy <= maxDy; ++dy)
            {
                const TilePosition tile(base.depotTile.x + dx, base.depotTile.y + dy);
                if (!tile.isValid() || !Map::onMap(tile.x, tile.y)) continue;
                const Position c = centreOf(tile);
                if (int(Geo::approxDistance(c.x - base.centre.x, c.y - base.centre.y)) > radius) continue;
                // Passing false leaves buildings out of the question, so ground under an enemy
                // building stays in the set. Higher ground is dropped.
                if (!BroodwarPtr->isBuildable(tile, false) || heightOf(tile) > level) continue;
                if (skipMiningArea && base.miningAreaTiles.count(tile)) continue;
                tiles.insert(tile);
            }
    }

    // A tile holds 4 by 4 walk tiles, and a threat on one of the 16 is enough: tile (10, 5) checks
    // walk tiles 40 to 43 by 20 to 23. An enemy without grid data yet counts as no threat.
    bool hasStaticGroundThreat(int tileX, int tileY)
    {
        const Player enemy = BroodwarPtr->enemy();
        if (!enemy) return false;
        const RangeGrid &grid = Players::get(enemy).staticGroundThreat;
        if (grid.data.empty()) return false;
        for (int wx = tileX * 4; wx < tileX * 4 + 4; ++wx)
            for (int wy = tileY * 4; wy < tileY * 4 + 4; ++wy)
                if (wx < grid.width && wy < grid.height && grid.atWalk(wx, wy) > 0) return true;
        return false;
    }

    // How far the enemy unit's weapon reaches the scout, or -1 when it is no threat to a scout.
    int threatReach(const UnitImpl &unit)
    {
        if (!unit.exists() || !unit.completed) return -1;
        // Workers and other non-combat units matter only if they attacked within the last 120
        // frames.
        if (!UnitUtil::isCombatUnit(unit.type) && unit.lastAttackStartFrame < currentFrame - 120) return -1;
        const UnitType type = unit.type;
        // These types have no ground weapon of their own and would otherwise be dismissed by the
        // next line.
        const bool special = type == UnitTypes::Protoss_Carrier || type == UnitTypes::Protoss_Reaver ||
                             type == UnitTypes::Terran_Science_Vessel || type == UnitTypes::Terran_Bunker;
        if (type.groundWeapon() == WeaponTypes::None && !special) return -1;
        // A mobile unit unseen for more than 120 frames may be anywhere, so it is dropped; a
        // building is still expected where it was.
        if (!type.isBuilding() && unit.lastSeenFrame < currentFrame - 120) return -1;
        if (type == UnitTypes::Protoss_Carrier || type == UnitTypes::Protoss_Reaver) return 256;
        const auto &tracker = Players::upgradeTracker(unit.owner);
        // A bunker shoots with the marines inside, so it takes their range, with upgrades if
        // tracked, plus 48: 128 becomes 176 without upgrades.
        if (type == UnitTypes::Terran_Bunker)
            return (tracker ? tracker->weaponRange(UnitTypes::Terran_Marine.groundWeapon())
                            : UnitTypes::Terran_Marine.groundWeapon().maxRange()) + 48;
        return tracker ? tracker->weaponRange(type.groundWeapon()) : type.groundWeapon().maxRange();
    }

    // Melee units and workers reach at most 32 pixels and can be dodged by steering. The reaver is
    // named because its own type reports no ground weapon.
    bool isRangedThreat(UnitType type)
    {
        return type.groundWeapon().maxRange() > 32 || type.isFlyer() || type == UnitTypes::Protoss_Reaver;
    }
}

// Groups the tiles worth seeing by weight. nextScoutTile adds the weight to the frame a tile was
// last seen and takes the lowest sum, so a small weight means more frequent visits. Also collects
// the areas in which moveScout searches its own path.
void EarlyGameWorkerScout::buildScoutTiles()
{
    const Player enemy = BroodwarPtr->enemy();
    const PlayerBases &theirs = Map::getPlayerBases(enemy);
    const Base *main = theirs.main;
    if (!main) return;
    const bool zerg = enemy->getRace() == Races::Zerg;

    // A weight of 0 leaves the group out. Against Zerg the main as a whole is skipped, and just
    // the ground around its depot is toured besides the natural.
    int mainWeight = zerg ? 0 : 800;
    int naturalWeight = zerg ? 600 : 960;
    // The proxy case is tested first and so wins over a rush. It is the one case that puts the
    // natural, at 480, ahead of the main, at 600.
    if (EngineQueries::isEnemyProxy() && currentFrame <= 3999)
    {
        mainWeight = 600;
        naturalWeight = 480;
    }
    else if (EngineQueries::isEnemyRushing() && !zerg)
        mainWeight = naturalWeight = 1200;
    else if (OpponentEconomicModel::isActive() && currentFrame < OpponentEconomicModel::earliestStartFrame(UnitTypes::Protoss_Nexus))
        naturalWeight = 0;

    // The tiles follow from the weights and the bases alone; they are gathered again only when one
    // of those changes.
    const ScoutTilesKey key{main, theirs.natural, mainWeight, naturalWeight};
    // The areas below also depend only on these bases, so they can be skipped along with the
    // tiles.
    if (key == scoutTilesKey && !scoutTiles.empty()) return;
    scoutTilesKey = key;

    // Only the tiles start afresh. The areas are added to and never removed, so those found for an
    // earlier natural stay open to the scout.
    scoutTiles.clear();
    if (mainWeight != 0)
    {
        // The main's area is the same all game; it is gathered once per enemy main.
        if (mainAreaTilesFor != main)
        {
            mainAreaTiles.clear();
            // The scan visits the whole map, 16384 tiles on a 128 by 128 one, which is why its
            // result is kept. Ground above the depot's level is left out.
            const int level = heightOf(main->depotTile);
            for (int x = 0; x < Map::width; ++x)
                for (int y = 0; y < Map::height; ++y)
                {
                    const TilePosition tile(x, y);
                    if (BroodwarPtr->isBuildable(tile, false) && heightOf(tile) <= level && areaOfTile(tile) == main->area)
                        mainAreaTiles.insert(tile);
                }
            mainAreaTilesFor = main;
        }
        // Inserting into the weight's set lets groups of equal weight share it, as main and
        // natural do at 1200 in a rush.
        scoutTiles[mainWeight].insert(mainAreaTiles.begin(), mainAreaTiles.end());
    }
    // The depot covers 4 by 3 tiles from its own tile, so these bounds reach three tiles beyond it
    // on each side.
    if (theirs.natural && naturalWeight != 0)
        addDepotSurroundings(scoutTiles[naturalWeight], *theirs.natural, -3, 6, -3, 5, 160, false);
    // Six tiles beyond the depot on each side, without the mining area. At 120 this is the
    // lightest group: if seen at the same frame as a main tile of weight 800, its tiles come up
    // again 680 frames sooner.
    addDepotSurroundings(scoutTiles[120], *main, -6, 9, -6, 8, 250, true);

    scoutAreas.insert(main->area);
    if (theirs.natural)
    {
        const Position to = theirs.natural->centre;
        for (const auto *choke : PathFinding::getChokePath(main->centre.x, main->centre.y, to.x, to.y, UnitTypes::Protoss_Dragoon))
        {
            // Both sides of each choke are needed, or the path search would find no connection
            // between main and natural.
            scoutAreas.insert(choke->GetAreas().first);
            scoutAreas.insert(choke->GetAreas().second);
        }
    }
}

// Returns the tile with the lowest sum of last seen frame and weight, the nearer one on a tie, or
// noTile when there are no tiles.
TilePosition EarlyGameWorkerScout::nextScoutTile()
{
    buildScoutTiles();
    const auto &scout = first.worker;
    TilePosition best = noTile;
    long long bestValue = 0;
    int bestDistance = INT_MAX;
    for (const auto &[weight, tiles] : scoutTiles)
        for (const TilePosition tile : tiles)
        {
            // A main tile seen at frame 4000 with weight 800 gives 4800 and goes before a depot
            // tile seen at 4700 with weight 120, which gives 4820.
            const long long value = (long long)lastSeen(tile) + weight;
            // The test for noTile lets the first tile in whatever its value, as bestValue has no
            // meaning before that.
            if (best != noTile && value > bestValue) continue;
            const Position c = centreOf(tile);
            const int distance = scout->getDistanceToPosition(c.x, c.y);
            if (best != noTile && value == bestValue && distance >= bestDistance) continue;
            best = tile;
            bestValue = value;
            bestDistance = distance;
        }
    return best;
}

// One pass over the found base: reduce to one scout, make sure it lives and is ours, update the
// status, choose a tile, weigh the threats, move. It relies on update having checked that the
// enemy main is known, and uses it without a test.
void EarlyGameWorkerScout::scoutEnemyBase()
{
    Base *main = Map::getPlayerBases(BroodwarPtr->enemy()).main;

    if (second.worker)
    {
        if (second.reserved && second.worker->gameUnit)
        {
            const bool firstAlive = first.worker && first.worker->gameUnit;
            // The scout nearer to the enemy main carries on and the other goes back to the
            // economy. If the first is dead, the second takes over whatever its distance.
            if (!firstAlive || second.worker->getDistanceToPosition(main->centre.x, main->centre.y) <
                                   first.worker->getDistanceToPosition(main->centre.x, main->centre.y))
            {
                if (firstAlive && first.reserved) Workers::releaseWorker(first.worker);
                first.worker = second.worker;
                first.reserved = true;
                first.closestCost = second.closestCost;
                first.lastCost = second.lastCost;
                first.lastProgressFrame = second.lastProgressFrame;
            }
            else
                Workers::releaseWorker(second.worker);
        }
        // Cleared in every case, so the choice between the two scouts is made once.
        second = ScoutSlot{};
    }

    if (!first.worker || !first.worker->gameUnit)
    {
        // Losing the scout after the base was seen still counts as completed; before that, the
        // scouting has failed.
        const bool wasScouting = Director::workerScoutStatus == Status::EnemyBaseScouted ||
                                 Director::workerScoutStatus == Status::MonitoringEnemyChoke;
        setStatus(wasScouting ? Status::ScoutingCompleted : Status::ScoutingFailed);
        status.complete = true;
        return;
    }
    // A builder's worker is only ours to move once the builder has given it back.
    if (!first.reserved)
    {
        if (Workers::jobOf(first.worker) == WorkerJob::Reserved) return;
        Workers::reserveWorker(first.worker);
        first.reserved = true;
    }
    first.target = main;

    const auto &scout = first.worker;
    const bool scouted = Director::workerScoutStatus == Status::EnemyBaseScouted ||
                         Director::workerScoutStatus == Status::MonitoringEnemyChoke;
    // The tiles come from nextScoutTile further down, so on the first pass there are none and the
    // status has to wait.
    if (!scouted && !scoutTiles.empty())
    {
        // The map is sorted by weight, so its first set is the most urgent one, the ground around
        // the depot at 120.
        const auto &lowest = scoutTiles.begin()->second;
        const auto seen = std::count_if(lowest.begin(), lowest.end(), [](TilePosition t) { return lastSeen(t) >= 1; });
        // More than 80 percent must have been seen: of 100 tiles, 80 are not enough and 81 are.
        // The test for empty keeps the division from having a zero divisor.
        if (!lowest.empty() && double(seen) / double(lowest.size()) > 0.8) setStatus(Status::EnemyBaseScouted);
    }

    // A watch tile replaces the tour; the tiles are then neither rebuilt nor searched.
    TilePosition target = watchTile;
    const bool watching = watchTile != noTile;
    if (!watching) target = nextScoutTile();
    if (target == noTile) target = TilePosition(main->centre);
    if (watching)
    {
        const Position c = centreOf(watchTile);
        // Within 64 pixels of the post the scout counts as monitoring, and drifting away takes the
        // status back. This skips the 80 percent test above.
        setStatus(scout->getDistanceToPosition(c.x, c.y) < 64 ? Status::MonitoringEnemyChoke : Status::EnemyBaseScouted);
    }

    bool threatened = false;
    bool ranged = false;
    int pushX = 0, pushY = 0;
    for (const auto &enemy : Units::enemyUnits)
    {
        const int reach = threatReach(*enemy);
        if (reach < 0) continue;
        // Even a short weapon is noticed from 128 pixels. A reach of 15 gives 128, a reach of 192
        // gives 224.
        const int radius = std::max(128, reach + 32);
        const int distance = enemy->getDistance(scout);
        if (distance >= radius) continue;
        threatened = true;
        if (isRangedThreat(enemy->type))
        {
            // With the base seen, a ranged enemy ends the play, as there is little left to gain. A
            // scout told to keep scouting, or one at its watch post, stays.
            if (!keepScouting && Director::workerScoutStatus == Status::EnemyBaseScouted)
            {
                status.complete = true;
                return;
            }
            ranged = true;
            // The rest of the enemies can be skipped, because moveScout uses the push only when
            // every threat is melee.
            break;
        }
        // Full strength of 128 up to 32 pixels, falling evenly to 0 at the radius: with radius 128
        // and distance 80 it is 64. As the radius is at least 128, the divisor is never below 96.
        const double strength = 128.0 * (1.0 - double(std::max(0, distance - 32)) / double(radius - 32));
        const Position away = Geo::scaleToLength(int(strength), scout->position.x - enemy->position.x,
                                                 scout->position.y - enemy->position.y);
        if (away.isValid())
        {
            pushX += away.x;
            pushY += away.y;
        }
    }
    moveScout(scout, target, threatened, ranged, pushX, pushY);
}

// Inside the scouted areas the scout follows a tile path that avoids mining ground and static
// defences. Outside them it follows the nav grid if chased by melee units, else it simply walks to
// the target.
void EarlyGameWorkerScout::moveScout(const std::shared_ptr<MyWorkerImpl> &scout, TilePosition target, bool threatened,
                                     bool ranged, int pushX, int pushY)
{
    // With a ranged threat the push is incomplete, since the loop over the enemies stopped early,
    // so steering is kept for melee alone.
    const bool meleeOnly = threatened && !ranged;
    const auto steerTo = [&](Position waypoint) {
        const int dx = waypoint.x - scout->position.x, dy = waypoint.y - scout->position.y;
        const Position pull = dx || dy ? Geo::scaleToLength(32, dx, dy) : Position(0, 0);
        Steering::Request request;
        request.xs = {pull.isValid() ? pull.x : 0, pushX};
        request.ys = {pull.isValid() ? pull.y : 0, pushY};
        request.length = 96;
        // The halt distance is counted in 1/256 of a pixel, hence the division. The extra 16
        // pixels put the point past where the worker would come to a stop.
        request.minDistance = scout->type.haltDistance() / 256 + 16;
        request.useFlow = true;
        const Position result = Steering::computeTarget(request, *scout);
        scout->moveTo(result.isValid() ? result : waypoint, true);
    };

    const Base *main = Map::getPlayerBases(BroodwarPtr->enemy()).main;
    // The nearest area is used because a worker may stand on a walk tile that belongs to none.
    const BWEM::Area *here = BWEM::Map::Instance().GetNearestArea(WalkPosition(scout->position.x / 8, scout->position.y / 8));
    if (scoutAreas.count(here))
    {
        const int targetLevel = heightOf(target);
        // Keeping to the scouted areas bounds the search. The enemy's mining ground is closed to
        // it, as is each tile under static defence fire.
        const auto passable = [&](int x, int y) {
            const TilePosition tile(x, y);
            return Map::tileSet(Walkability::walkable, x, y) && scoutAreas.count(areaOfTile(tile)) &&
                   !main->miningAreaTiles.count(tile) && !hasStaticGroundThreat(x, y);
        };
        // Being within 6 tiles is enough to see the target, but only from its level or higher, as
        // units do not see up a cliff.
        const auto reached = [&](const PathFinding::TileSearchEntry &entry) {
            return int(Geo::approxDistance(entry.x - target.x, entry.y - target.y)) < 6 &&
                   heightOf(TilePosition(entry.x, entry.y)) >= targetLevel;
        };
        const auto path = PathFinding::findTilePath(reached, 500, scout->getTilePosition(), target, passable);
        // Aims at the third tile of the path, so the order is renewed as the scout moves and can
        // react to threats. A shorter or empty path leads straight to the target.
        const Position waypoint = centreOf(path.size() > 2 ? path[2] : target);
        if (meleeOnly)
            steerTo(waypoint);
        else
            scout->moveTo(waypoint, true);
        return;
    }
    if (meleeOnly)
        if (NavGrid *grid = PathFinding::getNavGrid(main->centre.x, main->centre.y))
        {
            const TilePosition at = scout->getTilePosition();
            NavGrid::GridNode *node = Map::onMap(at.x, at.y) ? grid->nodeAt(at.x, at.y) : nullptr;
            // Looks up to two nodes ahead towards the enemy main and stops early where the grid
            // ends.
            for (int step = 0; step < 2 && node && node->next; ++step) node = node->next;
            if (node)
            {
                steerTo(Position(node->x * 32 + 16, node->y * 32 + 16));
                return;
            }
        }
    // Also reached by a chased scout when there is no grid, or no node under it.
    scout->moveTo(centreOf(target));
}
