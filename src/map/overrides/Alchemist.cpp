/*
 * Corrects areas, main chokes and naturals on one map by following ground paths. adjustMainAreas
 * widens the main's areas for a single start tile. onEnemyMainFound needs both mains known: it
 * takes the chokes on the path between them, sets a main choke for either side, and uses these
 * chokes and ground distances to choose the naturals. With a main or a path lacking, both methods
 * return without changing anything.
 */
#include "map/overrides/Overrides.h"

#include "map/Map.h"
#include "map/PathFinding.h"

#include <BWAPI/Game.h>
#include <BWAPI/Player.h>
#include <BWEM/Map.h>

#include <climits>

namespace
{
    int topHeight(const BWEM::Area *area)
    {
        const BWAPI::WalkPosition top = area->Top();
        // Area tops come in walk tiles, four to a build tile along each axis: (470, 206) becomes
        // (117, 51).
        return BWAPI::BroodwarPtr->getGroundHeight(top.x / 4, top.y / 4);
    }

    BWEM::CPPath dragoonPath(int mode, BWAPI::Position a, BWAPI::Position b)
    {
        return PathFinding::getChokePath(mode, a.x, a.y, b.x, b.y, BWAPI::UnitTypes::Protoss_Dragoon);
    }

    // The best natural by ground distance from the main, a later base winning ties.
    struct NaturalSearch
    {
        Base *best = nullptr;
        int bestDistance = INT_MAX;
        // False when the base is out of the running.
        bool offer(Base *base, Base *main)
        {
            const int d = PathFinding::getGroundDistance(1, main->centre.x, main->centre.y, base->centre.x, base->centre.y,
                                                         BWAPI::UnitTypes::Protoss_Probe);
            // A distance of -1 is refused along with longer ones. An equal distance passes, which
            // is what lets the later base win a tie.
            if (d == -1 || d > bestDistance) return false;
            best = base;
            bestDistance = d;
            return true;
        }
    };
}

void Alchemist::adjustMainAreas(std::set<const BWEM::Area *> &areas)
{
    const BWAPI::TilePosition start = BWAPI::BroodwarPtr->self()->getStartLocation();
    Base *main = Map::getMyMain();
    if (start != BWAPI::TilePosition(117, 51) || !main) return;
    const auto path = dragoonPath(0, main->centre, BWAPI::Position(15, 15));
    if (path.empty()) return;
    const int startHeight = BWAPI::BroodwarPtr->getGroundHeight(start.x, start.y);
    // The first choke on the path joins two areas; an area level with the start tile is added, one
    // on other ground is not.
    for (const BWEM::Area *area : {path.front()->GetAreas().first, path.front()->GetAreas().second})
        if (topHeight(area) == startHeight) areas.insert(area);
}

void Alchemist::onEnemyMainFound()
{
    Base *myMain = Map::getMyMain();
    BWAPI::Player enemy = BWAPI::BroodwarPtr->enemy();
    Base *enemyMain = enemy ? Map::getPlayerBases(enemy).main : nullptr;
    if (!myMain || !enemyMain) return;
    const auto path = dragoonPath(1, myMain->centre, enemyMain->centre);
    // Both mains in one area: no chokes between them to re-derive.
    if (path.empty()) return;

    Choke *myChoke = nullptr;
    for (const auto *cp : path)
        if (Choke *c = Map::chokeOf(cp); c && c->ramp)
        {
            myChoke = c;
            break;
        }
    if (!myChoke) myChoke = Map::chokeOf(path.front());
    Map::setMyMainChoke(myChoke);

    Choke *enemyChoke = nullptr;
    // Read from the enemy's end, so the ramp nearest their main wins; with a single ramp on the
    // path both sides get the same choke.
    for (auto it = path.rbegin(); it != path.rend(); ++it)
        if (Choke *c = Map::chokeOf(*it); c && c->ramp)
        {
            enemyChoke = c;
            break;
        }
    if (!enemyChoke) enemyChoke = Map::chokeOf(path.back());
    Map::setEnemyMainChoke(enemyChoke);

    NaturalSearch mine, theirs;
    for (Base *base : Map::bases)
    {
        if (base == myMain || base == enemyMain || base->gasLeft <= 0) continue;
        if (!Map::pathCrossesChoke(myMain->centre, base->centre, myChoke) && !mine.offer(base, myMain)) continue;
        if (Map::pathCrossesChoke(enemyMain->centre, base->centre, enemyChoke)) theirs.offer(base, enemyMain);
    }
    // A natural set earlier stays when the search found no candidate.
    if (mine.best) Map::getPlayerBases(BWAPI::BroodwarPtr->self()).natural = mine.best;
    if (theirs.best) Map::getPlayerBases(enemy).natural = theirs.best;
}
