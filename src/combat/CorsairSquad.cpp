/*
 * Gives the squad's clusters one job a frame, chosen in update by a fixed priority: flyers
 * threatening our bases, other armed flyers, unarmed ones clear of anti-air, scouting, a flyer
 * under anti-air, and last waiting with the army. Early in the game one cluster may first be split
 * off to look at an enemy base. Jobs that fight select targets, run a combat simulation and then
 * either attack or regroup. Travel goes step by step through corsairMove, which looks for enemy
 * anti-air ahead. The jobs share targetPosition, which has to be set before clusters get their
 * orders, since the simulation and units without a target read it.
 */
#include "combat/CorsairSquad.h"

#include "combat/AttackDecision.h"
#include "economy/Workers.h"
#include "map/Base.h"
#include "map/Map.h"
#include "map/PathFinding.h"
#include "map/PlayerBases.h"
#include "plays/Director.h"
#include "plays/MainArmyPlay.h"
#include "shell/FrameCounter.h"
#include "shell/Geo.h"
#include "units/MyUnitImpl.h"
#include "units/PlayerGrids.h"
#include "units/Players.h"
#include "units/UnitImpl.h"
#include "units/Units.h"

#include <BWAPI/Game.h>
#include <BWAPI/Player.h>
#include <BWAPI/Unit.h>

#include <algorithm>
#include <climits>
#include <map>
#include <utility>
#include <vector>

using namespace BWAPI;

namespace
{
    constexpr int stepLength = 131;
    constexpr int detourTiles = 10;
    constexpr int attackReach = 320;
    constexpr int defendReach = 1000;
    constexpr int antiAirRadius = 640;

    using EnemySet = std::set<std::shared_ptr<UnitImpl>>;

    int approxDistance(Position a, Position b) { return int(Geo::approxDistance(a.x - b.x, a.y - b.y)); }

    Position ourMainCentre()
    {
        const Base *main = Map::getPlayerBases(BroodwarPtr->self()).main;
        return main ? main->centre : Positions::Invalid;
    }

    // The enemy's anti-air at a position on the map; none without an enemy.
    int enemyAntiAir(Position p)
    {
        const Player enemy = BroodwarPtr->enemy();
        if (!enemy || !p.isValid()) return 0;
        return Players::get(enemy).airThreat(p.x, p.y);
    }

    int enemyAntiAirAtTile(int x, int y)
    {
        const Player enemy = BroodwarPtr->enemy();
        if (!enemy) return 0;
        // The grid is read by walk tile, four to a build tile, and the 2 picks the middle of the
        // tile: tile 10 reads walk tile 42.
        return Players::get(enemy).airThreat.atWalk(x * 4 + 2, y * 4 + 2);
    }

    Position stepToward(int length, Position start, Position vector)
    {
        const Position w = Geo::scaleToLength(length, vector.x, vector.y);
        // The invalid marker has to be caught before the addition, which would turn it into an
        // ordinary-looking position. The sum itself may still lie off the map, so callers test
        // isValid.
        if (w == Positions::Invalid) return Positions::Invalid;
        return start + w;
    }

    Position tileCentre(TilePosition tile) { return Position(tile.x * 32 + 16, tile.y * 32 + 16); }

