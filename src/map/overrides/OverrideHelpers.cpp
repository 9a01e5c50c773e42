/*
 * Turns map tables into changes: one helper replaces a start location's natural and chokes by the
 * row for its main, the other adds a base built from registered resources.
 */
#include "map/overrides/Overrides.h"

#include "map/Map.h"
#include "map/RegistryView.h"

#include <BWEM/Map.h>

void applyStartLocationFixes(StartLocation &location, std::initializer_list<StartLocationFix> fixes, bool alsoMainChoke)
{
    // Rows are keyed by the main's tile, so without a main nothing can match.
    if (!location.main) return;
    for (const StartLocationFix &fix : fixes)
    {
        if (fix.main != location.main->depotTile) continue;
        // Only the natural can be left alone by passing Invalid; the choke is looked up whenever a
        // row matches.
        if (fix.natural != BWAPI::Positions::Invalid) location.natural = Map::baseNear(fix.natural.x, fix.natural.y);
        location.naturalChoke = Map::chokeNear(fix.choke.x, fix.choke.y);
        if (alsoMainChoke) location.mainChoke = location.naturalChoke;
        return;
    }
}

void addBaseFromData(std::vector<Base *> &bases, BWAPI::TilePosition depot, std::initializer_list<BWAPI::TilePosition> mineralTiles,
                     std::initializer_list<BWAPI::TilePosition> geyserTiles)
{
    for (const Base *b : bases)
        if (b->depotTile == depot) return;
    std::vector<std::shared_ptr<ResourceImpl>> minerals, geysers;
    // Tiles without a registered resource are skipped silently, so the base may get fewer fields
    // than were listed.
    for (const auto &t : mineralTiles)
        if (auto r = RegistryView::resourceAt(t)) minerals.push_back(std::move(r));
    for (const auto &t : geyserTiles)
        if (auto r = RegistryView::resourceAt(t)) geysers.push_back(std::move(r));
    bases.push_back(new Base(depot.x, depot.y, BWEM::Map::Instance().GetNearestArea(depot), std::move(minerals), std::move(geysers)));
}
