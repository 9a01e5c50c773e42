#pragma once

#include "draw/Raster.h"

namespace host
{
    class HostGame;
}

namespace host::draw
{
    // A picture of a game as it stands: the terrain, what each player sees, and every unit by owner
    // and kind, at the map picture's scale. The README lists the colours.
    Raster drawGamePicture(const HostGame &game);
}
