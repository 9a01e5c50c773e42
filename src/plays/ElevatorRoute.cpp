// Where an elevator can run at a base: an edge tile inside the base far from its chokes, and the
// nearest good tile below it that belongs to neither the base nor its natural.
#include "plays/Elevator.h"

#include "map/Base.h"
#include "map/Choke.h"
#include "map/Map.h"
#include "map/PlayerBases.h"
#include "map/Walkability.h"

#include <BWEM/Area.h>
#include <BWEM/Map.h>

#include <algorithm>
#include <vector>

using namespace BWAPI;

namespace
{
    // isValid comes first so that the tile lookup is not made with coordinates off the map.
    bool walkableTile(int x, int y) { return TilePosition(x, y).isValid() && Map::tileSet(Walkability::walkable, x, y); }

    int approx(Position a, Position b) { return a.getApproxDistance(b); }

    Position centreOf(TilePosition t) { return {t.x * 32 + 16, t.y * 32 + 16}; }

    std::set<const BWEM::Area *> areasOf(Base *base)
    {
        // A start location may span several areas, all of which count as the base; other bases
        // have just their own.
        if (base->isStartLocation())
            if (const auto found = Map::baseAreas.find(base); found != Map::baseAreas.end()) return found->second;
        return {base->area};
    }

    const BWEM::Area *naturalAreaOf(Base *base)
    {
        for (const StartLocation &location : Map::startLocations)
            if (location.main == base && location.natural) return location.natural->area;
        return nullptr;
    }

    bool isOuterTile(TilePosition t, const std::set<const BWEM::Area *> &excluded)
    {
        if (!ElevatorRoute::isGoodDropTile(t)) return false;
        if (Map::tileSet(Map::unreachableTiles, t.x, t.y) || Map::tileSet(Map::enclosedAreaTiles, t.x, t.y)) return false;
        const BWEM::Area *area = BWEM::Map::Instance().GetArea(t);
        // GetArea gives null for a tile that belongs to no area, and such a tile is refused.
        return area && !excluded.count(area);
    }
}

namespace ElevatorRoute
{
    bool isGoodDropTile(TilePosition t)
    {
        if (!walkableTile(t.x, t.y)) return false;
        int open = 0;
        for (const auto &[dx, dy] : {std::pair{-1, -1}, {1, -1}, {-1, 1}, {1, 1}})
            if (walkableTile(t.x + dx, t.y + dy)) ++open;
        // At least three of the four diagonal neighbours must be walkable. Neighbours off the map
        // count as closed, so a tile on the map's border, with two at most, never passes.
        return open > 2;
    }

    std::pair<TilePosition, TilePosition> routeTiles(Base *base)
    {
        // Lies outside even the largest map of 256 tiles, so callers recognize "no route" by
        // isValid.
        const TilePosition none(1000, 1000);
        if (!base) return {none, none};
        const std::set<const BWEM::Area *> areas = areasOf(base);

        // A set, because a choke between two of the base's own areas is met twice but must weigh
        // once.
        std::set<const Choke *> chokes;
        for (const BWEM::Area *area : areas)
        {
            if (!area) continue;
            for (const BWEM::ChokePoint *chokePoint : area->ChokePoints())
                if (const Choke *choke = Map::chokeOf(chokePoint); choke && choke->analysed) chokes.insert(choke);
        }

        // Far from the base centre and from its ways in: where the enemy looks last.
        std::vector<std::pair<long, TilePosition>> candidates;
        for (const BWEM::Area *area : areas)
        {
            const auto edge = Map::edgeTilesByArea.find(area);
            if (edge == Map::edgeTilesByArea.end()) continue;
            for (const TilePosition t : edge->second)
            {
                if (!isGoodDropTile(t)) continue;
                const Position c = centreOf(t);
                // The distance to the centre weighs twice for each choke, to keep pace with the
                // sum below. With two chokes, 400 pixels from the centre and 600 and 900 from the
                // chokes, the score is 400 * 2 * 2 + 1500 = 3100.
                long score = long(approx(c, base->centre)) * long(chokes.size()) * 2;
                for (const Choke *choke : chokes) score += approx(c, choke->centre);
                candidates.emplace_back(score, t);
            }
        }
        // Without chokes each score is 0, and the stable sort then keeps the order in which the
        // tiles were collected.
        std::stable_sort(candidates.begin(), candidates.end(), [](const auto &a, const auto &b) { return a.first > b.first; });

        std::set<const BWEM::Area *> excluded = areas;
        if (base->isStartLocation())
            if (const BWEM::Area *natural = naturalAreaOf(base)) excluded.insert(natural);

        for (const auto &[score, inner] : candidates)
        {
            SpiralIterator spiral;
            // The search ends at the first match, so a better inner tile wins even if a later one
            // has its outer tile closer. When n passes 8 without a match, the next inner tile is
            // tried.
            for (spiral.next(); spiral.n <= 8; spiral.next())
            {
                const TilePosition outer(inner.x + spiral.dx, inner.y + spiral.dy);
                if (isOuterTile(outer, excluded)) return {inner, outer};
            }
        }
        return {none, none};
    }
}
