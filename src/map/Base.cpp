/*
 * Builds and maintains the data of one depot location: its remaining resources, the tiles workers
 * cross while mining, the links between its mineral patches, and what stands on or near the spot.
 * Both constructors end in the same finishing step, which first drops depleted patches so that the
 * later steps work on the remaining ones. Resource state is read through RegistryView, distances
 * and lines come from Geo, and results are kept in the base's public fields.
 */
#include "map/Base.h"

#include "map/Map.h"
#include "map/PathFinding.h"
#include "map/RegistryView.h"
#include "shell/Geo.h"
#include "strategy/Opponent.h"

#include <BWAPI/Game.h>
#include <BWAPI/Player.h>
#include <BWAPI/Race.h>
#include <BWAPI/Unit.h>
#include <BWAPI/UnitType.h>
#include <BWEM/Base.h>
#include <BWEM/Neutral.h>

#include <algorithm>
#include <climits>
#include <cstdint>

// The centre is half a depot footprint from its top-left tile: 4 x 3 tiles are 128 x 96 pixels,
// hence (64, 48). Library resources for which RegistryView has no object are left out.
Base::Base(int x, int y, const BWEM::Base &libraryBase)
    : depotSpotBlockers(findDepotSpotBlockers(x, y)), depotTile(x, y), centre(x * 32 + 64, y * 32 + 48),
      area(libraryBase.GetArea())
{
    for (const BWEM::Mineral *m : libraryBase.Minerals())
        if (auto r = RegistryView::resourceAt(m->TopLeft())) minerals.push_back(std::move(r));
    for (const BWEM::Geyser *g : libraryBase.Geysers())
        if (auto r = RegistryView::resourceAt(g->TopLeft())) geysers.push_back(std::move(r));
    finishConstruction();
}

Base::Base(int x, int y, const BWEM::Area *area_, std::vector<std::shared_ptr<ResourceImpl>> &&minerals_,
           std::vector<std::shared_ptr<ResourceImpl>> &&geysers_)
    : depotSpotBlockers(findDepotSpotBlockers(x, y)), depotTile(x, y), centre(x * 32 + 64, y * 32 + 48), area(area_),
      minerals(std::move(minerals_)), geysers(std::move(geysers_))
{
    finishConstruction();
}

void Base::finishConstruction()
{
    updateResources();
    updateMiningArea();
    // The flag starts out true, and one start location with a ground path (distance other than -1)
    // is enough to clear it.
    for (const BWAPI::TilePosition &s : BWAPI::BroodwarPtr->getStartLocations())
        if (PathFinding::getGroundDistance(0, depotTile.x * 32, depotTile.y * 32, s.x * 32, s.y * 32,
                                           BWAPI::UnitTypes::Protoss_Probe) != -1)
        {
            island = false;
            break;
        }
    linkMineralNeighbours();
}

std::vector<BWAPI::Unit> Base::findDepotSpotBlockers(int x, int y)
{
    std::vector<BWAPI::Unit> blockers;
    for (const BWAPI::Unit u : BWAPI::BroodwarPtr->getStaticNeutralUnits())
    {
        const BWAPI::UnitType type = u->getInitialType();
        const BWAPI::TilePosition c = u->getInitialTilePosition();
        // Mineral fields count within a margin of three tiles round the 4 x 3 footprint, other
        // neutrals only when they overlap it. For a spot at (10, 10), a field counts with its left
        // tile at x 6 to 16 and y 7 to 15.
        const bool counts = type.isMineralField()
                                ? c.x + 2 > x - 3 && c.y + 1 > y - 3 && c.x < x + 7 && c.y < y + 6
                                : c.x + type.tileWidth() > x && c.y + type.tileHeight() > y && c.x < x + 4 && c.y < y + 3;
        if (counts) blockers.push_back(u);
    }
    return blockers;
}

bool Base::isStartLocation() const
{
    for (const BWAPI::TilePosition &s : BWAPI::BroodwarPtr->getStartLocations())
        if (s == depotTile) return true;
    return false;
}

bool Base::hasGeyserAt(int tileX, int tileY) const
{
    for (const auto &g : geysers)
        if (RegistryView::tile(*g) == BWAPI::TilePosition(tileX, tileY)) return true;
    return false;
}

void Base::updateResources()
{
    // Summed wide and saturated: a host may report any amount for a field.
    int64_t minerals64 = 0;
    // Erasing returns the next element, so the iterator advances only when a patch is kept.
    // Geysers are not removed here, whatever their amount, and negative amounts count as 0.
    for (auto it = minerals.begin(); it != minerals.end();)
    {
        if (RegistryView::depleted(**it))
        {
            it = minerals.erase(it);
            continue;
        }
        minerals64 += std::max(0, RegistryView::amount(**it));
        ++it;
    }
    int64_t gas64 = 0;
    for (const auto &g : geysers) gas64 += std::max(0, RegistryView::amount(*g));
    mineralsLeft = int(std::min<int64_t>(minerals64, INT_MAX));
    gasLeft = int(std::min<int64_t>(gas64, INT_MAX));
}

