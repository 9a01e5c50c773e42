#include "BWEM/Map.h"

#include "ChokePointGeometry.h"
#include "PathGraph.h"

#include <algorithm>
#include <numeric>

namespace BWEM
{
    namespace
    {
        // A neutral building nothing builds stands on the ground until destroyed (the infested
        // command center is the exception: a player's building that starts neutral-looking).
        bool isStaticBuilding(BWAPI::UnitType type)
        {
            return type.isBuilding() && !type.isMineralField() && !type.isResourceContainer() &&
                   type.whatBuilds().first == BWAPI::UnitTypes::None &&
                   type != BWAPI::UnitTypes::Zerg_Infested_Command_Center;
        }

        BWAPI::TilePosition footprint(BWAPI::UnitType type) { return {type.tileWidth(), type.tileHeight()}; }

        // Footprints that overlap or touch (corners included) form one wall.
        bool touch(const Neutral &a, const Neutral &b)
        {
            return a.TopLeft().x <= b.BottomRight().x + 1 && b.TopLeft().x <= a.BottomRight().x + 1 &&
                   a.TopLeft().y <= b.BottomRight().y + 1 && b.TopLeft().y <= a.BottomRight().y + 1;
        }
    }

    void Map::collectNeutrals()
    {
        for (const BWAPI::Unit u : game->getStaticMinerals())
            minerals.push_back(std::make_unique<Mineral>(u, u->getInitialType(), u->getInitialTilePosition(),
                                                         footprint(u->getInitialType()), u->getInitialResources()));
        for (const BWAPI::Unit u : game->getStaticGeysers())
            geysers.push_back(std::make_unique<Geyser>(u, u->getInitialType(), u->getInitialTilePosition(),
                                                       footprint(u->getInitialType()), u->getInitialResources()));
        for (const BWAPI::Unit u : game->getStaticNeutralUnits())
            if (isStaticBuilding(u->getInitialType()))
                staticBuildings.push_back(std::make_unique<StaticBuilding>(u, u->getInitialType(), u->getInitialTilePosition(),
                                                                           footprint(u->getInitialType())));

        // Blocking neutrals in host order: small mineral fields and static buildings.
        const auto blocking = [&](BWAPI::Unit u) -> const Neutral * {
            for (const auto &m : minerals)
                if (m->Unit() == u && m->InitialAmount() <= smallMineralAmount) return m.get();
            for (const auto &b : staticBuildings)
                if (b->Unit() == u) return b.get();
            return nullptr;
        };
        for (const BWAPI::Unit u : game->getStaticNeutralUnits())
            if (const Neutral *n = blocking(u)) blockers.push_back(n);
        for (const auto &m : minerals)
            if (m->InitialAmount() <= smallMineralAmount && std::find(blockers.begin(), blockers.end(), m.get()) == blockers.end())
                blockers.push_back(m.get());
        std::erase_if(blockers, [](const Neutral *n) { return n->Size().x <= 0 || n->Size().y <= 0; });
    }

    void Map::buildWalls(const std::vector<uint8_t> &walkable)
    {
        // Group the blocking neutrals that touch.
        std::vector<size_t> group(blockers.size());
        std::iota(group.begin(), group.end(), size_t(0));
        const auto find = [&](size_t i) {
            while (group[i] != i) i = group[i] = group[group[i]];
            return i;
        };
        for (size_t i = 0; i < blockers.size(); ++i)
            for (size_t j = i + 1; j < blockers.size(); ++j)
                if (touch(*blockers[i], *blockers[j]))
                {
                    const size_t a = find(i);
                    const size_t b = find(j);
                    if (a != b) group[std::max(a, b)] = std::min(a, b);
                }

        const int width = walkSize.x;
        for (size_t g = 0; g < blockers.size(); ++g)
        {
            if (find(g) != g) continue;
            Wall wall;
            for (size_t i = g; i < blockers.size(); ++i)
                if (find(i) == g) wall.members.push_back(blockers[i]);

            std::vector<int> tiles;
            for (const Neutral *n : wall.members)
            {
                const BWAPI::WalkPosition from(n->TopLeft());
                const BWAPI::WalkPosition to(n->TopLeft() + n->Size());
                for (int y = std::max(0, from.y); y < std::min(walkSize.y, to.y); ++y)
                    for (int x = std::max(0, from.x); x < std::min(width, to.x); ++x) tiles.push_back(x + y * width);
            }
            std::sort(tiles.begin(), tiles.end());
            tiles.erase(std::unique(tiles.begin(), tiles.end()), tiles.end());
            if (tiles.empty()) continue;

            // The areas the wall stands between.
            std::vector<Area::id> sides;
            for (const int t : tiles)
            {
                const int x = t % width;
                const int y = t / width;
                const int neighbours[4] = {y > 0 ? t - width : -1, x > 0 ? t - 1 : -1, x + 1 < width ? t + 1 : -1,
                                           y + 1 < walkSize.y ? t + width : -1};
                for (const int n : neighbours)
                    if (n >= 0 && walkable[size_t(n)] && areaIds[size_t(n)] > 0) sides.push_back(areaIds[size_t(n)]);
            }
            std::sort(sides.begin(), sides.end());
            sides.erase(std::unique(sides.begin(), sides.end()), sides.end());
            if (sides.size() < 2) continue;

            int end1 = 0;
            int centre = 0;
            int end2 = 0;
            detail::extremesAndCentre(tiles, width, end1, centre, end2);
            for (size_t a = 0; a < sides.size(); ++a)
                for (size_t b = a + 1; b < sides.size(); ++b)
                {
                    ChokePoint &cp = chokePoints.emplace_back();
                    cp.index = int(chokePoints.size()) - 1;
                    cp.areas = {&areas[size_t(sides[a] - 1)], &areas[size_t(sides[b] - 1)]};
                    cp.nodes[ChokePoint::end1] = BWAPI::WalkPosition(end1 % width, end1 / width);
                    cp.nodes[ChokePoint::middle] = BWAPI::WalkPosition(centre % width, centre / width);
                    cp.nodes[ChokePoint::end2] = BWAPI::WalkPosition(end2 % width, end2 / width);
                    for (const int t : tiles) cp.geometry.emplace_back(t % width, t / width);
                    cp.blockingNeutral = wall.members.front();
                    wall.chokePoints.push_back(cp.index);
                }
            walls.push_back(std::move(wall));
        }
    }

    void Map::onNeutralDestroyed(BWAPI::Unit unit)
    {
        bool opened = false;
        for (Wall &wall : walls)
        {
            const size_t before = wall.members.size();
            std::erase_if(wall.members, [&](const Neutral *n) { return n->Unit() == unit; });
            if (wall.members.size() == before) continue;
            for (const int i : wall.chokePoints)
            {
                ChokePoint &cp = chokePoints[size_t(i)];
                cp.blockingNeutral = wall.members.empty() ? nullptr : wall.members.front();
                opened = opened || !cp.Blocked();
            }
        }
        if (opened && paths) paths->update();
    }

    void Map::OnMineralDestroyed(BWAPI::Unit unit) { onNeutralDestroyed(unit); }

    void Map::OnStaticBuildingDestroyed(BWAPI::Unit unit) { onNeutralDestroyed(unit); }
}
