/*
 * Sends each reading of the time through one replaceable function pointer, which starts as the
 * steady clock, so nowNanos() works without a setSource() call.
 */
#include "combat/CombatSimClock.h"

#include <chrono>

namespace CombatSimClock
{
    namespace
    {
        Source currentSource = &steadyNanos;
    }

    std::int64_t steadyNanos()
    {
        return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count();
    }

    std::int64_t nowNanos() { return currentSource(); }

    void setSource(Source source) { currentSource = source ? source : &steadyNanos; }
}
