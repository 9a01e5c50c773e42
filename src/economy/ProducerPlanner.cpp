/*
 * Plans one production goal at a time against the shared timelines. planGoal gathers what the goal
 * needs first, lists the producers that could make it, then places items one by one on the
 * producer that is free soonest, or on a new one when that starts earlier. scheduleItem does the
 * placing: it moves an item and its prerequisites later until minerals, gas, supply and producer
 * all allow it, and commits them if asked. Goals share the timelines, the plan, the site lists and
 * the records of existing producers, so what one goal commits limits the goals planned after it.
 */
#include "economy/Producer.h"

#include "economy/Building.h"
#include "shell/FrameCounter.h"
#include "units/MyUnitImpl.h"
#include "units/MyWorkerImpl.h"
#include "units/UnitUtil.h"
#include "units/Units.h"

#include <BWAPI/Game.h>
#include <BWAPI/Player.h>
#include <BWAPI/Unit.h>
#include <BWAPI/UnitCommand.h>

#include <algorithm>
#include <climits>
#include <sstream>

namespace
{
    constexpr double mineralsPerWorkerFrame = 0.0472;
    // No goal plans more items than this in one frame, whatever its count.
    constexpr int maxItemsPerGoal = 400;

    // The High Templar trace keeps what it last wrote for the whole process.
    struct HtTrace
    {
        // Starts far in the past so that the first line is not held back: at frame 0 the age is
        // already 10000, well over the 500 checked.
        int goalFrame = -10000;
        int goalPrerequisites = -1;
        int commitFrame = -10000;
        int noWindowFrame = -10000;
        std::string prerequisiteOnly;
    } htTrace;

    bool isHighTemplar(const ProductionType &type)
    {
        const auto *unit = std::get_if<BWAPI::UnitType>(&type);
        return unit && *unit == BWAPI::UnitTypes::Protoss_High_Templar;
    }

    // Less than `frames` frames since the line was last written.
    bool recentlyWritten(int frame, int frames) { return currentFrame - frame < frames; }

    // The cast makes a negative limit very large (-1 becomes 4294967295), so a negative
    // producerLimit means no limit at all, while 0 forbids new producers.
    bool exceedsLimit(std::size_t candidates, int producerLimit) { return candidates >= unsigned(producerLimit); }
    bool belowLimit(std::size_t candidates, int producerLimit) { return candidates < unsigned(producerLimit); }

    int durationOf(const ProductionType &type)
    {
        if (const auto *unit = std::get_if<BWAPI::UnitType>(&type)) return UnitUtil::buildTime(*unit);
        const auto &upgradeOrTech = std::get<UpgradeOrTechType>(type);
        if (upgradeOrTech.isTech()) return upgradeOrTech.techType.researchTime();
        // upgradeTime takes the level being researched, so the current level plus one: at level 1
        // it asks for level 2. A negative current level counts as 0.
        return upgradeOrTech.upgradeType.upgradeTime(std::max(0, ownUpgradeLevel(upgradeOrTech.upgradeType)) + 1);
    }

    BWAPI::UnitType producerTypeOf(const ProductionType &type)
    {
        if (const auto *unit = std::get_if<BWAPI::UnitType>(&type)) return unit->whatBuilds().first;
        return UnitUtil::researchBuilding(std::get<UpgradeOrTechType>(type));
    }

    // Finds or creates the record of an existing unit. Every goal of the frame gets the same
    // record, so items scheduled by an earlier goal still block the producer for later ones.
    std::shared_ptr<Production> recordOf(const std::shared_ptr<UnitImpl> &unit)
    {
        auto &record = Producer::unitProducers[unit];
        if (!record)
        {
            record = std::make_shared<Production>();
            record->unit = unit;
        }
        return record;
    }

    std::shared_ptr<Production> plannedRecord(const Producer::ItemPtr &item, int start)
    {
        auto record = std::make_shared<Production>();
        // A producer still to be built can take nothing before it is finished, even if the goal
        // could start sooner.
        record->availableFrom = std::max(start, item->completion);
        record->item = item;
        return record;
    }