    // Where to go instead when the straight step meets anti-air: along a tile path clear of
    // anti-air that has come well closer, else back the way we came.
    Position detour(const MyUnitImpl &unit, Position target)
    {
        const Position p = unit.position;
        // p - target points away from the target. When that step leaves the map, our main serves
        // as the way back.
        Position back = stepToward(stepLength, p, p - target);
        if (!back.isValid()) back = ourMainCentre();

        const TilePosition start = unit.buildTile.isValid() ? unit.buildTile : TilePosition(unit.tileX, unit.tileY);
        const TilePosition goal(target.x / 32, target.y / 32);
        const int d0 = int(Geo::approxDistance(goal.x - start.x, goal.y - start.y));
        const auto reached = [&](const PathFinding::TileSearchEntry &e) {
            // Accepts a tile more than detourTiles closer to the goal than the start: from 30
            // tiles away, one at 19 passes and one at 20 does not. From 10 tiles or less no tile
            // can pass.
            return d0 - int(Geo::approxDistance(goal.x - e.x, goal.y - e.y)) > detourTiles;
        };
        const auto passable = [](int x, int y) { return enemyAntiAirAtTile(x, y) == 0; };
        const std::vector<TilePosition> path = PathFinding::findTilePath(reached, 2, start, goal, passable);
        if (path.empty()) return back;

        const Position first = tileCentre(path[0]);
        // The path supplies only a direction; the move is a full step along it. If that step is
        // not valid, a tile of the path itself is used, the third before the second before the
        // first.
        const Position q = stepToward(stepLength, p, first - p);
        if (q.isValid()) return q;
        if (path.size() >= 3) return tileCentre(path[2]);
        if (path.size() == 2) return tileCentre(path[1]);
        return first;
    }

    // Orders one step at a time and tests anti-air only where that step ends, so the route adapts
    // as the function is called again from the new position.
    void corsairMove(const std::shared_ptr<MyUnitImpl> &unit, Position target)
    {
        const Position p = stepToward(stepLength, unit->position, target - unit->position);
        if (!p.isValid())
        {
            // A step can overshoot a near target and leave the map: from x = 60 towards x = 20 it
            // would end at -71. The unit is then sent straight to the target, without the anti-air
            // test.
            if (target.isValid()) unit->moveTo(target, false);
            return;
        }
        if (enemyAntiAir(p) == 0)
        {
            unit->moveTo(p, false);
            return;
        }
        const Position destination = detour(*unit, target);
        // Without a clear path, a valid step back or a known main there is nowhere to send the
        // unit, and it gets no new order.
        if (destination.isValid()) unit->moveTo(destination, false);
    }

    void moveCorsairCluster(UnitCluster &cluster, Position position)
    {
        cluster.setActivity(UnitCluster::Activity::Moving);
        for (const auto &unit : cluster.units) corsairMove(unit, position);
    }

    // The main army play's vanguard cluster, or null.
    std::shared_ptr<UnitCluster> mainArmyVanguardCluster()
    {
        const MainArmyPlay *mainArmy = Director::getMainArmyPlay(Director::plays);
        const auto squad = mainArmy ? mainArmy->getSquad() : nullptr;
        return squad ? squad->vanguardCluster : nullptr;
    }

    // The early worker scout has finished (blocked, failed or completed).
    bool workerScoutFinished()
    {
        using Status = Director::WorkerScoutStatus;
        const Status status = Director::workerScoutStatus;
        return status == Status::ScoutingBlocked || status == Status::ScoutingFailed || status == Status::ScoutingCompleted;
    }

    bool hasDragoon(const UnitCluster &cluster)
    {
        return std::any_of(cluster.units.begin(), cluster.units.end(),
                           [](const auto &unit) { return unit->type == UnitTypes::Protoss_Dragoon; });
    }

    // The nearest of the main army's front (when it has Dragoons to cover us) and our powered cannons.
    Position corsairRegroupPosition(const UnitCluster &cluster, Position fallback)
    {
        std::vector<Position> candidates;
        if (const auto army = mainArmyVanguardCluster(); army && hasDragoon(*army)) candidates.push_back(army->center);
        const auto cannons = Units::myCompletedUnitsByType.find(UnitTypes::Protoss_Photon_Cannon);
        if (cannons != Units::myCompletedUnitsByType.end())
            for (const auto &cannon : cannons->second)
                if (cannon->gameUnit && cannon->gameUnit->isPowered()) candidates.push_back(cannon->position);

        // The fallback is used only when there is no candidate at all, however near it may be. At
        // equal distance the earlier candidate stays, so the army goes before a cannon.
        Position best = fallback;
        int bestDistance = INT_MAX;
        for (const Position candidate : candidates)
        {
            const int d = approxDistance(candidate, cluster.center);
            if (d < bestDistance)
            {
                best = candidate;
                bestDistance = d;
            }
        }
        return best;
    }

