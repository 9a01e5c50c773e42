/*
 * Corrects how areas and bases are classed on this map: the main shrinks to the area under our
 * start tile, areas near listed points count as unreachable, and six bases move to mapped depot
 * tiles.
 */
#include "map/overrides/Overrides.h"

#include "map/Map.h"

#include <BWAPI/Game.h>
#include <BWAPI/Player.h>
#include <BWEM/Map.h>

#include <utility>

namespace
{
    constexpr BWAPI::TilePosition unreachablePoints[] = {{9, 8}, {29, 6}, {23, 119}, {120, 70}, {120, 51}};
    constexpr std::pair<BWAPI::TilePosition, BWAPI::TilePosition> baseMoves[] = {
        {{7, 116}, {7, 105}}, {{35, 120}, {48, 120}}, {{119, 73}, {119, 84}},
        {{119, 51}, {119, 40}}, {{35, 5}, {48, 5}},     {{7, 9}, {7, 20}}};
}

void Outsider::adjustMainAreas(std::set<const BWEM::Area *> &areas)
{
    const BWAPI::TilePosition start = BWAPI::BroodwarPtr->self()->getStartLocation();
    // Assigning the set drops areas gathered before; when the start tile has no area, the set
    // stays as it came.
    if (const BWEM::Area *area = BWEM::Map::Instance().GetArea(start)) areas = {area};
}

void Outsider::addUnreachableAreas(std::set<const BWEM::Area *> &areas)
{
    for (const BWEM::Area &area : BWEM::Map::Instance().Areas())
    {
        // Four walk tiles make one tile: a top at walk tile (40, 36) is tile (10, 9), about one
        // tile from (9, 8), so its area is added.
        const BWAPI::TilePosition top(area.Top().x / 4, area.Top().y / 4);
        for (const BWAPI::TilePosition &p : unreachablePoints)
            if (BWAPI::approxDistance(top.x - p.x, top.y - p.y) < 4) areas.insert(&area);
    }
}

// The finder places these depots where the island's own resources are; they are played as
// ground bases from the mapped tiles. The centre stays that of the library tile.
void Outsider::adjustBases(std::vector<Base *> &bases)
{
    for (Base *base : bases)
        for (const auto &[from, to] : baseMoves)
            if (base->depotTile == from)
            {
                base->island = false;
                base->depotTile = to;
                // GetNearestArea yields an area even where the tile itself belongs to none.
                base->area = BWEM::Map::Instance().GetNearestArea(to);
                base->geysers.clear();
                base->updateResources();
                base->updateMiningArea();
                break;
            }
}