    void writeGoalTrace(int count, int producerLimit, const ItemSet &set)
    {
        const int prerequisites = int(set.size());
        // Repeats within 500 frames are dropped, unless the number of prerequisites has changed
        // since the last line.
        if (recentlyWritten(htTrace.goalFrame, 500) && prerequisites == htTrace.goalPrerequisites) return;
        std::ostringstream message;
        message << "count=" << count << " producerLimit=" << producerLimit << " prereqs=" << prerequisites;
        for (const auto &p : set) message << " " << productionTypeName(p->type);
        Producer::logHtPipe("GOAL", message.str());
        htTrace.goalFrame = currentFrame;
        htTrace.goalPrerequisites = prerequisites;
    }

    void writeCommitTrace(const ProductionItem &item, std::size_t candidates)
    {
        if (recentlyWritten(htTrace.commitFrame, 500)) return;
        Producer::logHtPipe("COMMIT", "sf=" + std::to_string(item.start) + " producers=" + std::to_string(candidates));
        htTrace.commitFrame = currentFrame;
    }

    void writeNoWindowTrace(const ProductionItem *item, std::size_t candidates)
    {
        if (recentlyWritten(htTrace.noWindowFrame, 500)) return;
        BWAPI::Player self = BWAPI::BroodwarPtr->self();
        std::ostringstream message;
        message << "gasNow=" << self->gas() << " minNow=" << self->minerals()
                << " gasHorizon=" << (Producer::gasTimeline.empty() ? 0 : Producer::gasTimeline.back())
                << " sf=" << (item ? item->start : -1) << " pw=" << Producer::horizon << " producers=" << candidates;
        Producer::logHtPipe("NOWINDOW", message.str());
        htTrace.noWindowFrame = currentFrame;
    }

    // A building goal without a fixed site: it takes a site as a planned building would.
    void siteUnplacedBuilding(const Producer::ItemPtr &item, ItemSet &set)
    {
        const BWAPI::UnitType type = item->unitType();
        if (type.isRefinery())
        {
            if (Producer::geyserLocations.empty()) return;
            item->buildLocation = Producer::geyserLocations.front();
            item->builderFrames = item->buildLocation.builderFrames;
            // Taking the geyser off the list keeps a later refinery of this frame from being given
            // the same one.
            Producer::geyserLocations.erase(Producer::geyserLocations.begin());
            return;
        }
        // assignLocations works on a set and may add items of its own, so the building goes in
        // alone and whatever was added is then copied to the prerequisites, to be moved and
        // committed with it.
        ItemSet own{item};
        Producer::assignLocations(own);
        for (const auto &added : own)
            if (added != item) set.insert(added);
    }
}

namespace Producer
{
    // The first offset from start on at which the producer has room for an item of this type, or
    // the horizon when there is none. It walks the scheduled items and jumps past each one that
    // leaves too small a gap. With a duration of 600, a start of 100 and items at 500-1100 and
    // 1800-2400, the first pushes s to 1100; 1100 is below 1800 - 600, so 1100 is returned.
    int producerFreeFrom(const ProductionType &itemType, int start, const std::shared_ptr<Production> &producer)
    {
        const int duration = durationOf(itemType);
        int s = std::max(start, producer->availableFrom);
        for (const auto &scheduled : producer->scheduled)
        {
            // Stopping here relies on the scheduled items being in order of start: once the gap
            // before one is long enough, the later ones cannot be in the way.
            if (s < scheduled->start - duration) break;
            s = std::max(s, scheduled->completion);
            if (s >= horizon) return horizon;
        }
        return std::min(s, horizon);
    }

