#pragma once

#include "draw/Raster.h"

#include "host/MapData.h"

namespace host::draw
{
    // The picture of the map with the module's world model as its start-up left it: terrain,
    // areas, resources, block layouts, static defence, natural wall, depots and chokepoints.
    // The world model must be started on this map (StartedWorld).
    Raster drawMapPicture(const MapData &map);
}