void Base::updateMiningArea()
{
    miningAreaTiles.clear();
    if (minerals.empty())
        mineralLinePoint = centre;
    else
    {
        int sx = 0, sy = 0;
        for (const auto &m : minerals)
        {
            const BWAPI::Position p = RegistryView::position(*m);
            sx += p.x;
            sy += p.y;
        }
        const int n = int(minerals.size());
        // The point lies two thirds of the way from the depot centre to the mean patch position:
        // with centre x 1000 and mean x 1300 it is (1000 + 2600) / 3 = 1200. The empty case above
        // avoids dividing by zero.
        mineralLinePoint = BWAPI::Position((centre.x + 2 * (sx / n)) / 3, (centre.y + 2 * (sy / n)) / 3);
    }
    for (const auto &m : minerals)
    {
        // A patch is two tiles wide and a geyser four by two; a line is drawn from each of these
        // tiles.
        const BWAPI::TilePosition t = RegistryView::tile(*m);
        addMiningLineTiles(t);
        addMiningLineTiles(t + BWAPI::TilePosition(1, 0));
    }
    for (const auto &g : geysers)
    {
        const BWAPI::TilePosition t = RegistryView::tile(*g);
        for (int dy = 0; dy <= 1; ++dy)
            for (int dx = 0; dx <= 3; ++dx) addMiningLineTiles(t + BWAPI::TilePosition(dx, dy));
    }
}

// Walks the line from a resource tile to the depot's centre tile and adds each tile on it with its
// eight neighbours, clipped to the map. Line tiles whose middle touches the Nexus are skipped,
// though the padding of a tile beside it can still reach under it. The set absorbs tiles shared by
// several lines.
void Base::addMiningLineTiles(BWAPI::TilePosition tile)
{
    std::vector<BWAPI::TilePosition> line;
    Geo::tilesOnLine(tile.x, tile.y, centre.x / 32, centre.y / 32, line);
    for (const BWAPI::TilePosition &p : line)
    {
        if (Geo::edgeToPointDistance(BWAPI::UnitTypes::Protoss_Nexus, centre.x, centre.y, p.x * 32 + 16, p.y * 32 + 16) < 1)
            continue;
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                if (Map::onMap(p.x + dx, p.y + dy)) miningAreaTiles.insert(BWAPI::TilePosition(p.x + dx, p.y + dy));
    }
}

// A patch g becomes a neighbour of f when a Probe at one or more of the points Geo gives for f
// would be within 256 pixels of g, edge to edge. The first such point ends the search, so g is
// listed once. Patches without neighbours get an empty list, which is stored too.
void Base::linkMineralNeighbours()
{
    std::vector<BWAPI::Position> pattern;
    for (const auto &f : minerals)
    {
        pattern.clear();
        const BWAPI::Position fp = RegistryView::position(*f);
        Geo::offsetPattern(fp.x, fp.y, pattern);
        std::vector<std::shared_ptr<ResourceImpl>> neighbours;
        for (const auto &g : minerals)
        {
            if (g == f) continue;
            const BWAPI::Position gp = RegistryView::position(*g);
            for (const BWAPI::Position &p : pattern)
                if (Geo::edgeToEdgeDistance(BWAPI::UnitTypes::Protoss_Probe, p.x, p.y, BWAPI::UnitTypes::Resource_Mineral_Field,
                                            gp.x, gp.y) <= 256)
                {
                    neighbours.push_back(g);
                    break;
                }
        }
        RegistryView::setNeighbours(*f, neighbours);
    }
}

bool Base::hasEnemyCreep() const
{
    const BWAPI::Game &game = *BWAPI::BroodwarPtr;
    if (!Opponent::enemyRaceUnknown && (!game.enemy() || game.enemy()->getRace() != BWAPI::Races::Zerg)) return false;
    // Skipping columns 0 to 3 and rows 0 to 1 entirely leaves four corner blocks, each eight
    // columns wide, with five rows above and six below. One creep tile in them is enough.
    for (int dx = -8; dx <= 11; ++dx)
    {
        if (dx >= 0 && dx <= 3) continue;
        for (int dy = -5; dy <= 7; ++dy)
        {
            if (dy >= 0 && dy <= 1) continue;
            const int x = depotTile.x + dx, y = depotTile.y + dy;
            if (Map::onMap(x, y) && game.hasCreep(x, y)) return true;
        }
    }
    return false;
}