    // Each check can only push the item later, and the set moves by the same amount so the spacing
    // to its prerequisites is kept. On false nothing was passed to commitItem, but the item and
    // the set may already have been moved.
    bool scheduleItem(const ItemPtr &item, ItemSet &set, bool commit)
    {
        const int h = horizon;
        int t = earliestAffordableStart(item, set, true);

        // A Probe starts paying for itself once it is mining.
        if (item->isUnitType(BWAPI::UnitTypes::Protoss_Probe) && t > item->start)
        {
            const int cost = item->mineralCost();
            const int probeFrames = UnitUtil::buildTime(BWAPI::UnitTypes::Protoss_Probe);
            // Looks for a start that lets the Probe's own mining pay back part of its price. At x
            // frames after completion the minerals needed are the cost less int(0.0472 * x): for a
            // cost of 50 that is 27 at x = 500 and 0 from x = 1060, where the scan ends. An offset
            // that is short becomes the new t, and the payback is counted from there.
            for (int s = std::max(0, item->start); s < h; ++s)
            {
                const int x = s - probeFrames - t;
                const int needed = x > 0 ? cost - int(mineralsPerWorkerFrame * x) : cost;
                if (needed <= 0) break;
                if (mineralTimeline[s] < needed) t = s;
            }
        }

        if (t >= h) return false;
        if (t > item->start)
        {
            const int delta = t - item->start;
            item->moveBy(delta);
            moveSet(set, delta);
        }

        if (!provideGas(item, set, commit) || !provideSupply(item, set, commit)) return false;
        // Gas and supply may have delayed the item past the horizon, so the earlier test of t does
        // not cover this.
        if (item->start >= h) return false;

        if (item->producer)
        {
            // Asked again although the caller chose a free offset: the delays above may have
            // pushed the item into another one scheduled on this producer.
            const int p = producerFreeFrom(item->type, item->start, item->producer);
            if (p > item->start)
            {
                const int delta = p - item->start;
                item->moveBy(delta);
                moveSet(set, delta);
                item->producer->availableFrom = item->completion;
            }
            // Not free inside the horizon: nothing to plan on this producer.
            if (item->start >= h) return false;
        }

        if (commit)
        {
            for (const auto &p : set) commitItem(p);
            commitItem(item);
        }
        return true;
    }

