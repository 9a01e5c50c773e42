/*
 * Forecasts minerals, gas and supply for each frame up to a horizon and keeps the forecasts in
 * step with the plan. Entry i of a timeline tells what is there i frames from now, and a cost is
 * subtracted from its start to the end, so entries show what planned spending leaves over.
 * buildTimelines has to run first: it sets the horizon, fills the vectors and enters pending
 * buildings and reservations. Then commitItem charges a new item, shiftItem moves one to another
 * start, and earliestAffordableStart searches the timelines for the frame from which the bank can
 * pay.
 */
#include "economy/Producer.h"

#include "economy/Builder.h"
#include "economy/TimelineScans.h"
#include "economy/TimelineUpdates.h"
#include "economy/Workers.h"
#include "shell/FrameCounter.h"
#include "units/MyUnitImpl.h"
#include "units/Units.h"

#include <BWAPI/Game.h>
#include <BWAPI/Player.h>

#include <algorithm>

namespace
{
    constexpr double mineralsPerWorkerFrame = 0.0472;
    constexpr double gasPerWorkerFrame = 0.071;
    constexpr double depletedGeyserShare = 0.25;
    // Both refinery rates are three times the rate of one worker: 3 x 0.0472 = 0.1416 minerals
    // lost and 3 x 0.071 = 0.213 gas gained per frame.
    constexpr double refineryMineralLoss = 0.1416; // three workers off the mineral line
    constexpr double refineryGasGain = 0.213;
    constexpr int supplyCap = 400;

    bool isOwnRefinery(BWAPI::UnitType type) { return type == BWAPI::UnitTypes::Protoss_Assimilator; }

    int ownAssimilators() { return Producer::ownCount(BWAPI::UnitTypes::Protoss_Assimilator); }
}

namespace Producer
{
    // The length of the timelines in frames. Functions that index them clip to it, so what happens
    // at or after this frame leaves no trace in them.
    int horizon = 0;
    std::vector<int> mineralTimeline;
    std::vector<int> gasTimeline;
    std::vector<int16_t> freeSupplyTimeline;
    std::vector<int16_t> totalSupplyTimeline;
    // One entry per gas worker slot, holding the frame from which the slot is open. It is a
    // multiset because the three slots of one refinery share a frame.
    std::multiset<int> gasSlotFrames;
    int gasWorkersNeeded = 0;
    ItemSet plan;
    std::map<std::shared_ptr<UnitImpl>, std::shared_ptr<Production>> unitProducers;
    // One entry per type of pending building, with the earliest completion among buildings of that
    // type.
    std::vector<std::pair<BWAPI::UnitType, int>> pendingCompletions;

    std::optional<int> soonestPendingCompletion(BWAPI::UnitType type)
    {
        for (const auto &[pendingType, completion] : pendingCompletions)
            if (pendingType == type) return completion;
        return std::nullopt;
    }

    int ownCount(BWAPI::UnitType type)
    {
        // find leaves the maps as they are, where operator[] would add an empty entry for a type
        // that is not owned.
        const auto completed = Units::myCompletedUnitsByType.find(type);
        const auto incomplete = Units::myIncompleteUnitsByType.find(type);
        return (completed == Units::myCompletedUnitsByType.end() ? 0 : int(completed->second.size())) +
               (incomplete == Units::myIncompleteUnitsByType.end() ? 0 : int(incomplete->second.size()));
    }

    // Covers `from` up to but not including `to`, clipped to the timeline: -50 to 100 touches
    // entries 0 to 99, and a range wholly outside changes nothing.
    void addToRange(std::vector<int> &timeline, int from, int to, int amount)
    {
        if (amount == 0) return;
        const int first = std::max(0, from);
        const int end = std::min(to, int(timeline.size()));
        if (first < end) TimelineUpdates::addToEach(timeline.data() + first, end - first, amount);
    }

