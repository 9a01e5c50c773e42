#include "economy/Producer.h"

#include "economy/TimelineScans.h"
#include "economy/TimelineUpdates.h"

#include <algorithm>
#include <climits>

namespace
{
    constexpr int assimilatorFrames = 671;
    constexpr int assimilatorPrice = 100;
    constexpr double mineralsPerWorkerFrame = 0.0472;
    constexpr double gasPerWorkerFrame = 0.071;
    constexpr double refineryMineralLoss = 0.1416;
    constexpr double refineryGasGain = 0.213;
    // Minerals per frame the three workers of an advanced refinery stop mining.
    constexpr double advancedRefineryLoss = 0.12744;

    using Requirements = std::vector<std::pair<int, int>>; // {frames before the item's start, gas needed}

    bool isPlannedAssimilator(const ProductionItem &item)
    {
        return item.isUnitType(BWAPI::UnitTypes::Protoss_Assimilator) && !item.building;
    }

    int setGas(const ItemSet &set)
    {
        int gas = 0;
        for (const auto &p : set) gas += p->gasCost();
        return gas;
    }

    Requirements gasRequirements(const ProductionItem &item, const ItemSet &set)
    {
        int remaining = setGas(set);
        Requirements requirements{{0, item.gasCost() + remaining}};
        for (auto it = set.rbegin(); it != set.rend(); ++it)
        {
            const int gas = (*it)->gasCost();
            if (gas <= 0) continue;
            requirements.emplace_back(item.start - (*it)->start, remaining);
            remaining -= gas;
        }
        return requirements;
    }

    // The first offset of [from, horizon) at which the gas falls short of some requirement (one
    // `d` frames before the item's start is checked d entries earlier: before the timeline is
    // short, past its end is met); the horizon when none is.
    int firstShortOffset(int from, const Requirements &requirements)
    {
        const int h = Producer::horizon;
        if (from >= h) return h;
        int first = h;
        for (const auto &[d, need] : requirements)
        {
            if (from - d < 0) return from;
            // Offsets t whose entry t - d lies on the timeline, before the first short one found.
            const int until = std::min(first, h + std::min(0, d));
            if (from >= until) continue;
            const int at = TimelineScans::firstBelow(Producer::gasTimeline, from - d, until - d, need);
            if (at < until - d) first = at + d;
        }
        return first;
    }

    void delayBy(const Producer::ItemPtr &item, ItemSet &set, int delta)
    {
        if (delta <= 0) return;
        item->moveBy(delta);
        Producer::moveSet(set, delta);
    }

    Producer::ItemPtr newAssimilator(int start)
    {
        auto item = std::make_shared<ProductionItem>(BWAPI::UnitType(BWAPI::UnitTypes::Protoss_Assimilator), start,
                                                     std::monostate{}, nullptr, false);
        if (!Producer::geyserLocations.empty())
        {
            item->buildLocation = Producer::geyserLocations.front();
            item->builderFrames = item->buildLocation.builderFrames;
            Producer::geyserLocations.erase(Producer::geyserLocations.begin());
        }
        return item;
    }

    // The latest start from which an Assimilator is paid and its three workers' lost mining absorbed;
    // its price is held back again at the completions before `extraBefore` (INT_MAX: at all).
    // The mining three workers lose over k frames, int(3k x rate), for k = 0 .. length - 1.
    const std::vector<int> &refineryLossSteps(int length)
    {
        static std::vector<int> steps;
        for (int k = int(steps.size()); k < length; ++k) steps.push_back(int(k * 3 * mineralsPerWorkerFrame));
        return steps;
    }