    // A unit may be paired with a null target. The answer is false when all are null or the list
    // is empty, and callers then move instead of running the simulation.
    bool anyTarget(const UnitsAndTargets &unitsAndTargets)
    {
        return std::any_of(unitsAndTargets.begin(), unitsAndTargets.end(), [](const auto &pair) { return pair.second != nullptr; });
    }

    int clusterReach(const UnitCluster &cluster)
    {
        if (!cluster.vanguard) return antiAirRadius;
        const MyUnitImpl &v = *cluster.vanguard;
        // The search circle is centred on the cluster, so it grows by the vanguard's distance from
        // the centre to still cover the surroundings of the vanguard: 200 pixels out makes it 840.
        return antiAirRadius + Geo::edgeToPointDistance(v.type, v.position.x, v.position.y, cluster.center.x, cluster.center.y);
    }

    void addEnemiesAround(EnemySet &into, const UnitCluster &cluster, const Units::UnitFilter &filter)
    {
        Units::UnitSet found;
        Units::enemyUnitsInRadius(found, clusterReach(cluster), cluster.center.x, cluster.center.y, filter);
        // Since this is a set, enemies the caller already put in are not counted twice.
        into.insert(found.begin(), found.end());
    }

    // Used to bring ground anti-air into the simulation; flyers are refused at once. A Bunker has
    // no weapon in its type data, as the units inside do the shooting, so it is named explicitly.
    bool shootsAtAir(const std::shared_ptr<UnitImpl> &unit)
    {
        if (unit->flying || unit->disabled) return false;
        return unit->type.airWeapon() != WeaponTypes::None || unit->type == UnitTypes::Protoss_Carrier ||
               unit->type == UnitTypes::Terran_Bunker;
    }

    // Carriers and Science Vessels have no ground weapon in their type data. Unless named here,
    // classifyFlyers would treat them as unarmed.
    bool hitsGround(UnitType type)
    {
        using namespace UnitTypes;
        return type.groundWeapon() != WeaponTypes::None || type == Protoss_Carrier || type == Protoss_Reaver ||
               type == Terran_Science_Vessel || type == Terran_Bunker;
    }

    // How long a flyer out of sight still counts: Overlords drift slowly, so longer while they
    // are believed to be where they were seen.
    int sightWindow(const UnitImpl &unit)
    {
        // These are frames: at the fastest game speed 120 is about five seconds and 1440 about a
        // minute.
        if (unit.type != UnitTypes::Zerg_Overlord) return 120;
        return unit.presentAtPosition ? 1440 : 720;
    }

    bool counts(const std::shared_ptr<UnitImpl> &unit)
    {
        if (!unit->flying || !unit->gameUnit || unit->undetected) return false;
        // A unit in stasis cannot be damaged, so chasing it would waste the squad's time.
        if (unit->gameUnit->getStasisTimer() != 0) return false;
        // At frame 5000 a Mutalisk last seen at 4880 still counts, while one last seen at 4879
        // does not.
        return unit->lastSeenFrame >= currentFrame - sightWindow(*unit);
    }

    // The enemy flyers of the frame, sorted by what the squad does about them.
    struct Flyers
    {
        // Flyers able to hit ground units that are listed at one of our bases, each filed under a
        // single base.
        std::map<Base *, EnemySet> baseThreats;
        // Armed flyers elsewhere, and those that can only hit air wherever they are.
        EnemySet hunt;
        // Unarmed or disabled flyers with no enemy anti-air over them.
        EnemySet free;
        // The same kind under anti-air, ordered by its strength first, so that begin() is the
        // least protected.
        std::set<std::pair<int, std::shared_ptr<UnitImpl>>> covered;
    };

