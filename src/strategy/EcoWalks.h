#pragma once

// The walks of the opponent economic model: back from a frame while the banks cover a price.
#include "strategy/EcoTimeline.h"

#include <algorithm>
#include <vector>

namespace OpponentEconomicModel
{
    struct Price
    {
        int minerals = 0;
        int gas = 0;
        Price operator+(const Price &o) const { return {minerals + o.minerals, gas + o.gas}; }
    };

    // Walks down from `from` while the frame is at least `lo` and both banks cover `need`; returns
    // the frame where the walk stopped: lo - 1 when it ran out, `from` when it could not begin.
    inline int walkDown(const EcoTimelines &lines, int from, int lo, Price need)
    {
        if (from < lo) return from;
        return std::max(lines.minerals.lastBelow(lo, from, need.minerals), lines.gas.lastBelow(lo, from, need.gas));
    }

    // The same walk with a need that changes at the frames of `breaks`: needAt(i) holds for i and
    // every frame down to the next break.
    template <class NeedAt>
    int walkDownWithBreaks(const EcoTimelines &lines, int from, int lo, std::vector<int> breaks, NeedAt needAt)
    {
        std::sort(breaks.begin(), breaks.end(), [](int a, int b) { return a > b; });
        int hi = from;
        while (hi >= lo)
        {
            int segmentLo = lo;
            for (const int b : breaks)
                if (b <= hi && b > lo)
                {
                    segmentLo = b;
                    break;
                }
            const int stop = walkDown(lines, hi, segmentLo, needAt(hi));
            if (stop >= segmentLo) return stop;
            hi = segmentLo - 1;
        }
        return hi;
    }

    // The highest and lowest frame of [lo, hi] whose free supply is below `need`.
    struct SupplyBlock
    {
        bool found = false;
        int highest = 0;
        int lowest = 0;
    };
    inline SupplyBlock supplyBlock(const EcoTimeline &supply, int lo, int hi, int need)
    {
        lo = std::max(lo, 0);
        if (hi < lo) return {};
        const int highest = supply.lastBelow(lo, hi, need);
        if (highest < lo) return {};
        return {true, highest, supply.firstBelow(lo, hi, need)};
    }
}
