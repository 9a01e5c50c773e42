/*
 * Supplies fixed data for one map: an added base, corrections for four start locations, and a
 * table from main to natural.
 */
#include "map/overrides/Overrides.h"

#include "map/Map.h"
#include "map/PlayerBases.h"

void Arcadia::adjustBases(std::vector<Base *> &bases)
{
    addBaseFromData(bases, {113, 40}, {{119, 36}, {120, 37}, {120, 39}, {121, 40}, {121, 42}, {120, 43}}, {});
}

void Arcadia::adjustStartLocation(StartLocation &location)
{
    applyStartLocationFixes(location,
                            {{{8, 6}, BWAPI::Positions::Invalid, {728, 1496}},
                             {{8, 117}, BWAPI::Positions::Invalid, {832, 2536}},
                             {{116, 6}, BWAPI::Positions::Invalid, {3424, 1384}},
                             {{116, 117}, BWAPI::Positions::Invalid, {3296, 2592}}},
                            false);
}

Base *Arcadia::getNatural(Base *main) const
{
    if (!main) return nullptr;
    // The four tiles are the same as in adjustStartLocation and must match exactly, else the
    // result is null. Targets are pixels: a main at tile (8, 6) gets the base near (320, 1184), a
    // point in tile (10, 37).
    const BWAPI::TilePosition t = main->depotTile;
    if (t == BWAPI::TilePosition(8, 6)) return Map::baseNear(320, 1184);
    if (t == BWAPI::TilePosition(116, 6)) return Map::baseNear(3616, 1248);
    if (t == BWAPI::TilePosition(8, 117)) return Map::baseNear(320, 2624);
    if (t == BWAPI::TilePosition(116, 117)) return Map::baseNear(3616, 2592);
    return nullptr;
}