    void planGoal(const ProductionLocation &location, int count, const ProductionType &type, int producerLimit,
                  BWAPI::UnitType requiredBuilding, const std::shared_ptr<MyWorkerImpl> &builder, int startFrame)
    {
        const auto *unitType = std::get_if<BWAPI::UnitType>(&type);
        const bool isBuilding = unitType && unitType->isBuilding();
        const auto *site = std::get_if<BuildLocation>(&location);

        // The same fixed site planned already; a Pylon goal takes over an unsited planned Pylon.
        if (isBuilding && site)
        {
            for (const auto &planned : plan)
            {
                if (!planned->isUnitType(*unitType)) continue;
                if (planned->buildLocation.location.tile == site->location.tile) return;
                // startFrame counts from the start of the game and planned->start from now, hence
                // the subtraction. With the goal wanted 3000 frames from now, a Pylon planned at
                // 1500 is taken over (1500 < 2000), but one planned at 900 is not (2100).
                if (*unitType == BWAPI::UnitTypes::Protoss_Pylon && !planned->hasSite() &&
                    startFrame - currentFrame - planned->start < 2000)
                {
                    planned->buildLocation = *site;
                    planned->builderFrames = site->builderFrames;
                    planned->builder = builder;
                    return;
                }
            }
        }

        const BWAPI::UnitType producerType = producerTypeOf(type);
        ItemSet set;
        if (unitType) addPrerequisites(set, location, *unitType, producerType, 0);
        if (requiredBuilding != BWAPI::UnitTypes::None)
            addPrerequisite(set, ProductionLocation{}, requiredBuilding, producerType, 0, true);
        if (!isBuilding) addPrerequisite(set, location, producerType, producerType, 0, false);

        normalizePrerequisites(set);
        int m = mergePrerequisites(set);
        assignLocations(set);
        // Choosing sites can delay prerequisites, for instance until a site is powered, so the
        // offset from the merge is raised to the completion of the last one.
        if (!set.empty()) m = std::max(m, (*set.rbegin())->completion);

        if (isHighTemplar(type)) writeGoalTrace(count, producerLimit, set);

        int start = std::max(m, startFrame - currentFrame);
        if (isBuilding && site)
            start = std::max(start, site->framesUntilPowered < 0 ? 0 : site->framesUntilPowered);
        // When the goal itself starts later than its prerequisites require, they are delayed too,
        // so minerals are not tied up early: with m = 1000 and start = 1500 they all move by 500.
        if (!set.empty() && start > m) moveSet(set, start - m);

        if (isBuilding)
        {
            auto item = std::make_shared<ProductionItem>(type, start, location, nullptr, false);
            if (site)
            {
                item->buildLocation = *site;
                item->builderFrames = site->builderFrames;
            }
            else
                siteUnplacedBuilding(item, set);
            item->builder = builder;
            // A building goal plans a single item and does not look at count.
            scheduleItem(item, set, true);
            return;
        }

        // The producers that could make it.
        std::vector<std::shared_ptr<Production>> candidates;
        // Candidates come from three places: this goal's prerequisites, producers already in the
        // plan, and finished units. The order matters for ties, since the search below keeps the
        // first of equally early ones.
        for (const auto &p : set)
            if (p->isUnitType(producerType) && locationAcceptsItem(type, location, *p)) candidates.push_back(plannedRecord(p, start));
        for (const auto &planned : plan)
        {
            if (!planned->isUnitType(producerType) || !locationAcceptsItem(type, location, *planned)) continue;
            // A planned item whose building already exists as a unit uses that unit's shared
            // record instead of a fresh one, so its earlier bookings are seen.
            if (planned->building && planned->building->unit)
            {
                auto record = recordOf(planned->building->unit);
                record->item = planned;
                record->availableFrom = std::max(start, planned->completion);
                candidates.push_back(record);
            }
            else
                candidates.push_back(plannedRecord(planned, start));
        }
        for (const auto &unit : Units::myUnits)
        {
            if (unit->type != producerType || !unit->completed || !unit->exists()) continue;
            if (!locationAcceptsUnit(type, location, *unit)) continue;
            int busy;
            if (unitType)
            {
                // For a few frames after a Train command the game may not show the unit yet, so a
                // limited goal counts it as made. With a latency of 4 frames, commands up to 4
                // frames old count. The producer stays a candidate for the rest of the count.
                if (count != -1 && unit->gameUnit && unit->gameUnit->getLastCommand().getType() == BWAPI::UnitCommandTypes::Train &&
                    unit->gameUnit->getLastCommand().getUnitType() == *unitType &&
                    currentFrame - unit->lastCommandFrame < BWAPI::BroodwarPtr->getLatencyFrames() + 1)
                {
                    // Already being made.
                    if (--count == 0) return;
                }
                busy = framesUntilTrained(*unit);
            }
            else if (std::get<UpgradeOrTechType>(type).isTech())
                busy = framesUntilResearched(*unit);
            else
                busy = framesUntilUpgraded(*unit);
            auto record = recordOf(unit);
            record->availableFrom = std::max(start, busy + 1);
            candidates.push_back(record);
        }

        if (candidates.empty())
        {
            // A missing Nexus is not planned merely to train from it.
            if (producerType.isResourceDepot()) return;
            // Timed to finish when the goal can start: for start 1000 and a build time of 600 it
            // begins at 400. When start is less than the build time it begins at 0 and the goal
            // waits for its completion.
            auto producerItem = std::make_shared<ProductionItem>(producerType, std::max(0, start - UnitUtil::buildTime(producerType)),
                                                                 location, nullptr, false);
            set.insert(producerItem);
            assignLocations(set);
            candidates.push_back(plannedRecord(producerItem, start));
        }

        const auto goalItem = [&](int at, const std::shared_ptr<Production> &record)
        { return std::make_shared<ProductionItem>(type, at, location, record, false); };

        // A new producer of the type with the goal's unit on it, tried without committing.
        struct NewProducer
        {
            ItemSet set;
            std::shared_ptr<Production> record;
            ItemPtr item;
            bool ok = false;
        };
        // The new producer is the item's only prerequisite here, so scheduleItem delays both
        // together and the start it finds can be compared with that of an existing producer.
        const auto tryNewProducer = [&]()
        {
            NewProducer alternative;
            const int producerFrames = UnitUtil::buildTime(producerType);
            auto producerItem = std::make_shared<ProductionItem>(producerType, std::max(0, start - producerFrames), location,
                                                                 nullptr, false);
            alternative.set.insert(producerItem);
            alternative.record = std::make_shared<Production>();
            alternative.record->availableFrom = producerItem->completion;
            alternative.record->item = producerItem;
            alternative.item = goalItem(producerItem->completion, alternative.record);
            alternative.ok = scheduleItem(alternative.item, alternative.set, false);
            return alternative;
        };

        bool committedAny = false;
        const auto committed = [&](const ItemPtr &item, const std::shared_ptr<Production> &record)
        {
            committedAny = true;
            // An unlimited goal keeps its count of -1, so its loop ends only when nothing more
            // fits or at maxItemsPerGoal.
            if (count > 0) --count;
            record->scheduled.insert(item);
        };

        for (int planned = 0; (count == -1 || count > 0) && planned < maxItemsPerGoal; ++planned)
        {
            std::shared_ptr<Production> best;
            // Starting from the horizon leaves out producers with no room inside it; best stays
            // empty when that is true of all of them.
            int bestFrom = horizon;
            for (const auto &record : candidates)
            {
                const int from = producerFreeFrom(type, start, record);
                if (from < bestFrom)
                {
                    best = record;
                    bestFrom = from;
                }
            }

            ItemPtr trial;
            bool trialOk = false;
            if (!best)
            {
                if (!belowLimit(candidates.size(), producerLimit)) break;
            }
            else if (!set.empty() || exceedsLimit(candidates.size(), producerLimit) || count == -1)
            {
                auto item = goalItem(bestFrom, best);
                if (scheduleItem(item, set, true))
                {
                    if (isHighTemplar(type)) writeCommitTrace(*item, candidates.size());
                    committed(item, best);
                    if (!set.empty())
                    {
                        // The prerequisites were committed with this first item. Later items must
                        // wait for them but must not commit them again, so their completions go
                        // into start and the set is emptied.
                        for (const auto &p : set) start = std::max(start, p->completion);
                        set.clear();
                    }
                    continue;
                }
                if (!set.empty() || !belowLimit(candidates.size(), producerLimit))
                {
                    if (isHighTemplar(type)) writeNoWindowTrace(item.get(), candidates.size());
                    break;
                }
            }
            else
            {
                trial = goalItem(bestFrom, best);
                trialOk = scheduleItem(trial, set, false);
            }

            NewProducer alternative = tryNewProducer();
            // The new producer must give a strictly earlier start: 700 against 900 wins, while at
            // 900 each the existing producer is kept and no building is paid for.
            const bool newWins = alternative.ok && (!trialOk || trial->start > alternative.item->start);
            if (newWins)
            {
                assignLocations(alternative.set);
                // A site powered later delays the new producer: its unit starts once it stands.
                // (Scheduling moves the unit and its producer together, so it would not catch up.)
                const int producerDone = alternative.record->item->completion;
                if (alternative.item->start < producerDone) alternative.item->moveBy(producerDone - alternative.item->start);
                alternative.record->availableFrom = std::max(alternative.record->availableFrom, producerDone);
                if (!scheduleItem(alternative.item, alternative.set, true)) break;
                candidates.push_back(alternative.record);
                committed(alternative.item, alternative.record);
            }
            else if (trialOk)
            {
                // The trial was only tested, so it is scheduled a second time from the start it
                // reached, now with commit.
                if (!scheduleItem(trial, set, true)) break;
                committed(trial, best);
            }
            else
                break;
        }

        // The goal cannot be made yet: work towards it.
        if (!set.empty() && !committedAny)
        {
            if (isHighTemplar(type))
            {
                const std::string text = "committed=" + productionTypeName((*set.begin())->type);
                if (text != htTrace.prerequisiteOnly)
                {
                    logHtPipe("PREREQONLY", text);
                    htTrace.prerequisiteOnly = text;
                }
            }
            ItemSet none;
            // Only the first prerequisite in the set's order is scheduled, without the goal's
            // item, so the goal moves forward while the rest of its cost stays free for other
            // goals.
            scheduleItem(*set.begin(), none, true);
        }
    }
}
