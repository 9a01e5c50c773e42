/*
 * Picks full or partial passes from past timings: recordPass leaves the verdict that the next
 * decideFullPass reads.
 */
#include "shell/FrameGovernor.h"

#include "shell/Config.h"
#include "shell/FrameStats.h"

namespace FrameGovernor
{
    int skipRun = 0;
    bool lastOverBudget = false;

    namespace
    {
        bool ladderMode() { return Config::settings.frameGovernor.mode == "ladder"; }
    }

    bool decideFullPass()
    {
        // With skipMax 2 and passes staying over the limit, two partial passes are granted, then
        // full ones until recordPass sees one within budget.
        if (lastOverBudget && ladderMode() && skipRun < Config::settings.frameGovernor.skipMax)
        {
            ++skipRun;
            ++FrameStats::ladderSkips;
            return false;
        }
        return true;
    }

    void recordPass(std::int64_t d)
    {
        if (!ladderMode()) return;
        lastOverBudget = d > std::int64_t(Config::settings.frameGovernor.limitMs) * 1000;
        if (!lastOverBudget) skipRun = 0;
    }
}
