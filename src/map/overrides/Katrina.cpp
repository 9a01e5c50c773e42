/*
 * Matches the main against four depot tiles and, for a hit, replaces the natural and looks up both
 * chokes at one position.
 */
#include "map/overrides/Overrides.h"

#include "map/PlayerBases.h"

void Katrina::adjustStartLocation(StartLocation &location)
{
    applyStartLocationFixes(location,
                            {{{56, 5}, {256, 224}, {2040, 312}},
                             {{118, 49}, {3712, 224}, {3784, 1904}},
                             {{6, 72}, {256, 3744}, {296, 2088}},
                             {{72, 119}, {3648, 3712}, {2032, 3720}}},
                            true);
}
