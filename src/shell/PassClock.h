#pragma once

#include <cstdint>

// The monotonic clock that times every frame pass, in microseconds.
namespace PassClock
{
    using Source = std::int64_t (*)();

    // Steady clock nanoseconds / 1000.
    std::int64_t steadyMicros();

    // Reads the current source (the steady clock unless a test installed its own).
    std::int64_t nowMicros();

    // Replaces the source; nullptr restores the steady clock. Tests script pass durations with it.
    void setSource(Source source);
}
