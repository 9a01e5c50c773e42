/*
 * Collects the neutrals that stand at the start, finds those that block a passage, and updates the
 * map as they are destroyed. Blockers are found from the ground alone, before areas exist; once
 * area ids are known, they become chokepoint drafts between the areas at their doors. Equal
 * neutrals on one spot form a linked stack, of which the tile table holds the bottom, and blockers
 * that touch share a wall number. When a neutral falls, its chokepoints pass to one that still
 * stands, or may open when none does.
 */
#include "BWEM/Map.h"

#include "ChokePointDraft.h"
#include "GridSearch.h"
#include "PathGraph.h"

#include <algorithm>

namespace BWEM
{
    namespace
    {
        // A door of a static building leads somewhere when this many walk tiles lie beyond it; a
        // door of a mineral field needs more, as fields stand in lines along the edge of the ground.
        constexpr int buildingDoorReach = 10;
        constexpr int mineralDoorReach = 400;

        BWAPI::TilePosition footprint(BWAPI::UnitType type) { return {type.tileWidth(), type.tileHeight()}; }

        bool isPitDoor(BWAPI::UnitType type)
        {
            return type == BWAPI::UnitTypes::Special_Pit_Door || type == BWAPI::UnitTypes::Special_Right_Pit_Door;
        }

        // The bottom of a stack has no previous neutral and the top has no next one.
        Neutral *bottomOf(Neutral *n)
        {
            while (n->PreviousStacked()) n = const_cast<Neutral *>(n->PreviousStacked());
            return n;
        }
    }

    // The lists own the neutrals through unique_ptr, so the raw pointers in tileNeutrals and in
    // the stacks stay valid while the lists grow. Initial types, positions and resources are read,
    // so the result describes the start of the match, however late this runs.
    void Map::collectNeutrals()
    {
        tileNeutrals.assign(size_t(tileSize.x) * size_t(tileSize.y), nullptr);
        for (const BWAPI::Unit u : game->getStaticMinerals())
        {
            const BWAPI::UnitType type = u->getInitialType();
            minerals.push_back(std::make_unique<Mineral>(u, type, u->getInitialTilePosition(), footprint(type), u->getInitialResources()));
            registerNeutral(*minerals.back());
        }
        for (const BWAPI::Unit u : game->getStaticGeysers())
        {
            const BWAPI::UnitType type = u->getInitialType();
            geysers.push_back(std::make_unique<Geyser>(u, type, u->getInitialTilePosition(), footprint(type), u->getInitialResources()));
            registerNeutral(*geysers.back());
        }
        for (const BWAPI::Unit u : game->getStaticNeutralUnits())
        {
            const BWAPI::UnitType type = u->getInitialType();
            // The two loops above already took these; taking them again would stack a copy on
            // each.
            if (type.isMineralField() || type == BWAPI::UnitTypes::Resource_Vespene_Geyser) continue;
            if (!type.isBuilding() && !isPitDoor(type)) continue;   // critters, eggs and the like move or hatch
            BWAPI::TilePosition topLeft = u->getInitialTilePosition();
            if (type == BWAPI::UnitTypes::Special_Right_Pit_Door) topLeft.x += 1;
            staticBuildings.push_back(std::make_unique<StaticBuilding>(u, type, topLeft, footprint(type)));
            registerNeutral(*staticBuildings.back());
        }
    }

    // The first neutral on a tile keeps it, and a different one that overlaps it is not recorded
    // there. Of three equal mineral fields on one spot, the tiles hold the first, which links to
    // the second, which links to the third.
    void Map::registerNeutral(Neutral &n)
    {
        // Only the part of the footprint on the map counts.
        for (int y = std::max(0, n.TopLeft().y); y < std::min(tileSize.y, n.TopLeft().y + n.Size().y); ++y)
            for (int x = std::max(0, n.TopLeft().x); x < std::min(tileSize.x, n.TopLeft().x + n.Size().x); ++x)
            {
                const Neutral *&here = tileNeutrals[size_t(x + y * tileSize.x)];
                if (!here)
                {
                    here = &n;
                    continue;
                }
                if (here->Type() != n.Type() || here->TopLeft() != n.TopLeft()) continue;
                // The same neutral again on the same spot: it goes on top of the stack there.
                Neutral *top = const_cast<Neutral *>(here);
                while (top->nextStacked) top = top->nextStacked;
                top->nextStacked = &n;
                n.previousStacked = top;
                // Going on to the next shared tile would find n itself as the top and link it to
                // itself.
                return;
            }
    }