    void addIncome(std::vector<int> &timeline, int from, double rate)
    {
        // Entry i gains int((i - from + 1) x rate).
        const int size = int(timeline.size());
        const int first = std::max(0, from);
        if (first >= size) return;
        // The last entry needs step size - from, hence one more step than that. At the rate of one
        // mineral worker and from = 100, entry 120 still gains int(21 x 0.0472) = 0 and entry 121
        // gains 1. A negative `from` begins further along the steps, so income from before now
        // counts too.
        const std::vector<int> &steps = TimelineUpdates::incomeSteps(rate, size - from + 1);
        TimelineUpdates::addSteps(timeline.data() + first, steps.data() + (first - from + 1), size - first);
    }

    // The order matters: income comes first, then the costs of pending buildings, and reservations
    // last, because they look for room in what the others leave. The plan is added to here, not
    // emptied.
    void buildTimelines(const MineralReservations &reservations)
    {
        BWAPI::Player self = BWAPI::BroodwarPtr->self();
        horizon = horizonAt(currentFrame);
        const int h = horizon;

        const double mineralRate = Workers::mineralWorkerCount * mineralsPerWorkerFrame;
        mineralTimeline.assign(h, self->minerals());
        // Each entry is rounded from the full product, so rounding losses do not pile up: ten
        // workers at 0.472 per frame bring 47 by frame 100.
        for (int i = 0; i < h; ++i) mineralTimeline[i] += int(i * mineralRate);

        const double gasRate = Workers::depletedGasWorkerCount * gasPerWorkerFrame * depletedGeyserShare +
                               Workers::liveGasWorkerCount * gasPerWorkerFrame;
        gasTimeline.assign(h, self->gas());
        for (int i = 0; i < h; ++i) gasTimeline[i] += int(i * gasRate);

        // BWAPI counts supply in half units, so the 16 of a Pylon is 8 on screen and the cap of
        // 400 is 200.
        freeSupplyTimeline.assign(h, int16_t(self->supplyTotal(self->getRace()) - self->supplyUsed(self->getRace())));
        totalSupplyTimeline.assign(h, int16_t(16 * Units::countCompleted(BWAPI::UnitTypes::Protoss_Pylon) +
                                              18 * Units::countCompleted(BWAPI::UnitTypes::Protoss_Nexus)));

        // A worker in training at a depot starts mining once it pops out.
        for (const auto &unit : Units::myUnits)
        {
            if (!unit->completed || !unit->type.isResourceDepot() || !unit->exists()) continue;
            const int trained = framesUntilTrained(*unit);
            // A depot that trains nothing reports -1 and adds no income.
            if (trained >= 0) addIncome(mineralTimeline, trained + 2, mineralsPerWorkerFrame);
        }

        gasSlotFrames.clear();
        for (int i = Workers::assignableGasWorkers(); i > 0; --i) gasSlotFrames.insert(0);
        gasWorkersNeeded = 0;
        unitProducers.clear();
        pendingCompletions.clear();

        for (const auto &pending : Builder::pendingBuildings)
        {
            auto item = std::make_shared<ProductionItem>(pending.get());
            plan.insert(item);
            // With two pending buildings of one type the earlier completion is kept, as a
            // prerequisite is met by the first to finish.
            const auto known = std::find_if(pendingCompletions.begin(), pendingCompletions.end(),
                                            [&](const auto &entry) { return entry.first == pending->type; });
            if (known == pendingCompletions.end())
                pendingCompletions.emplace_back(pending->type, item->completion);
            else
                known->second = std::min(known->second, item->completion);
            // A building whose unit exists has been paid for already, so the bank no longer
            // contains its price. Its supply and gas slots still lie ahead and are entered below
            // in either case.
            if (!pending->unit || !pending->unit->exists())
            {
                addToRange(mineralTimeline, item->start, h, -pending->type.mineralPrice());
                addToRange(gasTimeline, item->start, h, -pending->type.gasPrice());
            }
            if (pending->type.supplyProvided() > 0) addSupply(item->completion, h, pending->type.supplyProvided());
            if (isOwnRefinery(pending->type))
                for (int k = 0; k < 3; ++k) gasSlotFrames.insert(item->completion);
        }

        reserveMinerals(reservations);

        // Fresh copies for each run, because planning takes sites out of them.
        locations = BuildingPlacement::buildLocations;
        geyserLocations = BuildingPlacement::geyserLocations;
    }