    Flyers classifyFlyers()
    {
        Flyers flyers;
        const std::set<Base *> &ourBases = Map::getPlayerBases(BroodwarPtr->self()).ownedBases;
        for (const auto &unit : Units::enemyUnits)
        {
            if (!counts(unit)) continue;
            // The ground test comes first, so a Mutalisk at our base is a base threat although it
            // also hits air, while Scourge there goes to hunt. Disabled flyers skip both weapon
            // tests and are sorted as if unarmed.
            if (!unit->disabled && hitsGround(unit->type))
            {
                Base *threatened = nullptr;
                for (Base *base : ourBases)
                {
                    const auto atBase = Units::basesAndEnemyUnits.find(base);
                    if (atBase != Units::basesAndEnemyUnits.end() && atBase->second.contains(unit))
                    {
                        threatened = base;
                        break;
                    }
                }
                if (threatened) flyers.baseThreats[threatened].insert(unit);
                else flyers.hunt.insert(unit);
                continue;
            }
            if (!unit->disabled && unit->type.airWeapon() != WeaponTypes::None)
            {
                flyers.hunt.insert(unit);
                continue;
            }
            // Anti-air splits only the flyers that pose no threat; armed ones have been filed
            // already, whatever protects them.
            const int antiAir = enemyAntiAir(unit->position);
            if (antiAir != 0) flyers.covered.insert({antiAir, unit});
            else flyers.free.insert(unit);
        }
        return flyers;
    }

    // The threatened base with the most of our workers; the first one when none has any.
    Base *mostWorkedBase(const std::map<Base *, EnemySet> &baseThreats)
    {
        // Needs a non-empty map, which update checks before calling. A base must have strictly
        // more workers to replace the current choice, so a tie keeps the one earlier in the map.
        Base *best = baseThreats.begin()->first;
        std::size_t bestCount = 0;
        for (const auto &[base, threats] : baseThreats)
        {
            const auto workers = Workers::baseWorkerSet.find(base);
            const std::size_t count = workers == Workers::baseWorkerSet.end() ? 0 : workers->second.size();
            if (count > bestCount)
            {
                best = base;
                bestCount = count;
            }
        }
        return best;
    }

    // An enemy base to look at without anti-air over it, seen least lately; the enemy's next
    // expansion site instead when that has been out of sight longer and for a while.
    Base *findScoutingTarget()
    {
        Base *answer = nullptr;
        int best = INT_MAX;
        for (Base *base : Map::getEnemyBases(BroodwarPtr->self()))
        {
            // A base whose lastScouted lies ahead of the current frame is passed over.
            if (enemyAntiAir(base->centre) > 0 || base->lastScouted > currentFrame) continue;
            if (base->lastScouted < best)
            {
                answer = base;
                best = base->lastScouted;
            }
        }
        const Player enemy = BroodwarPtr->enemy();
        if (!enemy) return answer;
        const std::vector<Base *> &expansions = Map::getPlayerBases(enemy).groundExpansions;
        if (!expansions.empty())
        {
            // Only the first expansion in the list is considered. At frame 10000 with the best
            // base last seen at 9000, a site last seen at 8500 wins, but one at 8600 does not, as
            // it has to be 8560 or earlier. If no base qualified, best is still INT_MAX and just
            // the waiting time and the anti-air test decide.
            Base *next = expansions.front();
            if (enemyAntiAir(next->centre) <= 0 && next->lastScouted < best && next->lastScouted <= currentFrame - 1440)
                answer = next;
        }
        return answer;
    }

    bool zergAntiAirSeen()
    {
        using namespace UnitTypes;
        return Units::hasSeenEnemyType(Zerg_Scourge) || Units::hasSeenEnemyType(Zerg_Hydralisk) ||
               Units::hasSeenEnemyType(Zerg_Mutalisk);
    }

    // The enemy main, else its natural, while it has not been looked at since early on.
    Base *earlyLookBase()
    {
        const Player enemy = BroodwarPtr->enemy();
        if (!enemy) return nullptr;
        const PlayerBases &theirs = Map::getPlayerBases(enemy);
        // Compares the frame of the last look, not the current one: a main seen at frame 7600 is
        // done with and the natural comes next. Once both are done, or neither is known, the
        // result is null.
        if (theirs.main && theirs.main->lastScouted < 7500) return theirs.main;
        if (theirs.natural && theirs.natural->lastScouted < 7500) return theirs.natural;
        return nullptr;
    }
}

