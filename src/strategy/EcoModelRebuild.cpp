// The model's rebuild after a change: inference, income, purchases, Pylons, then scheduling.
#include "strategy/OpponentEconomicModelState.h"

#include <optional>

namespace OpponentEconomicModel
{
    std::optional<int> latestAssimilatorStart(const EcoUnitSet &all);

    namespace
    {
        constexpr int firstPylonStart = 1115;
        constexpr int laterPylonPrice = 100;
        constexpr int earlyPylonPrice = 108;

        int pylonPrice(int start) { return start < earlyBuildingFrame ? earlyPylonPrice : laterPylonPrice; }

        bool hasObservedAssimilator()
        {
            const auto it = model.observedByType.find(BWAPI::UnitTypes::Protoss_Assimilator);
            return it != model.observedByType.end() && !it->second.empty();
        }

        Requirements requiredBuildings()
        {
            Requirements list;
            for (const auto &[type, start] : model.earliestObservedStart) inferPrerequisites(list, start, type);
            for (const ResearchEvent &event : researchEvents)
            {
                const UpgradeOrTechType &item = event.type;
                const BWAPI::UnitType required = item.isTech() ? item.techType.requiredUnit() : UnitUtil::upgradeRequirement(item);
                ensureBuilt(required, list, event.startFrame);
                ensureBuilt(UnitUtil::researchBuilding(item), list, event.startFrame);
            }
            dedupeRequirements(list);
            return list;
        }

        // Whenever supply runs out, a Pylon must have been started one build time earlier.
        void addMissingPylons(EcoTimelines &lines)
        {
            model.pylonStarts = {firstPylonStart};
            for (int j = lines.supply.firstBelow(1625, horizon - 1, 0); j < horizon; j = lines.supply.firstBelow(j + 1, horizon - 1, 0))
            {
                const int start = j - pylonLead;
                lines.minerals.addFrom(start, -pylonPrice(start));
                lines.supply.addFrom(j, pylonSupply);
                model.pylonStarts.push_back(start);
            }
        }

        // What the enemy bought, it could pay for: where the purchases charged so far overdraw the
        // simulated income, the enemy mined faster than the simulation. The bank is raised by the
        // shortfall from that frame on, so that what we saw never leaves the enemy poorer than
        // nothing; left owing, it would allow nothing more until the debt was mined off, and the
        // model would allow less the more it sees.
        void coverShortfalls(EcoTimeline &bank)
        {
            for (int j = bank.firstBelow(0, horizon - 1, 0); j < horizon; j = bank.firstBelow(j + 1, horizon - 1, 0))
                bank.addFrom(j, -bank.at(j));
        }
    }

    void rebuild()
    {
        model.inferred.clear();
        model.earliestStartCache.clear();
        model.countCache.clear();
        model.countCacheFrame = -1;
        model.gasBaseline.reset();

        const Requirements required = requiredBuildings();
        for (const Requirement &r : required)
            if (r.frame < 0)
            {
                // What we saw cannot be: it would need a building started before the game.
                switchOff();
                return;
            }
        for (const Requirement &r : required) model.inferred.insert(std::make_shared<EcoModelUnit>(r.type, 0, r.frame, false));

        EcoUnitSet all = model.observed;
        all.insert(model.inferred.begin(), model.inferred.end());

        int refineryHint = -1;
        if (!hasObservedAssimilator())
            if (const std::optional<int> start = latestAssimilatorStart(all))
            {
                const auto assimilator = std::make_shared<EcoModelUnit>(BWAPI::UnitTypes::Protoss_Assimilator, 0, *start, false);
                model.inferred.insert(assimilator);
                all.insert(assimilator);
                refineryHint = *start;
            }

        EcoTimelines &lines = model.timelines;
        simulateIncome(lines, refineryHint);
        for (const EcoUnitPtr &unit : all) applyUnit(lines, *unit);
        for (const ResearchEvent &event : researchEvents)
        {
            const int cost = researchCost(event);
            lines.minerals.addFrom(event.startFrame, -cost);
            lines.gas.addFrom(event.startFrame, -cost);
        }
        addMissingPylons(lines);
        coverShortfalls(lines.minerals);
        coverShortfalls(lines.gas);
        scheduleProduction(all);
    }
}
