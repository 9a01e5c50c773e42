/*
 * Serves the time through a replaceable function pointer, so callers that subtract two readings
 * need not know which source is installed.
 */
#include "shell/PassClock.h"

#include <chrono>

namespace PassClock
{
    namespace
    {
        Source currentSource = &steadyMicros;
    }

    std::int64_t steadyMicros()
    {
        const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(
            std::chrono::steady_clock::now().time_since_epoch());
        return ns.count() / 1000;
    }

    std::int64_t nowMicros() { return currentSource(); }

    void setSource(Source source) { currentSource = source ? source : &steadyMicros; }
}