    // The latest offset above `slot` whose minerals are short of what one worker leaving the
    // mineral line at `slot` has stopped mining by then; `slot` when there is none (the horizon's
    // last offset when the slot is not below it).
    int lastUncoveredMining(int slot)
    {
        const int h = Producer::horizon;
        int i = h - 1;
        if (i <= slot) return i;
        const int *minerals = Producer::mineralTimeline.data();
        const int *lost = TimelineUpdates::incomeSteps(mineralsPerWorkerFrame, h - slot).data();
        constexpr int block = TimelineScans::block;
        for (; i - block + 1 > slot; i -= block)
        {
            int any = 0;
            for (int k = 0; k < block; ++k)
            {
                const int j = i - block + 1 + k;
                any |= int(minerals[j] < lost[j - slot]);
            }
            if (any) break;
        }
        while (i > slot && minerals[i] >= lost[i - slot]) --i;
        return i;
    }

    int latestRefineryStart(int from, int until, int extraBefore)
    {
        if (from >= until) return from;
        const int *minerals = Producer::mineralTimeline.data();
        const int *loss = refineryLossSteps(until - from).data();
        // Whether t fails with the start c: the price not there, or the lost mining not covered later.
        const auto fails = [&](int t, int c)
        {
            const int later = t + assimilatorFrames;
            const int extra = later < extraBefore ? assimilatorPrice : 0;
            return int(minerals[t] < assimilatorPrice) | int(minerals[later] < loss[t - c] + extra);
        };
        // A block where no frame fails with the current start leaves it as it is.
        constexpr int block = TimelineScans::block;
        int c = from;
        int t = from;
        for (; t + block <= until; t += block)
        {
            int any = 0;
            for (int k = 0; k < block; ++k) any |= fails(t + k, c);
            if (!any) continue;
            for (int k = 0; k < block; ++k)
                if (fails(t + k, c)) c = t + k + 1;
        }
        for (; t < until; ++t)
            if (fails(t, c)) c = t + 1;
        return c;
    }
}

