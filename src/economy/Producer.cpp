/*
 * Rebuilds the production plan on each update and turns its due items into commands. The old plan
 * is cleared, the resource timelines are built, the goals are planned against them, and some
 * starts are then moved before the plan is issued. The plan and the timelines are shared state of
 * the Producer namespace; starts and timeline indices both count frames from now, so 0 is the
 * current frame. The steps of update depend on this order, since each reads what the earlier ones
 * left there.
 */
#include "economy/Producer.h"

#include "economy/Builder.h"
#include "economy/Workers.h"
#include "shell/Config.h"
#include "shell/DataFiles.h"
#include "shell/FrameCounter.h"
#include "units/MyUnitImpl.h"
#include "units/MyWorkerImpl.h"
#include "units/UnitUtil.h"
#include "units/Units.h"

#include <BWAPI/Game.h>
#include <BWAPI/Player.h>

#include <algorithm>
#include <ostream>

// While set, gatewayTarget answers the configured maximum whatever the number of Nexuses, provided
// the supply cap and the engine settings have not decided before.
bool windowPushFired = false;

namespace
{
    // The furthest a Pylon is moved ahead of its planned start, about two seconds at the fastest
    // game speed.
    constexpr int earlyPylonFrames = 48;

    struct GoalFlags
    {
        bool unlimitedGas = false;     // a count -1 goal for a unit that costs gas
        bool unlimitedGateway = false; // a count -1 goal for a unit a Gateway makes
    };

    GoalFlags planGoals(const std::vector<ProductionGoal> &goals)
    {
        GoalFlags flags;
        for (const ProductionGoal &goal : goals)
        {
            if (const auto *unitGoal = std::get_if<UnitProductionGoal>(&goal))
            {
                if (unitGoal->count == -1)
                {
                    if (unitGoal->type.gasPrice() > 0) flags.unlimitedGas = true;
                    if (unitGoal->type.whatBuilds().first == BWAPI::UnitTypes::Protoss_Gateway) flags.unlimitedGateway = true;
                }
                Producer::planGoal(unitGoal->location, unitGoal->count, unitGoal->type, unitGoal->producerLimit,
                                   BWAPI::UnitTypes::None, std::dynamic_pointer_cast<MyWorkerImpl>(unitGoal->builder),
                                   unitGoal->startFrame);
                continue;
            }
            const auto &upgradeGoal = std::get<UpgradeProductionGoal>(goal);
            BWAPI::UnitType required = BWAPI::UnitTypes::None;
            if (!upgradeGoal.type.isTech())
            {
                const int level = ownUpgradeLevel(upgradeGoal.type.upgradeType);
                // Asks for what the next level needs: at level 1, the requirement of level 2.
                // Outside levels 0 to 2 the requirement stays None.
                if (level >= 0 && level <= 2) required = upgradeGoal.type.upgradeType.whatsRequired(level + 1);
            }
            Producer::planGoal(ProductionLocation{}, 1, upgradeGoal.type, upgradeGoal.producerLimit, required, nullptr,
                               upgradeGoal.startFrame);
        }
        return flags;
    }

    // Tells the workers how many should move to gas (or back to minerals). A release is never kept
    // into a frame whose plan is short of gas.
    void requestGasWorkers(int gasLeft)
    {
        // Positive requests send workers to gas, negative ones bring them back. A negative gasLeft
        // means a shortage or an unlimited gas goal, and both rule out a release; a release left
        // from an earlier frame is then reset to 0.
        if (Producer::gasWorkersNeeded > 0)
            Workers::gasWorkerRequest = Producer::gasWorkersNeeded;
        else if (gasLeft >= 0)
            Workers::gasWorkerRequest = -Workers::releasableGasWorkers();
        else if (Workers::gasWorkerRequest < 0)
            Workers::gasWorkerRequest = 0;
    }

    // Pylons and Nexuses are issued as early as the bank allows; their place in the plan stays.
    void advanceEarlyBuildings()
    {
        for (const auto &item : Producer::plan)
        {
            const bool pylon = item->isUnitType(BWAPI::UnitTypes::Protoss_Pylon);
            if ((!pylon && !item->isUnitType(BWAPI::UnitTypes::Protoss_Nexus)) || item->building) continue;
            // Items that finish beyond the horizon or already start now are left alone.
            if (item->completion >= Producer::horizon || item->start <= 0) continue;
            const int lowest = pylon ? std::max(0, item->start - earlyPylonFrames) : 0;
            const int cost = item->mineralCost();
            // Walks back from the planned start for as long as the bank covers the cost. A Pylon
            // starting at 100 may go back to 52; if the minerals fall short at frame 69, it starts
            // at 70. Any dip stops the walk, even when earlier frames could pay. The min keeps the
            // index inside the timeline.
            int i = std::min(item->start, Producer::horizon) - 1;
            while (i >= lowest && Producer::mineralTimeline[i] >= cost) --i;
            if (i + 1 < item->start) item->advanceStartKeepingPlace(i + 1);
        }
    }

