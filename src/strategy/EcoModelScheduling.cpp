// Schedules the units the model believes in onto the producers that made them: each unit as early
// as the banks and supply allow, Pylons moved or added where supply blocks, units waiting for a
// free producer, and producers inferred where none could have been free.
#include "strategy/EcoWalks.h"
#include "strategy/OpponentEconomicModelState.h"

#include <memory>

namespace OpponentEconomicModel
{
    namespace
    {
        using BWAPI::UnitType;
        namespace UT = BWAPI::UnitTypes;

        constexpr int laterPylonPrice = 100;
        constexpr int earlyPylonPrice = 108;

        // The price depends on the frame the Pylon is started, not finished, so callers pass the
        // start even where they reason from the completion frame.
        int pylonPrice(int start) { return start < earlyBuildingFrame ? earlyPylonPrice : laterPylonPrice; }

        using StartTable = std::map<UnitType, int>;
        using GroupKey = std::pair<UnitType, int>;

        // A type missing from the table gives 0, so it puts no lower bound on whatever is computed
        // from it.
        int entryOr0(const StartTable &table, UnitType type)
        {
            const auto it = table.find(type);
            return it == table.end() ? 0 : it->second;
        }

        // The count serves as the second half of the group key, which keeps units made from two
        // makers apart from those made by one. A type without a maker gets 0.
        int makersPerUnit(UnitType type)
        {
            const UnitType maker = type.whatBuilds().first;
            if (maker == UT::None) return 0;
            return type == UT::Protoss_Archon || type == UT::Protoss_Dark_Archon ? 2 : 1;
        }

        // How early the first unit of B's type could have been started.
        int earliestStartOf(const EcoModelUnit &b, const StartTable &table)
        {
            // A unit seen while still incomplete has a known start, so no earlier one is searched
            // for.
            if (b.seenIncomplete) return b.startFrame;
            int floor = 0;
            for (const auto &[required, count] : b.type.requiredUnits())
                if (required.isBuilding()) floor = std::max(floor, entryOr0(table, required) + UnitUtil::buildTime(required));
            // The walk goes down from the frame before the known start while the banks cover the
            // price and returns the last frame that fails, so one more is the earliest start.
            // Frames from the known start on are left out because the unit is already charged
            // there.
            return walkDown(model.timelines, b.startFrame - 1, floor, {b.minerals, b.gas}) + 1;
        }

        // Charges the unit from an earlier start up to its scheduled start.
        void moveEarlier(EcoModelUnit &u, int newStart)
        {
            EcoTimelines &lines = model.timelines;
            // Only the gap is charged, since the timelines already bear the unit from its
            // scheduled start on. A unit of 100 minerals moved from frame 3000 to 2800 lowers the
            // bank by 100 on frames 2800 to 2999. The old scheduledStart must therefore be read
            // before it is overwritten.
            lines.minerals.add(newStart, u.scheduledStart, -u.minerals);
            lines.gas.add(newStart, u.scheduledStart, -u.gas);
            lines.supply.add(newStart, u.scheduledStart, -u.supply);
            u.scheduledStart = newStart;
        }

        void movePylon(std::size_t index, int newStart, int price)
        {
            EcoTimelines &lines = model.timelines;
            const int old = model.pylonStarts[index];
            // A Pylon is never moved later; a later request leaves the timelines unchanged because
            // both ranges become empty.
            newStart = std::min(newStart, old);
            lines.minerals.add(newStart, old, -price);
            // The supply arrives one lead after the start, so the range that gains it is shifted
            // by pylonLead against the range that pays.
            lines.supply.add(newStart + pylonLead, old + pylonLead, pylonSupply);
            model.pylonStarts[index] = newStart;
            // The list must stay sorted because adjustPylon takes the first match as the earliest
            // Pylon. Sorting can change positions, so an index held by a caller is stale
            // afterwards.
            std::sort(model.pylonStarts.begin(), model.pylonStarts.end());
        }

        void addPylon(int start)
        {
            model.timelines.minerals.addFrom(start, -pylonPrice(start));
            model.timelines.supply.addFrom(start + pylonLead, pylonSupply);
            model.pylonStarts.push_back(start);
            std::sort(model.pylonStarts.begin(), model.pylonStarts.end());
        }

