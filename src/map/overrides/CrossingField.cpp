/*
 * Applies two rows, one per main depot tile, that reset the natural and both chokes.
 */
#include "map/overrides/Overrides.h"

#include "map/PlayerBases.h"

void CrossingField::adjustStartLocation(StartLocation &location)
{
    applyStartLocationFixes(location, {{{7, 27}, {160, 192}, {224, 1560}}, {{117, 66}, {3808, 2784}, {3872, 1488}}}, true);
}
