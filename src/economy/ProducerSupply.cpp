#include "economy/Producer.h"

#include "economy/TimelineScans.h"

#include <algorithm>

namespace
{
    constexpr int pylonFrames = 521;
    constexpr int pylonPrice = 100;
    constexpr int pylonSupply = 16;
    constexpr int supplyCap = 400;

    // Moves the item to start at `newStart`, the prerequisites along.
    void delayTo(const Producer::ItemPtr &item, ItemSet &set, int newStart)
    {
        const int delta = newStart - item->start;
        if (delta <= 0) return;
        item->moveBy(delta);
        Producer::moveSet(set, delta);
    }

    // The start of the tail of [lowest, top] over which the bank pays `pylonCost` and, from
    // `itemStart` on, the item's minerals as well.
    int paidTail(int lowest, int top, int pylonCost, int itemMinerals, int itemStart)
    {
        const int split = std::max(lowest, itemStart);
        if (top >= split)
        {
            const int tail = TimelineScans::tailAtLeast(Producer::mineralTimeline, split, top, pylonCost + itemMinerals);
            if (tail > split) return tail;
            top = split - 1;
        }
        return TimelineScans::tailAtLeast(Producer::mineralTimeline, lowest, top, pylonCost);
    }

    Producer::ItemPtr firstPylonCompletingAfter(int frame)
    {
        for (const auto &planned : Producer::plan)
            if (planned->isUnitType(BWAPI::UnitTypes::Protoss_Pylon) && planned->completion > frame) return planned;
        return nullptr;
    }
}

namespace Producer
{
    void moveSet(ItemSet &set, int delta)
    {
        for (const auto &item : set) item->moveBy(delta);
    }

    // The item waits until the supply of the Pylon that covers the shortfall starting at `shortFrom`
    // is there. The item moves whenever that Pylon completes after the shortfall begins (also when
    // the Pylon cannot start earlier than now).
    bool provideSupply(const ItemPtr &item, ItemSet &set, bool commit)
    {
        const BWAPI::UnitType type = item->unitType();
        if (type == BWAPI::UnitTypes::None || type.supplyRequired() <= 0) return true;
        const int need = type.supplyRequired();
        const int h = horizon;

        // Where each run of short supply begins; short supply at the cap cannot be provided.
        // (The list keeps its storage from call to call.)
        static std::vector<int> shortfalls;
        shortfalls.clear();
        for (int t = std::max(0, item->start); t < h;)
        {
            const int shortFrom = TimelineScans::firstBelow(freeSupplyTimeline, t, h, need);
            if (shortFrom == h) break;
            const int shortUntil = TimelineScans::firstAtLeast(freeSupplyTimeline, shortFrom, h, need);
            if (TimelineScans::firstAtLeast(totalSupplyTimeline, shortFrom, shortUntil, supplyCap) < shortUntil) return false;
            shortfalls.push_back(shortFrom);
            t = shortUntil;
        }

        const int itemMinerals = item->mineralCost();

        for (const int shortFrom : shortfalls)
        {
            const ItemPtr pylon = firstPylonCompletingAfter(shortFrom);
            if (pylon && pylon->building)
            {
                if (pylon->completion >= h) return false;
                delayTo(item, set, pylon->completion);
                continue;
            }
            if (pylon)
            {
                const int lowest = std::max(0, shortFrom - pylon->duration());
                const int i = paidTail(lowest, std::min(pylon->start, h) - 1, pylon->mineralCost(), itemMinerals, item->start) - 1;
                // Nothing passed: the Pylon stays (also when it starts beyond the horizon).
                const int change = i + 1 >= std::min(pylon->start, h) ? 0 : (i + 1) - pylon->start;
                const int newCompletion = pylon->completion + change;
                if (newCompletion > shortFrom)
                {
                    if (newCompletion >= h) return false;
                    delayTo(item, set, newCompletion);
                }
                if (change < 0 && commit) shiftItem(pylon, change);
                continue;
            }

            const int lowest = std::max(0, shortFrom - pylonFrames);
            const int pylonStart = paidTail(lowest, h - 1, pylonPrice, itemMinerals, item->start);
            if (pylonStart + pylonFrames >= h) return false;
            if (commit)
            {
                auto newPylon = std::make_shared<ProductionItem>(BWAPI::UnitType(BWAPI::UnitTypes::Protoss_Pylon), pylonStart,
                                                                 std::monostate{}, nullptr, false);
                plan.insert(newPylon);
                addSupply(pylonStart + pylonFrames, h, pylonSupply);
                addToRange(mineralTimeline, pylonStart, h, -pylonPrice);
            }
            if (pylonStart + pylonFrames > shortFrom) delayTo(item, set, pylonStart + pylonFrames);
            return true;
        }
        return true;
    }
}
