#pragma once

#include <cstdint>

// The monotonic clock that limits the time of one combat simulation, in nanoseconds.
namespace CombatSimClock
{
    using Source = std::int64_t (*)();

    std::int64_t steadyNanos();

    // Reads the current source (the steady clock unless a test installed its own).
    std::int64_t nowNanos();

    // Replaces the source; nullptr restores the steady clock.
    void setSource(Source source);
}