        // Supply blocked the unit from starting earlier: an existing Pylon is moved earlier, or one
        // is added, when the banks allow it, and the unit follows.
        void adjustPylon(EcoModelUnit &u, const SupplyBlock &blocked)
        {
            const EcoTimelines &lines = model.timelines;
            // Pylons finished before the scheduled start already count in the supply there, so the
            // first one that completes at or after it is the candidate to move.
            const auto pylon = std::find_if(model.pylonStarts.begin(), model.pylonStarts.end(),
                                            [&](int start) { return start + pylonLead >= u.scheduledStart; });
            if (pylon != model.pylonStarts.end())
            {
                const std::size_t index = std::size_t(pylon - model.pylonStarts.begin());
                // The Pylon need not be complete before the supply block begins, nor before the
                // unit could start at all.
                const int b = std::max(u.earliestStart, blocked.lowest);
                const int price = pylonPrice(b - pylonLead);
                const int lowestBlocked = blocked.lowest, scheduled = u.scheduledStart;
                // The listed frames are those where the need below changes.
                const int w = walkDownWithPylon(lines, pylonLead, *pylon + pylonLead, u.earliestStart, {scheduled + 1, b - pylonLead, lowestBlocked},
                                                [&](int frame) {
                                                    PylonNeeds need;
                                                    if (frame <= scheduled)
                                                    {
                                                        // Down to the Pylon's own start the bank must hold
                                                        // both prices; below that start only the unit's is
                                                        // left. With 100 for the unit and 100 for the Pylon,
                                                        // the need falls from 200 to 100 at b - pylonLead.
                                                        need.minerals = u.minerals + price - (b - pylonLead <= scheduled && frame < b - pylonLead ? price : 0);
                                                        need.gas = u.gas;
                                                    }
                                                    else if (frame < b - pylonLead)
                                                        need.minerals = -price;
                                                    need.pylon = frame < lowestBlocked ? 0 : price;
                                                    return need;
                                                });
                const int newStart = w + 1;
                if (newStart >= u.scheduledStart) return;
                // The Pylon completes when the unit starts, or at b if the unit starts before the
                // block. With b at 3000, a unit starting at 3200 needs it at 3200, and one
                // starting at 2900 needs it only at 3000.
                movePylon(index, std::max(newStart, b) - pylonLead, price);
                moveEarlier(u, newStart);
                return;
            }

            // A new Pylon started any earlier would complete before the unit's earliest start and
            // gain nothing.
            const int lowest = u.earliestStart - pylonLead;
            // The unit's price is needed below its scheduled start and no longer below its earliest start.
            const int v = pylonPrice(lowest);
            const int a = walkDownWithBreaks(lines, horizon - 1, lowest, {u.scheduledStart, u.earliestStart}, [&](int frame) {
                // This is 1 from the earliest start up to the scheduled start and 0 elsewhere:
                // later frames already bear the unit's charge, and earlier ones cannot hold the
                // unit.
                const int withUnit = (frame < u.scheduledStart ? 1 : 0) - (frame < u.earliestStart ? 1 : 0);
                return Price{v + withUnit * u.minerals, withUnit * u.gas};
            });
            const int start = a + 1;
            // A Pylon started this late would not complete before the scheduled start, so the unit
            // would gain nothing from it.
            if (start >= u.scheduledStart - pylonLead) return;
            addPylon(start);
            if (start + pylonLead < u.scheduledStart) moveEarlier(u, start + pylonLead);
        }

        // Gives the first free producer a start as early as the banks allow for this unit.
        void retime(EcoModelUnit &producer, const EcoModelUnit &u, int producerFrames)
        {
            // Finishing before the unit's scheduled start brings nothing. For a unit at 5000 and
            // 900 producer frames, the walk stops at 4100 unless the producer's own earliest start
            // is later.
            const int lo = std::max(u.scheduledStart - producerFrames, producer.earliestStart);
            const Price need{buildingMinerals(producer, lo), producer.gas};
            // This is only a proposal held in busyUntil: the timelines stay untouched until
            // placeUnit chooses this producer and charges the earlier start.
            producer.busyUntil = walkDown(model.timelines, producer.startFrame - 1, lo, need) + 1 + producerFrames;
        }

        // Places the unit on a producer; false when none could have been free by its start.
        bool placeUnit(EcoModelUnit &u, std::vector<EcoUnitPtr> &producers, int producerFrames)
        {
            EcoTimelines &lines = model.timelines;
            // Each attempt begins from the known start, because a failed attempt may have moved
            // the unit and its timelines have been restored since.
            u.scheduledStart = u.startFrame;
            const int stop = walkDown(lines, u.startFrame - 1, u.earliestStart, {u.minerals, u.gas});
            const SupplyBlock blocked = supplyBlock(lines.supply, stop + 1, u.startFrame - 1, u.supply);
            // The unit starts after both the last frame the banks fail and the last one supply
            // blocks: 2999 and 3200 give 3201. adjustPylon then tries to win back the frames lost
            // to supply, working from this new scheduled start.
            const int newStart = std::max(stop, blocked.found ? blocked.highest : stop) + 1;
            if (newStart < u.scheduledStart) moveEarlier(u, newStart);
            if (blocked.found) adjustPylon(u, blocked);

            EcoModelUnit *chosen = nullptr;
            bool retimedOne = false;
            for (const EcoUnitPtr &p : producers)
            {
                // A producer that already holds a unit, or was seen incomplete, keeps its timing;
                // moving it would upset units placed before.
                if (!p->placed && !p->seenIncomplete)
                {
                    // Only the first free producer is worth moving for this unit.
                    if (retimedOne) continue;
                    retimedOne = true;
                    retime(*p, u, producerFrames);
                }
                // Among producers free by the unit's known start, the one free earliest wins; on a
                // tie, the later in the list.
                if (p->busyUntil <= u.startFrame && (!chosen || p->busyUntil <= chosen->busyUntil)) chosen = p.get();
            }
            // The unit's and Pylons' moves are still in the timelines here; scheduleGroup undoes
            // them.
            if (!chosen) return false;

            if (!chosen->placed && !chosen->seenIncomplete && chosen->busyUntil < chosen->completionFrame)
            {
                // The retimed start becomes real, so the producer is charged for the frames
                // between it and the old start.
                chosen->scheduledStart = chosen->busyUntil - producerFrames;
                lines.minerals.add(chosen->scheduledStart, chosen->startFrame, -buildingMinerals(*chosen, chosen->scheduledStart));
                lines.gas.add(chosen->scheduledStart, chosen->startFrame, -chosen->gas);
            }
            const int ready = std::max(chosen->busyUntil, u.scheduledStart);
            if (ready > u.scheduledStart)
            {
                // The unit has to wait for its producer, so its cost is given back for the wait. A
                // scheduled start of 4000 and a producer busy until 4300 return the price on
                // frames 4000 to 4299.
                lines.minerals.add(u.scheduledStart, ready, u.minerals);
                lines.gas.add(u.scheduledStart, ready, u.gas);
                lines.supply.add(u.scheduledStart, ready, u.supply);
                u.scheduledStart = ready;
            }
            chosen->busyUntil = ready + UnitUtil::buildTime(u.type);
            chosen->placed = true;
            return true;
        }

