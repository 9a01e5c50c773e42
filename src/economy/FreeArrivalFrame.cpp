// The free-probability rule: whether a worker expected at the given frames finds its field free
// often enough (0.8), and at which frame.
#include "economy/GatherTiming.h"

#include "shell/FrameCounter.h"
#include "units/UnitUtil.h"

#include <BWAPI/Game.h>

#include <vector>

namespace WorkerMiningOptimization
{
    namespace
    {
        // Shared by two tests: the starts of a single arrival, and the weighted total over all
        // arrivals.
        constexpr double freeEnough = 0.8;
        struct Share
        {
            int frame;
            double share;
        };
    }

    // Cycle starts lie 150 frames apart; the difference of the two counters converts a frame
    // counted in currentFrame to the game's own count.
    bool isOrderCycleStart(int frame) { return (BWAPI::BroodwarPtr->getFrameCount() - currentFrame + frame - 8) % 150 == 0; }

    // Gives 0 when the frame is itself a cycle start, because the outer remainder turns 150 into
    // 0. Negative values work too: with equal counters, frame 0 gives -8, then 158 % 150 = 8.
    int framesToOrderCycleStart(int frame)
    {
        return (150 - ((BWAPI::BroodwarPtr->getFrameCount() - currentFrame - 8 + frame) % 150)) % 150;
    }

    std::optional<int> freeArrivalFrame(const ResourceImpl::Table &occupancy, int origin, const std::list<std::pair<int, int>> &arrivals)
    {
        if (arrivals.empty()) return std::nullopt;
        const int l = BWAPI::BroodwarPtr->getLatencyFrames();
        const int now = currentFrame;
        double total = 0.0;
        int bestFrame = 0, bestWeight = -1;
        for (const auto &[f, weight] : arrivals)
        {
            // The frames at which the worker may start, with their shares.
            std::vector<Share> starts;
            const int e = UnitUtil::orderTimerDelay(origin + l, 10, f - origin - l - 1);
            if (e == -1)
            {
                // With no known timer delay, nine frames from f share the chance equally. A cycle
                // start ends this and spreads the rest over eight frames: at f + 3, three shares
                // of 1/9 and eight of 1/12 still add up to 1.
                for (int j = f; j <= f + 8; ++j)
                {
                    if (isOrderCycleStart(j))
                    {
                        for (int i = 0; i < 8; ++i) starts.push_back({j + i, (1.0 - double(j - f) / 9) / 8});
                        break;
                    }
                    starts.push_back({j, 1.0 / 9});
                }
            }
            else if (UnitUtil::orderTimerDelay(f - 1, e, e) != 0)
            {
                const int first = f + framesToOrderCycleStart(f);
                for (int i = 0; i < 8; ++i) starts.push_back({first + i, 1.0 / 8});
            }
            else
                starts.push_back({f + e, 1.0});

            double probability = 0.0;
            for (const Share &s : starts)
            {
                // Entry 0 is the next frame. A start outside the table adds nothing, so it counts
                // as not free.
                const int index = s.frame - now - 1;
                if (index >= 0 && index < ResourceImpl::tableSize) probability += occupancy[std::size_t(index)] * s.share;
            }
            if (probability < freeEnough) return std::nullopt;
            total += probability * weight / 255.0;
            if (weight > bestWeight)
            {
                bestWeight = weight;
                bestFrame = starts.back().frame;
            }
        }
        // Missing weight counts against the result: a lone arrival of weight 200 with probability
        // 1 reaches only 200 / 255 = 0.78 and fails.
        if (total < freeEnough) return std::nullopt;
        return bestFrame;
    }
}
