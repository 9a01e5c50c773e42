/*
 * Decides for each cluster whether to fight at the main choke or fall back to the mineral line.
 * Enemies are gathered first, Probes and targets are chosen from them, and a combat simulation
 * plus the cluster's recent results then give the verdict. Attacking leads to a direct attack, a
 * containment of static defence or a hold at the choke; falling back moves the target to the
 * mineral line. That target is shared by all clusters and outlives the frame, so each branch sets
 * it before it gives orders where it depends on it.
 */
#include "combat/EarlyGameDefendMainBaseSquad.h"

#include "combat/BaseThreat.h"
#include "map/Base.h"
#include "map/Choke.h"
#include "map/Map.h"
#include "map/NavGrid.h"
#include "map/PathFinding.h"
#include "map/PlayerBases.h"
#include "shell/FrameCounter.h"
#include "shell/Geo.h"
#include "units/MyWorkerImpl.h"
#include "units/Units.h"

#include <BWAPI/Game.h>
#include <BWAPI/Player.h>
#include <BWEM/Map.h>

#include <algorithm>
#include <climits>

using namespace BWAPI;

namespace
{
    using EnemySet = std::set<std::shared_ptr<UnitImpl>>;
    // Passed to addEnemyUnits when there is no cluster to search around.
    constexpr Position noPosition{32000, 32000};

    PlayerBases &ours() { return Map::getPlayerBases(BroodwarPtr->self()); }

    Race enemyRace()
    {
        const Player enemy = BroodwarPtr->enemy();
        return enemy ? enemy->getRace() : Races::Unknown;
    }

    // An unknown main yields a shared empty set, so callers can loop over the result without a
    // test.
    const std::set<const BWEM::Area *> &mainAreas()
    {
        static const std::set<const BWEM::Area *> none;
        const auto found = Map::baseAreas.find(ours().main);
        return found == Map::baseAreas.end() ? none : found->second;
    }

    // The vanguard speaks for its cluster: once it is in the main the cluster counts as inside,
    // wherever the center lies.
    Position clusterPoint(const UnitCluster &cluster) { return cluster.vanguard ? cluster.vanguard->position : cluster.center; }

    bool clusterInMain(const UnitCluster &cluster)
    {
        const Position p = clusterPoint(cluster);
        return isInMain(p.x, p.y);
    }

    void addAll(EnemySet &into, const Units::UnitSet &from) { into.insert(from.begin(), from.end()); }

    TilePosition tileOf(const UnitImpl &unit) { return unit.buildTile.isValid() ? unit.buildTile : TilePosition(unit.tileX, unit.tileY); }

    // Gathers the enemies of the main and its choke; whether any of them is inside the main.
    bool addEnemyUnits(EnemySet &enemies, const Choke *choke, Position p, int reach)
    {
        for (const BWEM::Area *area : mainAreas())
        {
            Units::UnitSet found;
            Units::enemyUnitsInArea(found, area, isBaseThreat);
            addAll(enemies, found);
        }
        // Taken before the choke's surroundings are added, so an enemy waiting just outside
        // doesn't count as an intruder. With an analysed choke, at least one enemy must also stand
        // off the narrow choke tiles: a lone enemy on such a tile gives false.
        bool inside = !enemies.empty();
        if (choke && choke->analysed)
            inside = std::any_of(enemies.begin(), enemies.end(), [](const auto &e) {
                const TilePosition t = tileOf(*e);
                return !Map::tileSet(Map::narrowChokeTiles, t.x, t.y);
            });
        if (choke)
        {
            Units::UnitSet found;
            Units::enemyUnitsInRadius(found, 192, choke->centre.x, choke->centre.y, isBaseThreat);
            addAll(enemies, found);
        }
        // Takes in enemies around the cluster itself, without the threat filter. A reach of 100
        // searches 260 pixels; a reach of 0 or less skips this.
        if (p != noPosition && reach > 0)
        {
            Units::UnitSet found;
            Units::enemyUnitsInRadius(found, reach + 160, p.x, p.y);
            addAll(enemies, found);
        }
        if (!enemies.empty()) return inside;

        // Nothing that fights: the enemy's grounded buildings in the main are worth clearing.
        for (const BWEM::Area *area : mainAreas())
        {
            Units::UnitSet found;
            Units::enemyUnitsInArea(found, area, [](const auto &u) { return u->type.isBuilding() && !u->flying; });
            addAll(enemies, found);
        }
        // The set was empty before this loop, so a landed building alone makes the result true.
        return !enemies.empty();
    }