    void planCapacityGateways()
    {
        // BWAPI counts supply in halves, so this means a supply of 200 with at most 2 free.
        const bool atSupplyCap = Producer::totalSupplyTimeline[0] >= 400 && Producer::freeSupplyTimeline[0] <= 4;
        const int target = Producer::gatewayTarget(atSupplyCap, Units::countCompleted(BWAPI::UnitTypes::Protoss_Nexus), currentFrame);
        if (target > 0) Producer::planGateways(target);
    }

    BWAPI::TilePosition producerTile(const UnitImpl &unit)
    {
        if (unit.buildTile.isValid()) return unit.buildTile;
        return BWAPI::TilePosition(unit.position.x / 32, unit.position.y / 32);
    }

    std::shared_ptr<MyUnitImpl> producerUnit(const ProductionItem &item)
    {
        if (!item.producer || !item.producer->unit) return nullptr;
        auto unit = std::dynamic_pointer_cast<MyUnitImpl>(item.producer->unit);
        // A unit already commanded this frame is passed over, so two items due on one producer do
        // not both command it in the same frame.
        if (!unit || !unit->exists() || unit->commandThisFrame) return nullptr;
        return unit;
    }

    bool hasAssimilator()
    {
        // A pending Assimilator counts too, so the Core need not wait for it to be finished.
        return Producer::ownCount(BWAPI::UnitTypes::Protoss_Assimilator) > 0 ||
               !Builder::pendingBuildingsOfType(BWAPI::UnitTypes::Protoss_Assimilator).empty();
    }

    // Hands a due building to the builder; false when the item is skipped.
    bool issueBuilding(const ProductionItem &item, BWAPI::UnitType type, int latency)
    {
        // True here means "not due yet", which lets issue go on with the item. The builder's
        // travel is taken off the start: with start 200, 150 builder frames and latency 6, the
        // item becomes due once start is down to 156.
        if (item.start - item.builderFrames > latency) return true;
        const BWAPI::TilePosition tile = item.buildLocation.location.tile;
        if (!tile.isValid()) return false;
        // The Core waits for the gas it is needed for.
        if (type == BWAPI::UnitTypes::Protoss_Cybernetics_Core && item.isPrerequisite && !hasAssimilator()) return false;

        std::shared_ptr<MyWorkerImpl> builder = item.builder;
        int arrival = currentFrame;
        if (!builder) builder = Builder::chooseBuilder(tile.x, tile.y, type, &arrival);
        // The builder leaves once its trip takes at least as long as the wait: with start 40, an
        // arrival 50 frames away sends it and one 30 frames away does not. A builder named by the
        // item keeps arrival at the current frame, so it goes when start reaches 0.
        if (builder && arrival - currentFrame >= item.start) Builder::build(type, tile.x, tile.y, builder, currentFrame + item.start);
        return true;
    }

    void issue()
    {
        // A command given now takes effect after this many frames, so items starting within them
        // are issued already.
        const int latency = BWAPI::BroodwarPtr->getRemainingLatencyFrames();
        bool leading = true;
        for (const auto &item : Producer::plan)
        {
            if (!std::holds_alternative<BWAPI::UnitType>(item->type))
            {
                const auto unit = producerUnit(*item);
                if (!unit || item->start > latency) continue;
                const auto &upgradeOrTech = std::get<UpgradeOrTechType>(item->type);
                if (upgradeOrTech.isTech())
                    unit->research(upgradeOrTech.techType);
                else
                    unit->upgrade(upgradeOrTech.upgradeType);
                continue;
            }

            const BWAPI::UnitType type = item->unitType();
            if (const auto unit = producerUnit(*item); unit && item->start <= latency)
            {
                if (unit->train(type) && type == BWAPI::UnitTypes::Protoss_High_Templar)
                {
                    const BWAPI::TilePosition tile = producerTile(*unit);
                    Producer::logHtPipe("TRAIN", "gw=(" + std::to_string(tile.x) + "," + std::to_string(tile.y) + ")");
                }
            }
            // Must come before issueBuilding, which reads the tile of the item's location.
            if (type == BWAPI::UnitTypes::Protoss_Pylon) Producer::choosePylonLocation(item, false, 0);
            // A skipped building leaves `leading` as it was, so the item after it is treated as if
            // this one were not in the plan. Upgrades and techs do the same.
            if (type.isBuilding() && !item->building && !issueBuilding(*item, type, latency)) continue;

            if (leading && item->building && item->building->desiredStartFrame > 0 && item->building->isBuilderInRange())
                item->building->desiredStartFrame = 0; // build now
            // The next item leads when this one is a building that already stands on the map. A
            // unit, or a building not yet placed, ends the lead until a later placed building
            // restores it.
            leading = item->building && item->building->unit && item->building->unit->exists();
        }
    }
}

