#pragma once

#include "placement/BuildBlock.h"

#include <cstdint>
#include <vector>

// One build site handed out by building placement. A value type: copies are deep.
struct BuildLocation
{
    BuildBlock::Slot location;
    int32_t builderFrames;        // frames a worker needs to reach the site
    int32_t framesUntilPowered;   // 0 powered now, -1 never, else frames until a pending Pylon completes
    int32_t distance;             // pixels, for ordering
    bool isMedium;
    // Only on a block's power pylon entry: the block's unpowered sites this Pylon would power.
    std::vector<BuildLocation> poweredMedium;
    std::vector<BuildLocation> poweredLarge;

    BuildLocation(const BuildBlock::Slot &location, int32_t builderFrames, int32_t framesUntilPowered, int32_t distance,
                  bool isMedium)
        : location(location), builderFrames(builderFrames), framesUntilPowered(framesUntilPowered), distance(distance),
          isMedium(isMedium)
    {
    }
};
