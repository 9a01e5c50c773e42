/*
 * Works out what has to exist before a goal can start, and how long a producing unit is still
 * busy. addPrerequisites and addPrerequisite call each other to walk the tech requirements
 * backwards, filling a set with items timed to end when they are needed. normalizePrerequisites
 * moves that set to begin at frame 0, and mergePrerequisites drops what the shared plan already
 * holds and reports when the rest is complete. The other functions match items and units against a
 * goal's location and turn a unit's orders into remaining frames.
 */
#include "economy/Producer.h"

#include "map/Base.h"
#include "shell/FrameCounter.h"
#include "units/MyUnitImpl.h"
#include "units/UnitUtil.h"
#include "units/Units.h"

#include <BWAPI/Game.h>
#include <BWAPI/Order.h>
#include <BWAPI/Unit.h>
#include <BWAPI/UnitCommand.h>

#include <algorithm>
#include <climits>
#include <vector>

namespace
{
    bool isWorkerGoal(const ProductionType &goalType)
    {
        // get_if gives null for a goal that is not a unit type, so such a goal is no worker goal.
        const auto *unit = std::get_if<BWAPI::UnitType>(&goalType);
        return unit && unit->isWorker();
    }

    // The last command was of this kind and the game may not show its effect yet.
    bool commandedWithinLatency(const MyUnitImpl &unit, BWAPI::UnitCommandType kind)
    {
        if (!unit.gameUnit || unit.gameUnit->getLastCommand().getType() != kind) return false;
        // The extra 1 keeps the command fresh one frame beyond the latency: with a latency of 3 it
        // holds until 4 frames after the command. A true result also means gameUnit is set, which
        // the callers rely on when they dereference it.
        return currentFrame - unit.lastCommandFrame - 1 <= BWAPI::BroodwarPtr->getLatencyFrames();
    }
}

namespace Producer
{
    void addPrerequisites(ItemSet &set, const ProductionLocation &location, BWAPI::UnitType type,
                          BWAPI::UnitType producerType, int neededFrame)
    {
        for (const auto &[required, count] : type.requiredUnits())
        {
            // Workers and depots are left out, so the walk back through the tech requirements ends
            // at them.
            if (required.isWorker() || required.isResourceDepot()) continue;
            addPrerequisite(set, location, required, producerType, neededFrame, true);
        }
    }

    void addPrerequisite(ItemSet &set, const ProductionLocation &location, BWAPI::UnitType type,
                         BWAPI::UnitType producerType, int neededFrame, bool isPrerequisite)
    {
        if (type == BWAPI::UnitTypes::None || type.isResourceDepot() || Units::countCompleted(type) > 0) return;

        if (const std::optional<int> soonest = soonestPendingCompletion(type))
        {
            // The start lies as far before neededFrame as the pending building still needs: with
            // 300 frames to go and neededFrame 0 it is -300. Its own prerequisites are not looked
            // up, as the building is already on its way.
            set.insert(std::make_shared<ProductionItem>(type, neededFrame - *soonest, std::monostate{}, nullptr, isPrerequisite));
            return;
        }

        // Timed to end at neededFrame: with neededFrame 0 and a build time of 600 it starts at
        // -600, which becomes the deadline for its own prerequisites. Only the producer type
        // inherits the location; other buildings may stand elsewhere.
        auto item = std::make_shared<ProductionItem>(type, neededFrame - UnitUtil::buildTime(type),
                                                     type == producerType ? location : ProductionLocation{}, nullptr,
                                                     isPrerequisite);
        set.insert(item);
        addPrerequisites(set, location, type, producerType, item->start);
    }

    void normalizePrerequisites(ItemSet &set)
    {
        if (set.empty()) return;
        // Starts of -900 and -400 become 0 and 500: the gaps between items stay as they are.
        moveSet(set, -(*set.begin())->start);
    }

