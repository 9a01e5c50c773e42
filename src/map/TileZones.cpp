#include "map/TileZones.h"

namespace TileZones
{
    bool changed = false;

    void clearChangedFlag() { changed = false; }
}
