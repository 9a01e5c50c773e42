#pragma once

#include "host/MapBuilder.h"

#include <string>

// An open 128 x 128 field with a base and a start location at the middle of the left and of the
// right edge: the ground the host benchmarks play on.
inline host::MapData twoBaseField(const std::string &name)
{
    using Side = host::MapBuilder::Side;
    return host::MapBuilder(128, 128)
        .name(name)
        .room(0, 0, 128, 128)
        .base({10, 62}, Side::Left, Side::Top)
        .base({114, 62}, Side::Right, Side::Top)
        .startLocation({10, 62})
        .startLocation({114, 62})
        .build();
}
