#include "map/Map.h"

namespace Map
{
    void initialize() {}

    void update() {}

    void onUnitDestroy(BWAPI::Unit) {}
}
