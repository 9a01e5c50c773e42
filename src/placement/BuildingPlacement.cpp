#include "placement/BuildingPlacement.h"

namespace BuildingPlacement
{
    bool dirty = false;

    namespace
    {
        WallLayout wall;
    }

    WallLayout &getWall() { return wall; }

    void initialize() { wall = WallLayout{}; }

    void update() {}

    void updateMainChokeCannon() {}
}