    // Looks ahead to frame 12000 within limits: 4500 frames up to frame 7500, 3000 at frame 9000,
    // and 2000 from frame 10000 on.
    int horizonAt(int frame) { return std::max(2000, std::min(4500, 12000 - frame)); }

    void reserveMinerals(const MineralReservations &reservations)
    {
        const int h = int(mineralTimeline.size());
        for (const auto &[amount, offset] : reservations)
        {
            // The amount is set aside from where the bank holds it through to the end. With 50,
            // 120, 80, 130, 140 and an amount of 100 that is entry 3: reserving at entry 1 would
            // push entry 2 below zero. Each reservation sees what the earlier ones left.
            addToRange(mineralTimeline, TimelineScans::tailAtLeast(mineralTimeline, std::max(0, offset), h - 1, amount), h, -amount);
        }
    }

    void addSupply(int from, int to, int amount)
    {
        const int first = std::max(0, from);
        const int end = std::min(to, horizon);
        // Supply above the cap is of no use, so the free supply rises only by the part below it:
        // from a total of 392, a Pylon's 16 frees just 8.
        if (first < end)
            TimelineUpdates::addSupplyBelowCap(totalSupplyTimeline.data() + first, freeSupplyTimeline.data() + first, end - first,
                                               amount, supplyCap);
    }

    // Adjusts the timelines when supply first due at `from` arrives `count` frames later, or
    // earlier if negative. Moving it from 900 by -200 adds the amount to entries 700 to 899;
    // moving it by 200 takes it away from 900 to 1099.
    void moveSupply(int from, int count, int amount)
    {
        if (count < 0)
        {
            addSupply(from + count, from, amount);
            return;
        }
        // Taking the supply away over the range: the free supply loses what it no longer adds below the cap.
        addSupply(from, from + count, -amount);
    }

    // An item without a unit type changes only minerals and gas. A unit also uses supply from its
    // start, while the income, gas slots and supply it brings count from its completion.
    void commitItem(const ItemPtr &item)
    {
        const int h = horizon;
        addToRange(mineralTimeline, item->start, h, -item->mineralCost());
        addToRange(gasTimeline, item->start, h, -item->gasCost());
        const BWAPI::UnitType type = item->unitType();
        if (type != BWAPI::UnitTypes::None)
        {
            if (const int supply = type.supplyRequired(); supply > 0)
            {
                const int first = std::max(0, item->start);
                // Without this test an item starting beyond the horizon would give a pointer
                // outside the vector and a negative length.
                if (first < h) TimelineUpdates::addToEach(freeSupplyTimeline.data() + first, h - first, -supply);
            }
            if (type == BWAPI::UnitTypes::Protoss_Probe) addIncome(mineralTimeline, item->completion + 1, mineralsPerWorkerFrame);
            if (isOwnRefinery(type))
                for (int k = 0; k < 3; ++k) gasSlotFrames.insert(item->completion);
            if (type.supplyProvided() > 0) addSupply(item->completion, h, type.supplyProvided());
        }
        plan.insert(item);
    }

    void shiftItem(const ItemPtr &shifted, int delta)
    {
        if (delta == 0) return;
        // The caller's pointer may live in the plan node erased below.
        const ItemPtr item = shifted;
        const BWAPI::UnitType type = item->unitType();
        if (type.supplyProvided() > 0) moveSupply(std::min(item->completion, horizon - 1), delta, type.supplyProvided());

        const int minerals = item->mineralCost();
        const int gas = item->gasCost();
        if (delta < 0)
        {
            // Only the frames between the two starts change, since the cost is already charged
            // after them. A Pylon moved from 800 to 600 takes 100 minerals from entries 600 to
            // 799.
            addToRange(mineralTimeline, item->start + delta, item->start, -minerals);
            if (gas > 0) addToRange(gasTimeline, item->start + delta, item->start, -gas);
        }
        else
        {
            addToRange(mineralTimeline, item->start, item->start + delta, minerals);
            if (gas > 0) addToRange(gasTimeline, item->start, item->start + delta, gas);
        }

        if (isOwnRefinery(type))
        {
            // The three gas workers now switch at the new completion.
            addIncome(mineralTimeline, item->completion + 1, refineryMineralLoss);
            addIncome(gasTimeline, item->completion + 1, -refineryGasGain);
            addIncome(mineralTimeline, item->completion + delta + 1, -refineryMineralLoss);
            addIncome(gasTimeline, item->completion + delta + 1, refineryGasGain);
        }

        // The item leaves the set before its frames change, as the set's order depends on them.
        // The timeline updates above also needed the old start and completion. An item that was
        // not in the plan is in it afterwards.
        const auto it = plan.find(item);
        if (it != plan.end()) plan.erase(it);
        item->moveBy(delta);
        plan.insert(item);
    }

