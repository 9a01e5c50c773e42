/*
 * Supplies corrected natural and natural-choke data for four mains, and separately answers which
 * base is the natural of a given main.
 */
#include "map/overrides/Overrides.h"

#include "map/Map.h"
#include "map/PlayerBases.h"

void JudgmentDay::adjustStartLocation(StartLocation &location)
{
    // The closing false keeps the main choke already in the location.
    applyStartLocationFixes(location,
                            {{{7, 6}, {288, 1088}, {1208, 896}},
                             {{116, 7}, {3680, 1088}, {2824, 888}},
                             {{116, 118}, {3680, 2944}, {2840, 3240}},
                             {{8, 118}, {288, 2944}, {1256, 3224}}},
                            false);
}

// The depot tile must match exactly: a main one tile off, like a missing main, gets null.
Base *JudgmentDay::getNatural(Base *main) const
{
    if (!main) return nullptr;
    const BWAPI::TilePosition t = main->depotTile;
    if (t == BWAPI::TilePosition(7, 6)) return Map::baseNear(960, 768);
    if (t == BWAPI::TilePosition(116, 7)) return Map::baseNear(3008, 768);
    if (t == BWAPI::TilePosition(8, 118)) return Map::baseNear(960, 3264);
    if (t == BWAPI::TilePosition(116, 118)) return Map::baseNear(3040, 3264);
    return nullptr;
}
