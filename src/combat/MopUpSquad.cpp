/*
 * Steers the squad that hunts down what remains of the enemy. For each cluster, execute first
 * tries to fight what stands within 750 pixels of the vanguard, and when no unit finds a target it
 * asks nextGoal, which tries its sources in a fixed order and returns the first valid position.
 * The helpers report finding nothing as an Invalid position, so their results need a check before
 * use. The goal is stored in targetPosition, which the next fight hands to target selection.
 */
#include "combat/MopUpSquad.h"

#include "map/Base.h"
#include "map/Map.h"
#include "map/NavGrid.h"
#include "map/PathFinding.h"
#include "map/PlayerBases.h"
#include "shell/FrameCounter.h"
#include "shell/Geo.h"
#include "units/Units.h"

#include <BWAPI/Game.h>

#include <algorithm>
#include <climits>

using namespace BWAPI;

namespace
{
    Position ourMainCentre()
    {
        const Base *main = Map::getPlayerBases(BroodwarPtr->self()).main;
        return main ? main->centre : Positions::Invalid;
    }

    // Flying buildings are measured in a straight line, the others along a Dragoon's ground path.
    // A ground distance of -1 is passed over, since it would otherwise win as the shortest.
    Position nearestEnemyBuilding(Position from)
    {
        std::shared_ptr<UnitImpl> best;
        int bestDistance = INT_MAX;
        for (const auto &enemy : Units::enemyUnits)
        {
            if (!enemy->type.isBuilding() || !enemy->presentAtPosition || !enemy->position.isValid()) continue;
            const int d = enemy->flying ? int(Geo::approxDistance(enemy->position.x - from.x, enemy->position.y - from.y))
                                        : PathFinding::getGroundDistance(0, from.x, from.y, enemy->position.x, enemy->position.y,
                                                                         UnitTypes::Protoss_Dragoon);
            if (d != -1 && d < bestDistance)
            {
                best = enemy;
                bestDistance = d;
            }
        }
        if (!best) return Positions::Invalid;
        // Buildings near one base all lead to that base's centre, so losing one of them does not
        // shift the goal.
        if (const Base *base = Map::baseNear(best->position.x, best->position.y)) return base->centre;
        return best->position;
    }

    Position oldExpansionSite()
    {
        const Player enemy = BroodwarPtr->enemy();
        if (!enemy) return Positions::Invalid;
        const Base *best = nullptr;
        // At frame 12000 a base qualifies if it was last scouted at frame 7000 or earlier, and the
        // one waiting longest wins. Before frame 5000 the limit is negative, so even a value of 0
        // does not qualify.
        for (const Base *base : Map::getPlayerBases(enemy).groundExpansions)
            if (base->lastScouted <= currentFrame - 5000 && (!best || base->lastScouted < best->lastScouted)) best = base;
        return best ? best->centre : Positions::Invalid;
    }

    // The reachable tile seen least recently, by the thousand frames.
    Position staleTile()
    {
        // Reach is judged by the navigation grid of our main, so without a known main there is no
        // tile to offer.
        const Position main = ourMainCentre();
        if (!main.isValid()) return Positions::Invalid;
        NavGrid *grid = PathFinding::getNavGrid(true, main.x, main.y);
        if (!grid) return Positions::Invalid;
        int best = INT_MAX;
        Position tile = Positions::Invalid;
        for (int y = 0; y < Map::height; ++y)
            for (int x = 0; x < Map::width; ++x)
            {
                // Tiles seen at frames 3100 and 3900 both count as 3, and the first in row order
                // wins the tie, so small differences do not move the goal about.
                const int v = Map::lastSeenFrame[std::size_t(Map::tileIndex(x, y))] / 1000;
                if (v >= best) continue;
                const NavGrid::GridNode *node = grid->nodeAt(x, y);
                if (!node || node->cost == 0xFFFF) continue;
                best = v;
                tile = Position(x * 32 + 16, y * 32 + 16);
            }
        return tile;
    }
}

// The target is Invalid while our main is unknown; execute replaces it once it has a goal.
MopUpSquad::MopUpSquad() : UnitSquad("Mop Up") { targetPosition = ourMainCentre(); }

Position MopUpSquad::nextGoal(Position from) const
{
    if (const Position building = nearestEnemyBuilding(from); building.isValid()) return building;
    const Player enemy = BroodwarPtr->enemy();
    // Start locations matter only until the enemy's main is known. When none is left unscouted,
    // the search goes on to the expansions.
    if (!enemy || !Map::getPlayerBases(enemy).main)
    {
        const auto unscouted = Map::getUnscoutedStartingBases();
        if (!unscouted.empty()) return (*unscouted.begin())->centre;
    }
    if (const Position site = oldExpansionSite(); site.isValid()) return site;
    return staleTile();
}

void MopUpSquad::execute(UnitCluster &cluster)
{
    if (!cluster.vanguard) return;
    const Position v = cluster.vanguard->position;
    Units::UnitSet near;
    Units::enemyUnitsInRadius(near, 750, v.x, v.y);
    if (!near.empty())
    {
        std::set<std::shared_ptr<UnitImpl>> enemies(near.begin(), near.end());
        recordEngagedEnemies(enemies);
        const UnitsAndTargets unitsAndTargets = cluster.selectTargets(enemies, false, targetPosition.x, targetPosition.y);
        // Enemies nearby are not enough: if no unit was given a target, the cluster goes on
        // searching instead of attacking nothing.
        const bool anyTarget = std::any_of(unitsAndTargets.begin(), unitsAndTargets.end(), [](const auto &p) { return p.second != nullptr; });
        if (anyTarget)
        {
            cluster.setActivity(UnitCluster::Activity::Attacking);
            cluster.attack(unitsAndTargets, targetPosition.x, targetPosition.y);
            return;
        }
    }

    const Position goal = nextGoal(v);
    if (!goal.isValid())
    {
        // With nowhere left to search the target returns to our main, but the cluster gets no
        // order here.
        targetPosition = ourMainCentre();
        return;
    }
    targetPosition = goal;
    cluster.setActivity(UnitCluster::Activity::Moving);
    cluster.move(goal.x, goal.y);
}