    // A neutral blocks when the ground round it splits into two or more doors that do not connect
    // along obstacles and that each lead to enough ground. A building in the open has a single
    // door, since the flood runs right round it. The returned mask holds 1 for the walkable tiles
    // under blockers.
    std::vector<uint8_t> Map::findBlockingNeutrals()
    {
        const int width = walkSize.x;
        std::vector<uint8_t> blocked(walkable.size(), 0);
        std::vector<uint32_t> marks(walkable.size(), 0);
        uint32_t mark = 0;
        const auto onMapWalk = [&](int x, int y) { return x >= 0 && y >= 0 && x < walkSize.x && y < walkSize.y; };
        const auto free = [&](int x, int y) { return onMapWalk(x, y) && walkable[size_t(x + y * width)] && !onNeutralTile({x, y}); };
        // Ground along a neutral or a lake, where a door's flood may spread.
        const auto alongObstacle = [&](int x, int y) {
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx)
                {
                    const BWAPI::WalkPosition w(x + dx, y + dy);
                    if ((dx || dy) && onMapWalk(w.x, w.y) && (onNeutralTile(w) || lakes[size_t(index(w))])) return true;
                }
            return false;
        };
        // 4-connected flood from (x, y) over the tiles that pass; stops after `limit` tiles.
        std::vector<int> queue;
        // Each flood takes a new mark, so nothing needs clearing and the caller can read from
        // marks which tiles the last flood reached. One step can overshoot the limit, so the
        // result is capped: with a limit of 10, 9 queued tiles can grow to 12 and count as 10.
        const auto flood = [&](BWAPI::WalkPosition from, auto passes, size_t limit) {
            ++mark;
            queue.assign(1, index(from));
            marks[size_t(queue[0])] = mark;
            for (size_t k = 0; k < queue.size() && queue.size() < limit; ++k)
            {
                const int x = queue[k] % width;
                const int y = queue[k] / width;
                for (const BWAPI::WalkPosition d : {BWAPI::WalkPosition(0, -1), BWAPI::WalkPosition(-1, 0), BWAPI::WalkPosition(1, 0), BWAPI::WalkPosition(0, 1)})
                {
                    const int nx = x + d.x;
                    const int ny = y + d.y;
                    // The order matters: passes rejects tiles off the map, for which marks must
                    // not be read.
                    if (!passes(nx, ny) || marks[size_t(nx + ny * width)] == mark) continue;
                    marks[size_t(nx + ny * width)] = mark;
                    queue.push_back(nx + ny * width);
                }
            }
            return std::min(queue.size(), limit);
        };