CorsairSquad::CorsairSquad() : UnitSquad("Corsairs")
{
    const Player enemy = BroodwarPtr->enemy();
    const Base *enemyMain = enemy ? Map::getPlayerBases(enemy).currentMain : nullptr;
    // If neither main is known, targetPosition keeps its initial value.
    if (enemyMain) targetPosition = enemyMain->centre;
    else if (const Position main = ourMainCentre(); main.isValid()) targetPosition = main;
}

void CorsairSquad::setTarget(Position position)
{
    // No position to aim at leaves the current target (our main is unknown only before the map is read).
    if (!position.isValid() || approxDistance(position, targetPosition) < 32) return;
    // Changes under 32 pixels have been dropped by now, so a slowly drifting aim, such as the
    // army's centre, does not lead to updateClusters on every call. The new position is stored
    // before that call.
    targetPosition = position;
    updateClusters();
}

void CorsairSquad::attackOrders(UnitCluster &cluster, const UnitsAndTargets &unitsAndTargets)
{
    cluster.setActivity(UnitCluster::Activity::Attacking);
    for (const auto &[unit, target] : unitsAndTargets)
    {
        // A unit that is not ready is passed over and gets no order from this call.
        if (!unit->isReady()) continue;
        if (!target) corsairMove(unit, targetPosition);
        else if (unit->getDistance(target) <= attackReach) unit->attack(target, unitsAndTargets, true, 0);
        else corsairMove(unit, target->position);
    }
}

void CorsairSquad::fallBackOrders(UnitCluster &cluster)
{
    cluster.setActivity(UnitCluster::Activity::Regrouping);
    const Position regroup = corsairRegroupPosition(cluster, targetPosition);
    for (const auto &unit : cluster.units) corsairMove(unit, regroup);
}

void CorsairSquad::fightOrFallBack(UnitCluster &cluster, const UnitsAndTargets &unitsAndTargets, EnemySet &simEnemies)
{
    // The simulation is aimed at targetPosition, so setTarget has to come before the cluster
    // orders in update.
    CombatSimResult result =
        cluster.runCombatSim(targetPosition.x, targetPosition.y, unitsAndTargets, simEnemies, detectors, true, nullptr);
    if (AttackDecision::decideCorsair(cluster, result)) attackOrders(cluster, unitsAndTargets);
    else fallBackOrders(cluster);
}

void CorsairSquad::clusterAttack(UnitCluster &cluster, const EnemySet &enemies)
{
    // selectTargets works on a copy, so nothing it does to the set can reach the simulation's
    // enemies or the next cluster, which is given the same set.
    EnemySet targets = enemies;
    const UnitsAndTargets unitsAndTargets = cluster.selectTargets(targets, false, cluster.center.x, cluster.center.y);
    if (!anyTarget(unitsAndTargets))
    {
        moveCorsairCluster(cluster, targetPosition);
        return;
    }
    EnemySet simEnemies = enemies;
    // Ground anti-air nearby is no target for the squad, yet it can decide the fight, so it is
    // added for the simulation only, after the targets are chosen.
    addEnemiesAround(simEnemies, cluster, shootsAtAir);
    fightOrFallBack(cluster, unitsAndTargets, simEnemies);
}

void CorsairSquad::clusterMove(UnitCluster &cluster, Base *base, const EnemySet &enemies)
{
    // A cluster far from the base flies there first, without selecting targets or simulating.
    if (approxDistance(cluster.center, base->centre) > defendReach)
    {
        moveCorsairCluster(cluster, base->centre);
        return;
    }
    EnemySet targets = enemies;
    const UnitsAndTargets unitsAndTargets = cluster.selectTargets(targets, false, cluster.center.x, cluster.center.y);
    if (!anyTarget(unitsAndTargets))
    {
        // update has already aimed targetPosition at this base, so a cluster that finds nothing to
        // shoot gathers there.
        moveCorsairCluster(cluster, targetPosition);
        return;
    }
    // Under our own static defence the fight is ours whatever the simulation would say.
    if (cluster.center.isValid() && Players::get(BroodwarPtr->self()).staticGroundThreat(cluster.center.x, cluster.center.y) > 0)
    {
        attackOrders(cluster, unitsAndTargets);
        return;
    }
    EnemySet simEnemies = enemies;
    // Passes no filter, where clusterAttack asks for shootsAtAir.
    addEnemiesAround(simEnemies, cluster, {});
    fightOrFallBack(cluster, unitsAndTargets, simEnemies);
}

