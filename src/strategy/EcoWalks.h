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

    // What a walk with a Pylon needs at a frame: both banks' needs there, and the minerals a Pylon
    // started one Pylon build time earlier needs at that earlier frame.
    struct PylonNeeds
    {
        int minerals = 0;
        int gas = 0;
        int pylon = 0;
    };

    // Walks down from `from` while the frame k is at least `lo`, both banks cover the needs at k and
    // the mineral bank at k - lead covers the Pylon's need; returns the frame where the walk
    // stopped (lo - 1 when it ran out). The needs change only at the frames of `breaks` (needsAt(i)
    // holds for i and every frame down to the next break). Without a Pylon need, a Pylon frame
    // before the game does not stop the walk.
    template <class NeedsAt>
    int walkDownWithPylon(const EcoTimelines &lines, int lead, int from, int lo, std::vector<int> breaks, NeedsAt needsAt)
    {
        breaks.push_back(lead);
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
            const PylonNeeds need = needsAt(hi);
            int stop = walkDown(lines, hi, segmentLo, {need.minerals, need.gas});
            if (need.pylon > 0 || hi - lead >= 0)
            {
                const int pylonLo = segmentLo - lead;
                const int failing = lines.minerals.lastBelow(pylonLo, hi - lead, need.pylon);
                if (failing >= pylonLo) stop = std::max(stop, failing + lead);
            }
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
