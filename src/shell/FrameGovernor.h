#pragma once

#include <cstdint>

// In "ladder" mode, a pass over the time budget makes the next passes partial (units and bullets
// only), at most "skip_max" of them in a row, until a pass comes in within budget again.
namespace FrameGovernor
{
    // Partial passes granted since the last pass within budget.
    extern int skipRun;
    // The last timed pass exceeded the "ladder" budget.
    extern bool lastOverBudget;

    // Chooses the kind of the coming pass: false means partial (and counts the skip).
    bool decideFullPass();

    // Takes note of a timed pass of d microseconds.
    void recordPass(std::int64_t d);
}