void CorsairSquad::update()
{
    if (clusters.empty()) return;
    // A copy, because setTarget can call updateClusters while the clusters are still being given
    // orders, and because taking out the early scout below must not remove it from the squad.
    std::vector<std::shared_ptr<UnitCluster>> work(clusters.begin(), clusters.end());

    // The early look waits until the worker scout is done and ends for good once one of the listed
    // Zerg units has been seen.
    if (workerScoutFinished() && currentFrame < 11000 && !zergAntiAirSeen())
    {
        if (Base *look = earlyLookBase())
        {
            auto nearest = work.end();
            int bestDistance = INT_MAX;
            for (auto it = work.begin(); it != work.end(); ++it)
            {
                const int d = approxDistance((*it)->center, look->centre);
                if (d < bestDistance)
                {
                    nearest = it;
                    bestDistance = d;
                }
            }
            // work is not empty here, so nearest points at a cluster. Just this one goes; the
            // others carry on to the regular jobs below.
            moveCorsairCluster(**nearest, look->centre);
            work.erase(nearest);
            if (work.empty())
            {
                // With only the natural known the target stays where it is for this frame.
                const Player enemy = BroodwarPtr->enemy();
                // earlyLookBase returns a base only when there is an enemy, so enemy is not null
                // here.
                if (const Base *main = Map::getPlayerBases(enemy).main) setTarget(main->centre);
                return;
            }
        }
    }

    Flyers flyers = classifyFlyers();
    const auto attackWithAll = [&](const EnemySet &enemies) {
        for (const auto &cluster : work) clusterAttack(*cluster, enemies);
    };
    // The aim while hunting: clusters without a target drift towards the enemy main, or ours while
    // theirs is unknown. If both are unknown, setTarget ignores the invalid position.
    const auto enemyMainOrOurs = []() {
        const Player enemy = BroodwarPtr->enemy();
        const Base *theirs = enemy ? Map::getPlayerBases(enemy).currentMain : nullptr;
        return theirs ? theirs->centre : ourMainCentre();
    };

    if (!flyers.baseThreats.empty())
    {
        Base *base = mostWorkedBase(flyers.baseThreats);
        setTarget(base->centre);
        // All clusters defend the same base, even when several are threatened; the key is present,
        // so the lookup adds no empty entry.
        for (const auto &cluster : work) clusterMove(*cluster, base, flyers.baseThreats[base]);
        return;
    }
    if (!flyers.hunt.empty())
    {
        setTarget(enemyMainOrOurs());
        attackWithAll(flyers.hunt);
        return;
    }
    if (!flyers.free.empty())
    {
        setTarget(enemyMainOrOurs());
        attackWithAll(flyers.free);
        return;
    }
    // Scouting goes ahead of covered flyers, so those are tried only when no base or expansion is
    // due for a look.
    if (Base *scout = findScoutingTarget())
    {
        setTarget(scout->centre);
        for (const auto &cluster : work) moveCorsairCluster(*cluster, scout->centre);
        return;
    }
    if (!flyers.covered.empty())
    {
        const std::shared_ptr<UnitImpl> first = flyers.covered.begin()->second;
        setTarget(first->position);
        // With a single enemy in the set all clusters go for the same flyer. The anti-air around
        // it enters through clusterAttack's simulation, which may still make them regroup.
        attackWithAll(EnemySet{first});
        return;
    }
    const auto army = mainArmyVanguardCluster();
    // Without an army cluster the squad waits at our main.
    const Position wait = army ? army->center : ourMainCentre();
    setTarget(wait);
    for (const auto &cluster : work) moveCorsairCluster(*cluster, wait);
}