    // One of our units outside the squad is about to walk through the choke.
    bool isOwnUnitPassingChoke(const Choke &choke, const std::map<std::shared_ptr<MyUnitImpl>, std::shared_ptr<UnitCluster>> &clustered)
    {
        for (const auto &unit : Units::myUnits)
        {
            if (!unit->moveTarget.isValid() || clustered.contains(unit)) continue;
            // The cheap distance test comes first, so a path is only computed for units near the
            // choke.
            if (Geo::edgeToPointDistance(unit->type, unit->position.x, unit->position.y, choke.centre.x, choke.centre.y) > 320) continue;
            const auto path = PathFinding::getChokePath(1, unit->position.x, unit->position.y, unit->moveTarget.x, unit->moveTarget.y, unit->type);
            if (std::find(path.begin(), path.end(), choke.chokePoint) != path.end()) return true;
        }
        return false;
    }

    // Lurkers and sieged tanks count here along with the buildings, so they too are contained
    // instead of attacked head-on.
    bool holdsStaticDefense(const EnemySet &enemies)
    {
        return std::any_of(enemies.begin(), enemies.end(), [](const auto &e) {
            const UnitType t = e->type;
            return t == UnitTypes::Protoss_Photon_Cannon || t == UnitTypes::Zerg_Sunken_Colony || t == UnitTypes::Zerg_Spore_Colony ||
                   t == UnitTypes::Zerg_Lurker || t == UnitTypes::Terran_Missile_Turret || t == UnitTypes::Terran_Bunker ||
                   t == UnitTypes::Terran_Siege_Tank_Siege_Mode;
        });
    }

    // Newest first: how many entries in a row said attack with the same own unit count.
    int favourableRun(const SimResultHistory &history, int myUnitCount)
    {
        int run = 0;
        // A change in our own numbers ends the run. For own counts 3, 4, 4, all favourable, a
        // current count of 4 gives 2.
        for (auto it = history.rbegin(); it != history.rend() && it->second && it->first.myUnitCount == myUnitCount; ++it) ++run;
        return run;
    }
}

// The circle around the choke counts as main on both of its sides, so a squad holding there isn't
// split by the area border.
bool isInMain(int x, int y)
{
    if (const Choke *choke = ours().mainChoke)
        if (Geo::approxDistance(x - choke->centre.x, y - choke->centre.y) < 320) return true;
    const BWEM::Area *area = BWEM::Map::Instance().GetArea(WalkPosition(x / 8, y / 8));
    return area && mainAreas().contains(area);
}

EarlyGameDefendMainBaseSquad::EarlyGameDefendMainBaseSquad()
    : UnitSquad("Defend main base"), workerDefense(std::make_unique<WorkerDefense>(ours().main))
{
    setupChoke();
}

void EarlyGameDefendMainBaseSquad::setupChoke()
{
    mainChoke = ours().mainChoke;
    Base *main = ours().main;
    if (!mainChoke)
    {
        // Without a choke to hold, the squad gathers at the mineral line.
        if (main) targetPosition = main->mineralLinePoint;
        return;
    }
    targetPosition = mainChoke->centre;
    if (!mainChoke->analysed || !main) return;

    const auto grids = PathFinding::navGrids.find({main->centre.x / 32, main->centre.y / 32});
    if (grids != PathFinding::navGrids.end())
    {
        NavGrid &grid = grids->second.first;
        // The grid is brought up to date before its costs are compared.
        grid.update();
        const NavGrid::GridNode *n1 = grid.nodeAt(mainChoke->end1.x / 32, mainChoke->end1.y / 32);
        const NavGrid::GridNode *n2 = grid.nodeAt(mainChoke->end2.x / 32, mainChoke->end2.y / 32);
        // The end with the lower cost becomes ours: 900 for end1 and 700 for end2 picks end2, as
        // does a tie. If either node has no next step its cost is not used, and chokeEnd keeps its
        // earlier value.
        if (n1 && n2 && n1->next && n2->next) chokeEnd = n1->cost >= n2->cost ? mainChoke->end2 : mainChoke->end1;
        return;
    }
    // Without a grid for the main, ground distances from its centre decide the same question.
    const int e1 = PathFinding::getGroundDistance(1, main->centre.x, main->centre.y, mainChoke->end1.x, mainChoke->end1.y, UnitTypes::Protoss_Dragoon);
    const int e2 = PathFinding::getGroundDistance(1, main->centre.x, main->centre.y, mainChoke->end2.x, mainChoke->end2.y, UnitTypes::Protoss_Dragoon);
    chokeEnd = e1 < e2 ? mainChoke->end1 : mainChoke->end2;
}

// Inside the main distance doesn't matter, only that the cluster is inside too. Outside, the
// distance is measured from the cluster's edge: at 600 pixels a unit joins a cluster of radius 150
// (450 left) but not one of radius 100 (500 left).
bool EarlyGameDefendMainBaseSquad::shouldAddToCluster(const std::shared_ptr<MyUnitImpl> &unit, const UnitCluster &cluster, int distance)
{
    if (isInMain(unit->position.x, unit->position.y)) return clusterInMain(cluster);
    return !clusterInMain(cluster) && distance - cluster.radius <= 480;
}