        // Schedules one group; producers are inferred, one per retry, while a unit finds none.
        // False when the model switched off.
        bool scheduleGroup(UnitType producerType, const EcoUnitSet &units, EcoUnitSet &all, const StartTable &table)
        {
            // The copy is taken after earlier groups were scheduled, so a retry keeps their
            // changes.
            const auto saved = std::make_unique<EcoTimelines>(model.timelines);
            const std::vector<int> savedPylons = model.pylonStarts;
            const int producerFrames = UnitUtil::buildTime(producerType);
            std::vector<EcoUnitPtr> &producers = model.producersByType[producerType];
            for (;;)
            {
                // Each retry adds one producer, so this limit also ends the loop.
                if (producers.size() > std::size_t(maxProducersOfAType))
                {
                    switchOff();
                    return false;
                }
                // Units without a known producer keep their starts.
                if (producers.empty()) return true;
                for (const EcoUnitPtr &p : producers)
                {
                    p->placed = false;
                    p->busyUntil = p->completionFrame;
                    p->scheduledStart = p->startFrame;
                }
                // A producer added by the last retry sits at the end, and placeUnit retimes the
                // first free one it meets, so the order has to be restored.
                std::sort(producers.begin(), producers.end(), EcoUnitOrder());

                const EcoModelUnit *unplaced = nullptr;
                for (const EcoUnitPtr &u : units)
                    if (!placeUnit(*u, producers, producerFrames))
                    {
                        unplaced = u.get();
                        break;
                    }
                if (!unplaced) return true;

                // The failed attempt may have moved Pylons as well as charges, so both are put
                // back together.
                model.timelines = *saved;
                model.pylonStarts = savedPylons;
                const int stop = walkDownWithBreaks(model.timelines, unplaced->startFrame, entryOr0(table, producerType),
                                                    {earlyBuildingFrame}, [&](int frame) {
                                                        const int extra = frame < earlyBuildingFrame ? earlyBuildingExtra : 0;
                                                        return Price{producerType.mineralPrice() + extra, producerType.gasPrice()};
                                                    });
                const int start = stop + 1;
                // The producer must be complete by the unit's known start. Returning true lets the
                // remaining groups still be scheduled.
                if (start > unplaced->startFrame - producerFrames) return true; // no producer fits: the group stays as it is
                const auto producer = std::make_shared<EcoModelUnit>(producerType, 0, start, false);
                model.inferred.insert(producer);
                all.insert(producer);
                producers.push_back(producer);
                applyUnit(model.timelines, *producer);
            }
        }
    }

    bool scheduleProduction(EcoUnitSet &all)
    {
        model.producersByType.clear();
        // These two types have fixed earliest starts; the other entries are computed from the
        // first unit of their type that the loop reaches.
        StartTable table = {{UT::Protoss_Gateway, 1625}, {UT::Protoss_Zealot, 2596}};
        std::map<GroupKey, EcoUnitSet> groups;
        for (const EcoUnitPtr &b : all)
        {
            b->placed = false;
            b->busyUntil = b->completionFrame;
            b->earliestStart = b->startFrame;
            b->scheduledStart = b->startFrame;
            if (!table.count(b->type)) table[b->type] = earliestStartOf(*b, table);
            // Buildings that produce nothing stay at their start frame and join no group.
            if (b->type.isBuilding() && !b->type.canProduce()) continue;
            b->earliestStart = table[b->type];
            if (b->type.canProduce()) model.producersByType[b->type].push_back(b);
            else groups[{b->type.whatBuilds().first, makersPerUnit(b->type)}].insert(b);
        }
        // Groups share the same banks and Pylons, so each one is scheduled with what the groups
        // before it left.
        for (const auto &[key, units] : groups)
            if (!scheduleGroup(key.first, units, all, table)) return false;
        return true;
    }
}