    // Returns the first start from which the bank can pay for the item and its prerequisites
    // through to the end of the timeline, or the horizon if there is none. The prerequisites are
    // taken to move along with the item at fixed distances.
    int earliestAffordableStart(const ItemPtr &item, const ItemSet &prerequisites, bool useMinerals)
    {
        const std::vector<int> &timeline = useMinerals ? mineralTimeline : gasTimeline;
        const auto costOf = [useMinerals](const ProductionItem &i) { return useMinerals ? i.mineralCost() : i.gasCost(); };
        const int h = horizon;
        const int lowest = std::max(0, item->start);

        if (prerequisites.empty())
        {
            return TimelineScans::tailAtLeast(timeline, lowest, h - 1, costOf(*item));
        }

        // Without an Assimilator, a Cybernetics Core needed first brings one, and waiting for its
        // gas costs minerals too.
        bool raise = false;
        if (useMinerals && !geyserLocations.empty() && ownAssimilators() == 0)
        {
            for (const auto &p : prerequisites)
                if (p->isPrerequisite && p->isUnitType(BWAPI::UnitTypes::Protoss_Cybernetics_Core)) raise = true;
        }
        const auto raisedCost = [&](const ProductionItem &p)
        {
            // The total and the running remainder both use this sum, so that what is added for a
            // prerequisite is also what is taken off again.
            int cost = costOf(p);
            if (!raise) return cost;
            cost += int(0.655 * p.gasCost());
            if (p.isUnitType(BWAPI::UnitTypes::Protoss_Cybernetics_Core)) cost += 100;
            return cost;
        };

        int total = 0;
        for (const auto &p : prerequisites) total += raisedCost(*p);
        // Each pair (d, need) demands that the bank holds `need` at d frames before the item
        // starts. The first pair covers the item with all its prerequisites.
        std::vector<std::pair<int, int>> requirements{{0, costOf(*item) + total}};
        int remaining = total;
        for (auto it = prerequisites.rbegin(); it != prerequisites.rend(); ++it)
        {
            if (costOf(**it) <= 0) continue;
            // `remaining` is the cost of this prerequisite and those before it. Take an item at
            // 1000 costing 150, with prerequisites at 0 for 100 and at 400 for 200: the pairs are
            // (0, 450), (600, 300) and (1000, 100).
            requirements.emplace_back(item->start - (*it)->start, remaining);
            remaining -= raisedCost(**it);
        }

        // The latest offset at which some requirement fails; each requirement is searched only
        // above the latest failure found so far. An entry before the timeline fails, one past it passes.
        if (lowest >= h) return h;
        // Starting one below `lowest` means the result cannot come before the item's own start.
        int failing = lowest - 1;
        for (const auto &[d, need] : requirements)
        {
            const int from = std::max(failing + 1, d);
            // With a negative d the last starts look past the timeline and count as passed, so the
            // search ends earlier.
            const int top = std::min(h - 1, h - 1 + d);
            if (from <= top)
            {
                // The search runs on timeline entries; adding d turns the entry found back into a
                // start of the item.
                const int tail = TimelineScans::tailAtLeast(timeline, from - d, top - d, need) + d;
                if (tail > from)
                {
                    failing = tail - 1;
                    continue;
                }
            }
            // The bank never failed here, but a start below d would put the prerequisite before
            // now: d = 600 rules out starts up to 599. The limit of h - 1 keeps the result from
            // passing the horizon.
            failing = std::max(failing, std::min(h - 1, d - 1));
        }
        return failing + 1;
    }
}