// Two clusters in the main merge at any distance, a mixed pair is refused, and two outside follow
// the general rule.
bool EarlyGameDefendMainBaseSquad::shouldCombineClusters(const UnitCluster &a, const UnitCluster &b)
{
    const bool aInMain = clusterInMain(a), bInMain = clusterInMain(b);
    if (aInMain) return bInMain;
    if (bInMain) return false;
    return UnitSquad::shouldCombineClusters(a, b);
}

bool EarlyGameDefendMainBaseSquad::shouldRemoveFromCluster(const std::shared_ptr<MyUnitImpl> &unit, const UnitCluster &cluster)
{
    // Units in the main may be spread widely and still belong together, so the general removal
    // rule is skipped for them.
    if (isInMain(unit->position.x, unit->position.y)) return false;
    return UnitSquad::shouldRemoveFromCluster(unit, cluster);
}

void EarlyGameDefendMainBaseSquad::update()
{
    UnitSquad::update();
    if (!clusters.empty()) return;
    EnemySet enemies;
    // With no clusters there is no position or reach to give, so only the main and its choke are
    // searched for the Probes.
    addEnemyUnits(enemies, mainChoke, noPosition, -1);
    workerDefense->issueOrders(workerDefense->selectWorkers(enemies), {});
}

void EarlyGameDefendMainBaseSquad::disband() { workerDefense->releaseWorkers(); }

bool EarlyGameDefendMainBaseSquad::decideAttack(UnitCluster &cluster, const CombatSimResult &result) const
{
    const double myLoss = result.myValueBefore != 0 ? 1.0 - double(result.myValueAfter) / result.myValueBefore : 0.0;
    const double enemyLoss = result.enemyValueBefore != 0 ? 1.0 - double(result.enemyValueAfter) / result.enemyValueBefore : 0.0;
    // We may lose up to a tenth more of our value than the enemy loses of theirs. Going from 1000
    // to 700 against 800 to 600 is 0.3 against 0.25, a difference of -0.05, and passes; 0.5
    // against 0.35 does not. Having no value at stake, or losing almost none, passes too.
    const bool favourable = result.myValueBefore == 0 || myLoss <= 0.001 || enemyLoss - myLoss > -0.1;
    // Recorded before the history is read, so the newest entry below is this result and the one
    // before it is the previous verdict.
    cluster.addSimResult(result, favourable);
    const SimResultHistory &history = cluster.recentSimResults;
    // A regrouping cluster needs 24 favourable results in a row at the same own unit count before
    // it turns around, which keeps it from flickering between attack and retreat. In other
    // activities one is enough.
    if (favourable)
        return cluster.activity != UnitCluster::Activity::Regrouping || favourableRun(history, result.myUnitCount) >= 24;

    // An unfavourable result stops a cluster that isn't already attacking. An attacking one
    // carries on unless the enemy count has just grown, say from 4 to 5, or none of the last 12
    // results was favourable.
    if (cluster.activity != UnitCluster::Activity::Attacking || history.size() < 2) return false;
    if (history[history.size() - 2].first.enemyUnitCount < result.enemyUnitCount) return false;
    if (history.size() < 12) return true;
    return std::any_of(history.end() - 12, history.end(), [](const auto &entry) { return entry.second; });
}

