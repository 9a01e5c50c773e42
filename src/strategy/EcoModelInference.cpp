// The buildings the enemy must have although we did not see them: what its seen units require,
// the producers that made them, and the Assimilator its gas purchases need.
#include "strategy/OpponentEconomicModelState.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <optional>
#include <set>

namespace OpponentEconomicModel
{
    int inferPrerequisites(Requirements &list, int frame, BWAPI::UnitType type)
    {
        if (type == BWAPI::UnitTypes::None) return 0;
        int ready = 0;
        for (const auto &[required, count] : type.requiredUnits())
            if (required.isBuilding() && !required.isResourceDepot()) ready = std::max(ready, ensureBuilt(required, list, frame));
        if (!type.isBuilding()) ready = std::max(ready, ensureBuilt(type.whatBuilds().first, list, frame));
        return ready;
    }

    int ensureBuilt(BWAPI::UnitType type, Requirements &list, int frame)
    {
        if (type == BWAPI::UnitTypes::None) return 0;
        if (const auto it = model.observedByType.find(type); it != model.observedByType.end())
            for (const EcoUnitPtr &unit : it->second)
                if (frame < 0 || unit->destroyedFrame > frame) return unit->completionFrame;
        const int start = frame - UnitUtil::buildTime(type);
        list.push_back({start, type});
        return inferPrerequisites(list, start, type);
    }

    void dedupeRequirements(Requirements &list)
    {
        std::sort(list.begin(), list.end(), [](const Requirement &a, const Requirement &b) {
            return a.frame != b.frame ? a.frame < b.frame : int(a.type) < int(b.type);
        });
        std::set<BWAPI::UnitType> seen;
        std::erase_if(list, [&](const Requirement &r) { return !seen.insert(r.type).second; });
    }

    int researchCost(const ResearchEvent &event)
    {
        if (event.type.isTech()) return event.type.techType.mineralPrice();
        const BWAPI::UpgradeType upgrade = event.type.upgradeType;
        const auto level = model.upgradeLevels.find(upgrade);
        const int current = level == model.upgradeLevels.end() ? 0 : std::max(0, level->second);
        return upgrade.mineralPrice(1) + current * upgrade.mineralPriceFactor();
    }

    namespace
    {
        constexpr int minimumGasPurchase = 5;    // cheaper gas purchases do not prove an Assimilator
        constexpr double gasPerFrame = 0.213;    // one Assimilator with three workers
        constexpr int assimilatorLead = 647;     // from its start to the first gas of three workers
    }

    // The latest start of an Assimilator whose income pays for every gas purchase by that purchase's
    // own frame; none without purchases.
    std::optional<int> latestAssimilatorStart(const EcoUnitSet &all)
    {
        std::vector<std::pair<int, int>> purchases;
        for (const EcoUnitPtr &unit : all)
            if (unit->gas > minimumGasPurchase) purchases.emplace_back(unit->startFrame, unit->gas);
        for (const ResearchEvent &event : researchEvents)
            if (const int cost = researchCost(event); cost > minimumGasPurchase) purchases.emplace_back(event.startFrame, cost);
        if (purchases.empty()) return std::nullopt;
        std::stable_sort(purchases.begin(), purchases.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
        long long total = 0;
        int latest = INT_MAX;
        for (const auto &[frame, gas] : purchases)
        {
            total += gas;
            latest = std::min(latest, frame - int(std::trunc(double(total) / gasPerFrame)));
        }
        return latest - assimilatorLead;
    }
}