namespace Producer
{
    std::function<std::vector<ProductionGoal>()> goalSource;
    std::function<MineralReservations()> reservationSource;

    void update()
    {
        // Nothing plans production until a goal source is plugged in.
        if (!goalSource) return;
        update(goalSource(), reservationSource ? reservationSource() : MineralReservations{});
    }

    void update(const std::vector<ProductionGoal> &goals, const MineralReservations &reservations)
    {
        BWAPI::Player self = BWAPI::BroodwarPtr->self();
        clearPlan();
        buildTimelines(reservations);

        const GoalFlags flags = planGoals(goals);
        // Stays -1 for an unlimited gas goal, so no workers are released. Otherwise it is the bank
        // less the cost of the whole plan: 300 gas against 350 planned gives -50.
        int gasLeft = -1;
        if (!flags.unlimitedGas)
        {
            gasLeft = self->gas();
            for (const auto &item : plan) gasLeft -= item->gasCost();
        }
        requestGasWorkers(gasLeft);
        if (flags.unlimitedGas) advanceRefineries();
        // Runs after all goals are planned and before issue, which acts on the moved starts.
        advanceEarlyBuildings();
        if (flags.unlimitedGateway) planCapacityGateways();
        issue();
    }

    void clearPlan()
    {
        // A goal item holds its producer's record and the record holds the items scheduled on it:
        // emptied lists let both go with the plan.
        for (const auto &item : plan)
            if (item->producer) item->producer->scheduled.clear();
        plan.clear();
    }

    int gatewayTarget(bool atSupplyCap, int completedNexuses, int frame)
    {
        // At the supply cap the target is fixed, regardless of the engine settings. Below it, 0
        // means that no capacity Gateways are planned.
        if (atSupplyCap) return 25;
        const auto &capacity = Config::settings.producerCapacity;
        if (!Config::settings.newProducerEngine || frame < capacity.fromFrame) return 0;
        if (windowPushFired) return capacity.maxGates;
        const int target = completedNexuses * capacity.gatesPerBase;
        // With 4 gates per base, a minimum of 3 and a maximum of 10, no Nexus gives 3, one gives 4
        // and three give 10 instead of 12.
        return target > capacity.maxGates ? capacity.maxGates : std::max(target, capacity.minGates);
    }

    void planGateways(int target)
    {
        const int have = int(Builder::pendingBuildingsOfType(BWAPI::UnitTypes::Protoss_Gateway).size()) +
                         Units::countCompleted(BWAPI::UnitTypes::Protoss_Gateway);
        if (have >= target) return;
        const int largeSites = int(locationList(BuildingPlacement::Neighbourhood::AllMyBases, 4).size());
        if (largeSites < 3) return;
        // Two sites are left free for other buildings: with 6 Gateways, a target of 10 and 5
        // sites, 3 are planned.
        const int missing = std::min(target - have, largeSites - 2);
        // At least 1, so a small or zero setting neither raises the thresholds nor divides by
        // zero.
        const double divisor = std::max(1.0, Config::settings.producerCapacity.bankDivisor);

        for (int k = have + 1; k <= have + missing; ++k)
        {
            // The k-th Gateway waits for a bank that grows with k.
            const int minerals = int((125 * k + 150) / divisor);
            const int gas = int(50 * k / divisor);
            // Searching back from the horizon finds the first frame from which both banks stay
            // high enough to the end, not just a passing peak.
            int i = horizon - 1;
            while (i >= 0 && mineralTimeline[i] >= minerals && gasTimeline[i] >= gas) --i;
            const int start = i + 1;
            // Even the last frame falls short. Later Gateways need a larger bank still, so the
            // loop ends here.
            if (start >= horizon) return;
            auto gateway = std::make_shared<ProductionItem>(BWAPI::UnitType(BWAPI::UnitTypes::Protoss_Gateway), start,
                                                            BuildingPlacement::Neighbourhood::AllMyBases, nullptr, false);
            // assignLocations works on a set, so the Gateway gets one of its own. It joins the
            // plan after a site is found, which keeps items without a site out of it.
            ItemSet own{gateway};
            assignLocations(own);
            if (!gateway->hasSite()) return;
            plan.insert(gateway);
        }
    }

    void logHtPipe(const std::string &tag, const std::string &message)
    {
        // Gives lines such as "HTPIPE TRAIN frame=9000 gw=(40,52)"; an empty message leaves no
        // trailing space.
        std::string line = "HTPIPE " + tag + " frame=" + std::to_string(currentFrame);
        if (!message.empty()) line += " " + message;
        DataFiles::appendLine("kestrimbard_htpipe", line);
    }

    void printType(std::ostream &stream, const ProductionType &type) { stream << productionTypeName(type); }
}