void EarlyGameDefendMainBaseSquad::execute(UnitCluster &cluster)
{
    // The main choke can change during the game, and the target and chokeEnd depend on it.
    if (ours().mainChoke != mainChoke) setupChoke();

    int reach = -1;
    // Only against Terran is the area around the cluster searched, as far as its most distant unit
    // plus the margin; otherwise reach stays negative.
    if (enemyRace() == Races::Terran)
        for (const auto &unit : cluster.units)
            reach = std::max(reach, int(Geo::approxDistance(unit->position.x - cluster.center.x, unit->position.y - cluster.center.y)));

    EnemySet enemies;
    const bool inside = addEnemyUnits(enemies, mainChoke, cluster.center, reach);
    recordEngagedEnemies(enemies);
    const auto workerPairs = workerDefense->selectWorkers(enemies);
    const UnitsAndTargets unitsAndTargets = cluster.selectTargets(enemies, false, targetPosition.x, targetPosition.y);
    // These take part in the simulation and the static-defence test, not in the targeting.
    if (mainChoke)
    {
        // Reaches 256 pixels where the earlier choke search reached 192, so enemies about to
        // arrive weigh on the verdict before they become targets.
        Units::UnitSet found;
        Units::enemyUnitsInRadius(found, 256, mainChoke->centre.x, mainChoke->centre.y, isBaseThreat);
        addAll(enemies, found);
    }

    const CombatSimResult result = cluster.runCombatSim(targetPosition.x, targetPosition.y, unitsAndTargets, enemies, detectors, false, nullptr);
    bool attack = decideAttack(cluster, result);
    // Overrides the verdict, but only after decideAttack has run, so the history still gets this
    // frame's result.
    if (!engagedEnemies.empty() && mainChoke) attack = true;
    if (!attack && enemyRace() == Races::Zerg && !inside && mainChoke && mainChoke->analysed)
    {
        const auto zealotsAtChoke = std::count_if(unitsAndTargets.begin(), unitsAndTargets.end(), [&](const auto &pair) {
            return pair.first->type == UnitTypes::Protoss_Zealot &&
                   pair.first->getDistanceToPosition(mainChoke->centre.x, mainChoke->centre.y) < 250;
        });
        // Enough Zealots to fill the choke may hold it against Zerg despite a bad simulation. The
        // division is whole: a width of 96 gives 3, so four Zealots are needed.
        attack = mainChoke->width / 30 < zealotsAtChoke;
    }

    if (attack)
    {
        attackFrom(cluster, enemies, unitsAndTargets, inside);
        // Only the vanguard cluster commands the Probes, so several clusters don't give them
        // competing orders.
        if (cluster.isVanguardCluster) workerDefense->issueOrders(workerPairs, unitsAndTargets);
        return;
    }
    // This activity is what makes decideAttack ask for the long favourable run next time. The
    // target must be moved before fallBack, which walks units to it.
    cluster.setActivity(UnitCluster::Activity::Regrouping);
    if (Base *main = ours().main) targetPosition = main->mineralLinePoint;
    fallBack(unitsAndTargets, workerPairs);
    if (cluster.isVanguardCluster) workerDefense->issueOrders(workerPairs, unitsAndTargets);
}

void EarlyGameDefendMainBaseSquad::attackFrom(UnitCluster &cluster, EnemySet &enemies, const UnitsAndTargets &unitsAndTargets,
                                              bool inside)
{
    cluster.setActivity(UnitCluster::Activity::Attacking);
    // Undoes the mineral line target left by an earlier retreat. With intruders inside and nobody
    // engaged, the target stays where it is.
    if ((!engagedEnemies.empty() || !inside) && mainChoke) targetPosition = mainChoke->centre;

    // Tested first, so static defence is contained even when enemies are already engaged or
    // inside.
    if (holdsStaticDefense(enemies))
        cluster.containStaticDefense(enemies, targetPosition.x, targetPosition.y);
    else if (!engagedEnemies.empty() || inside || !mainChoke || !mainChoke->analysed)
        cluster.attack(unitsAndTargets, targetPosition.x, targetPosition.y);
    else if (enemies.empty() && Units::enemyUnitCountOfType(UnitTypes::Protoss_Dark_Templar) == 0 &&
             isOwnUnitPassingChoke(*mainChoke, unitClusters))
    {
        // Fighting from the mineral line draws the army off the choke and lets our own unit
        // through. This needs an empty enemy set and no known Dark Templar.
        const Position line = ours().main ? ours().main->mineralLinePoint : targetPosition;
        cluster.attack(unitsAndTargets, line.x, line.y);
    }
    else
        cluster.containChoke(*mainChoke, unitsAndTargets, chokeEnd);
}

void EarlyGameDefendMainBaseSquad::fallBack(const UnitsAndTargets &unitsAndTargets, const std::vector<WorkerDefense::WorkerPair> &workerPairs)
{
    // With pulled Probes, units join their fight. Without them, a unit attacks only once it is
    // within 32 pixels of the target position and passes the weapon range test against its target;
    // until then it keeps walking.
    for (const auto &[unit, target] : unitsAndTargets)
    {
        if (unit->unstick() || !unit->isReady()) continue;
        if (!workerPairs.empty())
        {
            // Fight what the nearest pulled Probe fights.
            std::shared_ptr<UnitImpl> probeTarget;
            int nearest = INT_MAX;
            // The strict comparison keeps the first Probe on a tie.
            for (const auto &[worker, workerTarget] : workerPairs)
                if (const int d = unit->getDistance(worker); d < nearest)
                {
                    nearest = d;
                    probeTarget = workerTarget;
                }
            unit->attack(probeTarget, unitsAndTargets, false, 0);
        }
        else if (target && unit->getDistanceToPosition(targetPosition.x, targetPosition.y) < 32 &&
                 unit->isInEnemyWeaponRange(target, Positions::Invalid, 32))
            unit->attack(target, unitsAndTargets, false, 0);
        else if (targetPosition.isValid())
            unit->moveTo(targetPosition, false);
    }
}
