#include "placement/BuildingPlacement.h"

namespace BuildingPlacement
{
    void initialize() {}

    void update() {}
}