    // Leaves one item for each type the plan lacks. Returns the latest completion among those
    // items and the planned ones used instead, or 0 for an empty set.
    int mergePrerequisites(ItemSet &set)
    {
        int m = 0;
        if (set.empty()) return m;
        // The first planned item of each of the set's types, found in one walk of the plan (the
        // plan does not change here). A few types at most: lists are cheaper than trees.
        struct FirstPlanned
        {
            BWAPI::UnitType type;
            const ProductionItem *item = nullptr;
        };
        std::vector<FirstPlanned> firstPlanned;
        for (const auto &p : set)
        {
            const BWAPI::UnitType type = p->unitType();
            if (std::none_of(firstPlanned.begin(), firstPlanned.end(), [type](const FirstPlanned &f) { return f.type == type; }))
                firstPlanned.push_back({type});
        }
        std::size_t unfound = firstPlanned.size();
        for (auto planned = plan.begin(); planned != plan.end() && unfound > 0; ++planned)
        {
            const BWAPI::UnitType type = (*planned)->unitType();
            for (FirstPlanned &f : firstPlanned)
                if (!f.item && f.type == type)
                {
                    f.item = planned->get();
                    --unfound;
                }
        }
        const auto firstPlannedOf = [&firstPlanned](BWAPI::UnitType type)
        {
            for (const FirstPlanned &f : firstPlanned)
                if (f.type == type) return f.item;
            return static_cast<const ProductionItem *>(nullptr);
        };

        std::vector<BWAPI::UnitType> retained;
        for (auto it = set.begin(); it != set.end();)
        {
            const BWAPI::UnitType type = (*it)->unitType();
            // Two paths through the tech requirements can lead to the same type; the copy already
            // kept serves both.
            if (std::find(retained.begin(), retained.end(), type) != retained.end())
            {
                it = set.erase(it);
                continue;
            }
            if (const ProductionItem *planned = firstPlannedOf(type))
            {
                // If the planned item completes at 700 and this one at 600, everything behind it
                // in the set moves 100 later. A planned item that completes sooner gives a
                // negative value and moves nothing.
                const int later = planned->completion - (*it)->completion;
                it = set.erase(it);
                if (later >= 1)
                    for (auto rest = it; rest != set.end(); ++rest) (*rest)->moveBy(later);
                m = std::max(m, planned->completion);
                continue;
            }
            // Moves reach only items behind an erased one, so this completion is final when it is
            // read.
            m = std::max(m, (*it)->completion);
            retained.push_back(type);
            ++it;
        }
        return m;
    }

    bool locationAcceptsItem(const ProductionType &goalType, const ProductionLocation &location, const ProductionItem &item)
    {
        if (const auto *base = std::get_if<Base *>(&location))
        {
            // Only worker goals are bound to a base: the item must be planned on its depot tile,
            // and a null base matches nothing.
            if (isWorkerGoal(goalType)) return *base && item.buildLocation.location.tile == (*base)->depotTile;
            return true;
        }
        if (const auto *neighbourhood = std::get_if<BuildingPlacement::Neighbourhood>(&location))
            return BuildingPlacement::isInNeighbourhood(item.buildLocation.location.tile, *neighbourhood);
        return true;
    }

    bool locationAcceptsUnit(const ProductionType &goalType, const ProductionLocation &location, const UnitImpl &unit)
    {
        if (const auto *base = std::get_if<Base *>(&location))
        {
            if (isWorkerGoal(goalType)) return *base && (*base)->depot.get() == &unit;
            return true;
        }
        if (const auto *neighbourhood = std::get_if<BuildingPlacement::Neighbourhood>(&location))
            return BuildingPlacement::isInNeighbourhood(unit.buildTile, *neighbourhood);
        return true;
    }

    // Returns -1 when nothing is in training. The fresh command is checked first, because the game
    // may still show the unit as idle; the full build time then stands for the remaining time.
    int framesUntilTrained(const MyUnitImpl &unit)
    {
        if (commandedWithinLatency(unit, BWAPI::UnitCommandTypes::Train))
            return UnitUtil::buildTime(unit.gameUnit->getLastCommand().getUnitType());
        if (unit.gameUnit && unit.gameUnit->isTraining()) return unit.gameUnit->getRemainingTrainTime();
        return -1;
    }

    int framesUntilUpgraded(const MyUnitImpl &unit)
    {
        if (commandedWithinLatency(unit, BWAPI::UnitCommandTypes::Upgrade))
        {
            const BWAPI::UpgradeType upgrade = unit.gameUnit->getLastCommand().getUpgradeType();
            // upgradeTime is asked for the level being bought: an own level of 1 gives the time of
            // level 2, and a negative level counts as 0.
            return upgrade.upgradeTime(std::max(0, ownUpgradeLevel(upgrade)) + 1);
        }
        if (unit.gameUnit && unit.gameUnit->getOrder() == BWAPI::Orders::Upgrade) return unit.gameUnit->getRemainingUpgradeTime();
        return -1;
    }

    int framesUntilResearched(const MyUnitImpl &unit)
    {
        if (commandedWithinLatency(unit, BWAPI::UnitCommandTypes::Research))
            return unit.gameUnit->getLastCommand().getTechType().researchTime();
        if (unit.gameUnit && unit.gameUnit->getOrder() == BWAPI::Orders::ResearchTech)
            return unit.gameUnit->getRemainingResearchTime();
        return -1;
    }
}