        std::vector<Neutral *> candidates;
        for (const auto &b : staticBuildings) candidates.push_back(b.get());
        for (const auto &m : minerals) candidates.push_back(m.get());
        for (Neutral *n : candidates)
        {
            if (n->nextStacked) continue;   // a stack is tested once, by its top
            const int x0 = n->TopLeft().x * 4;
            const int y0 = n->TopLeft().y * 4;
            const int x1 = (n->TopLeft().x + n->Size().x) * 4;   // one past the footprint
            const int y1 = (n->TopLeft().y + n->Size().y) * 4;
            // The free tiles one step outside the footprint, corners included. A 2 x 1 field at
            // tile (10, 5) covers walk tiles 40 to 47 by 20 to 23, so its border has at most 28
            // tiles.
            std::vector<BWAPI::WalkPosition> border;
            for (int y = y0 - 1; y <= y1; ++y)
                for (int x = x0 - 1; x <= x1; ++x)
                    if ((y == y0 - 1 || y == y1 || x == x0 - 1 || x == x1) && free(x, y)) border.emplace_back(x, y);

            // Doors: the ground along the neutral split by what touches it (cliffs, sea).
            std::vector<BWAPI::WalkPosition> doors;
            // The flood marks its own start, so each round removes at least one border tile and
            // the loop ends. The border tiles it reached belong to the same door.
            while (!border.empty())
            {
                const BWAPI::WalkPosition door = border.back();
                doors.push_back(door);
                flood(door, [&](int x, int y) { return free(x, y) && alongObstacle(x, y); }, SIZE_MAX);
                std::erase_if(border, [&](BWAPI::WalkPosition w) { return marks[size_t(index(w))] == mark; });
            }
            if (doors.size() < 2) continue;

            const size_t reach = dynamic_cast<const Mineral *>(n) ? mineralDoorReach : buildingDoorReach;
            std::vector<BWAPI::WalkPosition> trueDoors;
            for (const BWAPI::WalkPosition door : doors)
                if (flood(door, free, reach) >= reach) trueDoors.push_back(door);
            if (trueDoors.size() < 2) continue;

            // The whole stack takes the result, since any member may be the one left standing.
            for (Neutral *s = bottomOf(n); s; s = s->nextStacked)
            {
                s->blocking = true;
                s->trueDoors = trueDoors;
            }
            for (int y = std::max(0, y0); y < std::min(walkSize.y, y1); ++y)
                for (int x = std::max(0, x0); x < std::min(width, x1); ++x)
                    if (walkable[size_t(x + y * width)]) blocked[size_t(x + y * width)] = 1;
        }
        numberWalls(candidates);
        return blocked;
    }

    // Spreads a number from each unnumbered blocker to those it touches, directly or through
    // others. A negative wall means no number, which is how neutrals that block nothing stay.
    // Stacked neutrals share a footprint and therefore a wall.
    void Map::numberWalls(const std::vector<Neutral *> &candidates)
    {
        // Blocking neutrals whose footprints overlap or touch (corners included) form one wall.
        std::vector<Neutral *> blockers;
        for (Neutral *n : candidates)
            if (n->blocking) blockers.push_back(n);
        // The + 1 lets adjacent footprints count: a right edge at tile 11 touches a left edge at
        // 12, but not one at 13.
        const auto touch = [](const Neutral &a, const Neutral &b) {
            return a.TopLeft().x <= b.BottomRight().x + 1 && b.TopLeft().x <= a.BottomRight().x + 1 &&
                   a.TopLeft().y <= b.BottomRight().y + 1 && b.TopLeft().y <= a.BottomRight().y + 1;
        };
        int walls = 0;
        for (Neutral *n : blockers)
        {
            if (n->wall >= 0) continue;
            n->wall = walls++;
            std::vector<Neutral *> queue{n};
            for (size_t k = 0; k < queue.size(); ++k)
                for (Neutral *m : blockers)
                    if (m->wall < 0 && touch(*queue[k], *m))
                    {
                        m->wall = n->wall;
                        queue.push_back(m);
                    }
        }
    }

    // Runs within buildAreas, once the area ids are set. Only the top of each stack is listed, so
    // a stack is handled once.
    void Map::makePseudoChokePoints(std::vector<ChokePointDraft> &drafts)
    {
        const int width = walkSize.x;
        std::vector<Neutral *> blockers;
        for (const auto &b : staticBuildings)
            if (b->blocking && !b->nextStacked) blockers.push_back(b.get());
        for (const auto &m : minerals)
            if (m->blocking && !m->nextStacked) blockers.push_back(m.get());

        for (Neutral *n : blockers)
        {
            std::vector<Area::id> doorAreas;
            for (const BWAPI::WalkPosition door : n->trueDoors)
                if (const Area *a = GetNearestArea(door)) doorAreas.push_back(a->Id());
            for (Neutral *s = bottomOf(n); s; s = s->nextStacked) s->blockedAreas = doorAreas;

            // The spot: the neutral's centre, or the nearest walk tile of some id from there.
            const BWAPI::WalkPosition centre(n->Pos());
            const int found = walkSearch->run(centre.x, centre.y, [](int) { return true; }, [&](int t) { return areaIds[size_t(t)] != 0; });
            const BWAPI::WalkPosition spot = found >= 0 ? BWAPI::WalkPosition(found % width, found / width) : centre;
            for (size_t i = 1; i < doorAreas.size(); ++i)
                for (size_t j = 0; j < i && doorAreas[j] != doorAreas[i]; ++j)
                {
                    ChokePointDraft &d = drafts.emplace_back();
                    d.a = std::min(doorAreas[i], doorAreas[j]);
                    d.b = std::max(doorAreas[i], doorAreas[j]);
                    for (BWAPI::WalkPosition &node : d.nodes) node = spot;
                    d.geometry.push_back(spot);
                    // The bottom is named because a chokepoint passes upwards through nextStacked
                    // when its neutral falls.
                    d.blockingNeutral = bottomOf(n);
                }
        }
    }

    // Takes the neutral out of its list, the areas, the bases, the tiles and its stack, then hands
    // on or opens the chokepoints it blocked. Geysers are not searched, and a unit that matches
    // nothing changes nothing.
    void Map::onNeutralDestroyed(BWAPI::Unit unit)
    {
        Neutral *gone = nullptr;
        std::unique_ptr<Neutral> owned;
        const auto take = [&](auto &list) {
            for (auto it = list.begin(); it != list.end() && !gone; ++it)
                if ((*it)->Unit() == unit)
                {
                    gone = it->get();
                    // Ownership moves out before the erase, because gone is still read until the
                    // end of this method.
                    owned.reset(it->release());
                    list.erase(it);
                    return;
                }
        };
        take(minerals);
        if (!gone) take(staticBuildings);
        if (!gone) return;

        for (Area &area : areas)
        {
            std::erase(area.minerals, gone);
            for (Base &base : area.bases)
            {
                std::erase(base.minerals, gone);
                std::erase(base.blockingMinerals, gone);
            }
        }
        // Tiles hold only the bottom of a stack, so they change just when that one falls.
        for (const Neutral *&here : tileNeutrals)
            if (here == gone) here = gone->nextStacked;
        // gone keeps its own links, as the hand-over below still reads nextStacked.
        if (gone->previousStacked) gone->previousStacked->nextStacked = gone->nextStacked;
        if (gone->nextStacked) gone->nextStacked->previousStacked = gone->previousStacked;

        // The chokepoints it blocked pass to the neutral above it, else to another standing neutral
        // of its wall between the same two areas (a wall of several neutrals stands until the
        // last falls); they open when none is left.
        const auto standingOfWall = [&](const ChokePoint &cp) -> const Neutral * {
            // gone has left the lists, so it cannot be picked. Both areas must match: a neutral of
            // this wall that stands between areas 2 and 5 does not hold a chokepoint between 2 and
            // 7.
            const auto blocksBoth = [&](const Neutral &n) {
                const auto &areas = n.blockedAreas;
                return n.blocking && n.wall == gone->wall &&
                       std::find(areas.begin(), areas.end(), cp.areas.first->Id()) != areas.end() &&
                       std::find(areas.begin(), areas.end(), cp.areas.second->Id()) != areas.end();
            };
            for (const auto &b : staticBuildings)
                if (blocksBoth(*b)) return bottomOf(b.get());
            for (const auto &m : minerals)
                if (blocksBoth(*m)) return bottomOf(m.get());
            return nullptr;
        };
        bool opened = false;
        for (ChokePoint &cp : chokePoints)
        {
            if (cp.blockingNeutral != gone) continue;
            cp.blockingNeutral = gone->nextStacked;
            if (!cp.blockingNeutral && gone->wall >= 0) cp.blockingNeutral = standingOfWall(cp);
            // With automaticPathUpdate off, the chokepoint stays blocked and the area ids and
            // paths are left as they are.
            if (!cp.blockingNeutral && automaticPathUpdate)
            {
                cp.blocked = false;
                opened = true;
            }
        }
        // Kept until reset, because the footprints of neutrals that fell earlier are needed when
        // the last of their wall opens the passage. It is added before the loop below so that its
        // own ground is included.
        destroyed.push_back(std::move(owned));
        if (!opened) return;

        // The ground the wall stood on joins the first area each neutral stood against.
        for (const auto &n : destroyed)
        {
            if (n->wall != gone->wall || n->blockedAreas.empty()) continue;
            const Area::id to = n->blockedAreas.front();
            // Only tiles still marked as blocked change, so where fallen footprints overlap, the
            // first to fall decides.
            for (int y = std::max(0, n->TopLeft().y * 4); y < std::min(walkSize.y, (n->TopLeft().y + n->Size().y) * 4); ++y)
                for (int x = std::max(0, n->TopLeft().x * 4); x < std::min(walkSize.x, (n->TopLeft().x + n->Size().x) * 4); ++x)
                    if (areaIds[size_t(x + y * walkSize.x)] == blockedAreaId) areaIds[size_t(x + y * walkSize.x)] = to;
        }
        computeTileAreaIds();
        if (paths) paths->update();
    }

    // Both entry points search minerals and static buildings, so a unit reported through either
    // one is found.
    void Map::OnMineralDestroyed(BWAPI::Unit unit) { onNeutralDestroyed(unit); }

    void Map::OnStaticBuildingDestroyed(BWAPI::Unit unit) { onNeutralDestroyed(unit); }
}
