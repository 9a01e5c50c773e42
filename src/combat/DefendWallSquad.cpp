/*
 * Gathers threats around the wall's gap, in the main's areas and in the natural's area, then sends
 * the cluster at them as one group. Enemies well outside the wall are filtered out before any
 * target is chosen. With nobody left to fight, the cluster returns to the gap, or to the main's
 * centre while any of its units is still outside. Each call searches afresh, so no enemy list is
 * carried between clusters or frames.
 */
#include "combat/DefendWallSquad.h"

#include "combat/BaseThreat.h"
#include "map/Base.h"
#include "map/Map.h"
#include "map/MapSpecificOverride.h"
#include "map/PlayerBases.h"
#include "placement/BuildingPlacement.h"
#include "shell/Geo.h"
#include "units/Units.h"

#include <BWAPI/Game.h>
#include <BWEM/Map.h>

#include <algorithm>
#include <climits>

using namespace BWAPI;

namespace
{
    TilePosition tileOf(const UnitImpl &unit) { return unit.buildTile.isValid() ? unit.buildTile : TilePosition(unit.tileX, unit.tileY); }

    // A natural named by the map override wins over the detected one. The result can be null, so
    // both callers test it before reading its area.
    Base *ourNatural(const PlayerBases &ours)
    {
        if (Base *natural = Map::mapSpecificOverride ? Map::mapSpecificOverride->getNatural(ours.main) : nullptr) return natural;
        return ours.natural;
    }
}

// The wall's gap while enemies stand near it. Otherwise the enemy nearest to the gap inside our
// main or natural: a main with a second way in is entered far from the wall, and measured from the
// gap the target choice would drop such enemies as off the army's way.
Position DefendWallSquad::attackAim(const std::set<std::shared_ptr<UnitImpl>> &enemies, const PlayerBases &ours) const
{
    std::set<const BWEM::Area *> baseAreas;
    if (const auto areas = Map::baseAreas.find(ours.main); areas != Map::baseAreas.end()) baseAreas = areas->second;
    if (const Base *natural = ourNatural(ours)) baseAreas.insert(natural->area);

    Position aim = targetPosition;
    int nearest = INT_MAX;
    for (const auto &enemy : enemies)
    {
        const int d = int(Geo::approxDistance(enemy->position.x - targetPosition.x, enemy->position.y - targetPosition.y));
        // One enemy this close settles the aim, even if an earlier one in the loop had already
        // moved it. With enemies at 500 pixels in the main and 230 at the gap, the aim is the gap
        // in either order.
        if (d <= 240) return targetPosition;
        const BWEM::Area *area = BWEM::Map::Instance().GetArea(WalkPosition(enemy->position.x / 8, enemy->position.y / 8));
        if (d < nearest && baseAreas.contains(area))
        {
            nearest = d;
            aim = enemy->position;
        }
    }
    // Still the gap if no enemy stood in the main's or natural's areas.
    return aim;
}

DefendWallSquad::DefendWallSquad() : UnitSquad("Defend wall"), wall(BuildingPlacement::getWall())
{
    targetPosition = wall.gapCenter;
}

void DefendWallSquad::execute(UnitCluster &cluster)
{
    const PlayerBases &ours = Map::getPlayerBases(BroodwarPtr->self());
    Units::UnitSet found;
    Units::enemyUnitsInRadius(found, 240, targetPosition.x, targetPosition.y, isBaseThreat);
    if (const auto areas = Map::baseAreas.find(ours.main); areas != Map::baseAreas.end())
        for (const BWEM::Area *area : areas->second) Units::enemyUnitsInArea(found, area, isBaseThreat);
    if (const Base *natural = ourNatural(ours)) Units::enemyUnitsInArea(found, natural->area, isBaseThreat);

    // The searches above can overlap, for example at the gap; a set holds each enemy once.
    std::set<std::shared_ptr<UnitImpl>> enemies;
    for (const auto &enemy : found)
    {
        // Enemies more than two steps outside the wall are left alone.
        const TilePosition t = tileOf(*enemy);
        if (wall.outsideTiles.contains(t) && !wall.nearOutsideTiles.contains(t)) continue;
        enemies.insert(enemy);
    }

    if (!enemies.empty())
    {
        const Position aim = attackAim(enemies, ours);
        const UnitsAndTargets unitsAndTargets = cluster.selectTargets(enemies, false, aim.x, aim.y);
        cluster.setActivity(UnitCluster::Activity::Attacking);
        cluster.attack(unitsAndTargets, aim.x, aim.y);
        return;
    }

    cluster.setActivity(UnitCluster::Activity::Moving);
    // A single unit outside turns the whole cluster towards the main's centre, because walking to
    // the gap could leave that unit on the outer side.
    const bool anyOutside = std::any_of(cluster.units.begin(), cluster.units.end(),
                                        [&](const auto &unit) { return wall.outsideTiles.contains(tileOf(*unit)); });
    if (anyOutside && ours.main) cluster.move(ours.main->centre.x, ours.main->centre.y);
    else cluster.move(targetPosition.x, targetPosition.y);
}
