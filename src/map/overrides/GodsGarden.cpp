/*
 * Matches the main against four depot tiles; the one at (7, 6) takes the natural near pixel (1376,
 * 256) and the point (400, 792) for both chokes.
 */
#include "map/overrides/Overrides.h"

#include "map/PlayerBases.h"

void GodsGarden::adjustStartLocation(StartLocation &location)
{
    applyStartLocationFixes(location,
                            {{{7, 6}, {1376, 256}, {400, 792}},
                             {{115, 24}, {3680, 1600}, {3216, 320}},
                             {{9, 108}, {256, 2464}, {864, 3736}},
                             {{116, 117}, {2720, 3744}, {3672, 3088}}},
                            true);
}
