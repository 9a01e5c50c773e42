#include "placement/BuildingPlacement.h"

namespace BuildingPlacement
{
    bool dirty = false;

    void initialize() {}

    void update() {}

    void updateMainChokeCannon() {}
}
