// The enemy's income from a standard opening, and what each of its purchases takes from it.
#include "strategy/OpponentEconomicModelState.h"

#include <BWAPI/Game.h>

#include <algorithm>
#include <deque>

namespace OpponentEconomicModel
{
    namespace
    {
        constexpr int startingWorkers = 4;
        constexpr int startingFreeSupply = 8;
        constexpr int probeFrames = 300;
        constexpr int probePrice = 50;
        constexpr int probeSupply = 2;
        constexpr int assimilatorFrames = 671;
        constexpr int gasWorkersPerRefinery = 3;
        constexpr int gasWalkFrames = 24;
        constexpr int firstPylonPaid = 1115;
        constexpr int firstPylonPrice = 108;
        constexpr int firstPylonDone = 1625;
        constexpr int scoutLeaves = 1850;
        constexpr int extraSupplyFrame = 4500; // the second depot's supply comes in
        constexpr int miningStarts = 26;
        // A worker with a mineral field to itself: the early enemy's workers each have one, and
        // the model must never allow the enemy less than it can have.
        constexpr double mineralsPerWorkerFrame = 0.052;
        constexpr double gasPerWorkerFrame = 0.071;

        std::vector<int> refineryCompletions(int refineryStartHint)
        {
            std::vector<int> completions;
            if (refineryStartHint > 0) completions.push_back(refineryStartHint + assimilatorFrames);
            else
                for (const EcoUnitPtr &unit : model.observed)
                    if (unit->type.isRefinery()) completions.push_back(unit->completionFrame);
            std::sort(completions.begin(), completions.end());
            return completions;
        }
    }

    void simulateIncome(EcoTimelines &out, int refineryStartHint)
    {
        int mineralWorkers = startingWorkers, gasWorkers = 0, freeSupply = startingFreeSupply;
        double minerals = 0.0, gas = 0.0;
        int probeTimer = BWAPI::BroodwarPtr->getLatencyFrames() + probeFrames;
        const std::vector<int> completions = refineryCompletions(refineryStartHint);
        std::size_t nextCompletion = 0;
        std::deque<int> gasArrivals; // sorted: completions are

        for (int i = 0; i < horizon; ++i)
        {
            // A refinery finished before the game counts from its first frame.
            for (; nextCompletion < completions.size() && completions[nextCompletion] <= i; ++nextCompletion)
            {
                mineralWorkers -= gasWorkersPerRefinery;
                gasArrivals.push_back(i + gasWalkFrames);
            }
            for (; !gasArrivals.empty() && gasArrivals.front() == i; gasArrivals.pop_front()) gasWorkers += gasWorkersPerRefinery;

            if (probeTimer == 0) ++mineralWorkers;
            if (probeTimer <= 0 && minerals >= probePrice)
            {
                const int pendingGas = int(completions.size() - nextCompletion + gasArrivals.size());
                if (mineralWorkers + gasWorkers + gasWorkersPerRefinery * pendingGas < model.saturationTarget &&
                    (i >= firstPylonDone || freeSupply >= probeSupply))
                {
                    minerals -= probePrice;
                    probeTimer = probeFrames;
                    freeSupply -= probeSupply;
                }
            }
            --probeTimer;

            if (i == firstPylonPaid) minerals -= firstPylonPrice;
            if (i == firstPylonDone) freeSupply += pylonSupply;
            if (i == scoutLeaves) --mineralWorkers;
            if (i == extraSupplyFrame) freeSupply += 2;

            if (i >= miningStarts)
            {
                // Gas taken early can leave fewer than none at the minerals; they mine nothing then.
                minerals += mineralsPerWorkerFrame * std::max(0, mineralWorkers);
                gas += gasPerWorkerFrame * gasWorkers;
            }
            out.minerals.set(i, int(minerals));
            out.gas.set(i, int(gas));
            out.supply.set(i, freeSupply);
        }
        out.minerals.finish();
        out.gas.finish();
        out.supply.finish();
    }

    void applyUnit(EcoTimelines &lines, const EcoModelUnit &unit)
    {
        const bool building = unit.type.isBuilding();
        lines.minerals.addFrom(unit.startFrame, -(building ? buildingMinerals(unit, unit.startFrame) : unit.minerals));
        lines.gas.addFrom(unit.startFrame, -unit.gas);
        lines.supply.addFrom(unit.startFrame, -unit.supply);
        const int destroyed = unit.destroyedFrame;
        if (destroyed > horizon - 1) return;
        lines.supply.addFrom(destroyed, unit.supply);
        if (building && destroyed < unit.completionFrame)
        {
            // Cancelling or losing a building under construction gives three quarters back.
            lines.minerals.addFrom(destroyed, 3 * unit.minerals / 4);
            lines.gas.addFrom(destroyed, 3 * unit.gas / 4);
        }
    }
}