namespace Producer
{
    bool provideGas(const ItemPtr &item, ItemSet &set, bool commit)
    {
        const int h = horizon;

        // A Cybernetics Core needed first, and no Assimilator yet: one starts with the Core.
        if (!geyserLocations.empty() && ownCount(BWAPI::UnitTypes::Protoss_Assimilator) == 0)
        {
            ItemPtr core;
            for (const auto &p : set)
                if (p->isPrerequisite && p->isUnitType(BWAPI::UnitTypes::Protoss_Cybernetics_Core))
                {
                    core = p;
                    break;
                }
            if (core)
            {
                addToRange(mineralTimeline, core->start, h, -assimilatorPrice);
                for (int k = 0; k < 3; ++k) gasSlotFrames.insert(core->start + assimilatorFrames);
                plan.insert(newAssimilator(core->start));
            }
        }

        const int prerequisiteGas = setGas(set);
        if (item->gasCost() <= 0 && prerequisiteGas <= 0) return true;

        // Free refinery slots: one worker more on gas at a time, as late as the minerals allow.
        while (!gasSlotFrames.empty())
        {
            const Requirements requirements = gasRequirements(*item, set);
            const int firstShort = firstShortOffset(std::max(0, item->start), requirements);
            const int r = firstShort == h ? h : firstShort + 1;
            if (r == h) return true;

            const int slot = *gasSlotFrames.begin();
            const int i = lastUncoveredMining(slot);
            if (i == h - 1) return false; // the minerals cannot absorb a worker leaving the mineral line

            if (i > r) delayBy(item, set, i - r);
            addIncome(mineralTimeline, i + 1, -mineralsPerWorkerFrame);
            addIncome(gasTimeline, i + 1, gasPerWorkerFrame);
            if (i == 0) ++gasWorkersNeeded;
            gasSlotFrames.erase(gasSlotFrames.begin());
        }

        // No slot left: the worst shortfall decides how much earlier gas must come.
        int best = h;
        int shortGas = 0;
        int need = item->gasCost() + prerequisiteGas;
        const int lowest = prerequisiteGas > 0 ? 0 : std::max(0, item->start);
        auto prerequisite = set.rbegin();
        if (prerequisiteGas <= 0)
        {
            // The need stays the item's own gas all along.
            const TimelineScans::WorstShortfall worst =
                need > 0 ? TimelineScans::worstGasShortfall(gasTimeline, lowest, h - 1, need) : TimelineScans::WorstShortfall{};
            if (worst.shortage > 0)
            {
                best = worst.frame;
                shortGas = worst.shortage;
            }
            need = 0;
        }
        // Down from the horizon the need drops at the item's start and at each prerequisite's, once
        // that frame itself is counted: between two such frames it stays, and the worst shortfall
        // of that stretch is searched at once. A lower stretch wins only with a smaller value.
        for (int t = h - 1; t >= lowest && need > 0;)
        {
            int change = lowest;
            if (item->start <= t) change = std::max(change, item->start);
            // (A prerequisite starting above the stretch is passed over at its top frame.)
            if (prerequisite != set.rend()) change = std::max(change, std::min((*prerequisite)->start, t));
            const TimelineScans::WorstShortfall worst = TimelineScans::worstGasShortfall(gasTimeline, change, t, need);
            if (worst.shortage > 0 && worst.frame < best)
            {
                best = worst.frame;
                shortGas = worst.shortage;
            }
            if (change == item->start) need -= item->gasCost();
            while (prerequisite != set.rend() && (*prerequisite)->start >= change)
            {
                if ((*prerequisite)->start == change) need -= (*prerequisite)->gasCost();
                ++prerequisite;
            }
            t = change - 1;
        }
        if (shortGas == 0 || best == h) return true;
        int frames = int(shortGas / refineryGasGain);
        if (frames <= 0) return true;

        // Planned Assimilators earlier, as far as the minerals allow.
        bool restarted = true;
        for (int guard = 0; restarted && frames > 0 && guard < 1000; ++guard)
        {
            restarted = false;
            for (const auto &planned : plan)
            {
                if (frames <= 0) break;
                if (!isPlannedAssimilator(*planned)) continue;
                const int from = std::max(0, std::min(best - assimilatorFrames, planned->start - frames));
                const int c = latestRefineryStart(from, std::min(planned->start, h - assimilatorFrames), planned->start);
                const int delta = planned->start - c;
                if (delta <= 0) continue;
                if (planned->completion < best + frames)
                    frames -= delta;
                else if (c + assimilatorFrames < best + frames)
                    frames = c + assimilatorFrames - best;
                if (commit)
                {
                    shiftItem(planned, -delta);
                    restarted = true;
                    break;
                }
            }
        }

        // A new Assimilator.
        if (!geyserLocations.empty())
        {
            const int c = latestRefineryStart(std::max(0, best - assimilatorFrames), h - assimilatorFrames, INT_MAX);
            if (c < h && commit)
            {
                addToRange(mineralTimeline, c, h, -assimilatorPrice);
                addIncome(mineralTimeline, c + assimilatorFrames + 1, -refineryMineralLoss);
                addIncome(gasTimeline, c + assimilatorFrames + 1, refineryGasGain);
                plan.insert(newAssimilator(c));
            }
            if (c + assimilatorFrames < best + frames && c + assimilatorFrames <= best) return true;
        }

        const int t = earliestAffordableStart(item, set, false);
        if (t == h) return false;
        if (t > item->start) delayBy(item, set, t - item->start);
        return true;
    }

    void advanceRefineries()
    {
        bool moved = true;
        for (int guard = 0; moved && guard < 1000; ++guard)
        {
            moved = false;
            for (const auto &planned : plan)
            {
                if (!isPlannedAssimilator(*planned) || planned->completion >= horizon) continue;
                int lowestMinerals = INT_MAX;
                for (int i = std::max(0, planned->completion); i < horizon; ++i)
                    lowestMinerals = std::min(lowestMinerals, mineralTimeline[i]);
                if (lowestMinerals <= 0 || lowestMinerals == INT_MAX) continue;
                const int lowest = std::max(0, planned->start - int(lowestMinerals / advancedRefineryLoss));
                int i = planned->start - 1;
                while (i >= lowest && mineralTimeline[i] >= assimilatorPrice) --i;
                if (i + 1 < planned->start)
                {
                    shiftItem(planned, i + 1 - planned->start);
                    moved = true;
                    break;
                }
            }
        }
    }
}
