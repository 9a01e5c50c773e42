#pragma once

// The gather order timing's own helpers, shared with its tests.
#include "economy/WorkerMiningOptimization.h"
#include "units/ResourceImpl.h"

#include <list>
#include <optional>
#include <utility>

namespace WorkerMiningOptimization
{
    // Module frame `frame` starts a 150-frame order-timer cycle of the game.
    bool isOrderCycleStart(int frame);
    // Frames from `frame` to the next cycle start (0 at a start).
    int framesToOrderCycleStart(int frame);

    // For a worker expected at the (frame, weight 0..255) arrivals, the frame at which it starts
    // mining when the field is free often enough then (the heaviest arrival's); none otherwise.
    // `occupancy` is the field's combined table, entry i for frame now + 1 + i.
    std::optional<int> freeArrivalFrame(const ResourceImpl::Table &occupancy, int origin, const std::list<std::pair<int, int>> &arrivals);

    // The frame at which a field mined by a worker that began at frame `miningStart` becomes free;
    // `lateAccess` when that worker became accessible no later than the one waiting.
    int predictedFreeFrame(int miningStart, bool lateAccess);

    // Switches the gather and return timing off: workers keep the game's own orders (the
    // comparison of mining with and without the timing).
    extern bool timingEnabled;
}
