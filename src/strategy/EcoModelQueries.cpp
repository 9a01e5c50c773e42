// What the opponent economic model answers: whether the enemy has a type, how early it can start
// one, and how many it can have now.
#include "strategy/EcoWalks.h"
#include "strategy/OpponentEconomicModelState.h"

#include "map/Base.h"
#include "map/Map.h"
#include "shell/FrameCounter.h"
#include "units/ResourceImpl.h"

#include <BWAPI/Game.h>

#include <functional>
#include <queue>
#include <tuple>

namespace OpponentEconomicModel
{
    namespace
    {
        namespace UT = BWAPI::UnitTypes;

        constexpr int earliestBaselineAssimilator = 2500;
        constexpr int laterPylonPrice = 100;
        constexpr int earlyPylonPrice = 108;

        Price priceOf(BWAPI::UnitType type) { return {type.mineralPrice(), type.gasPrice()}; }

        bool hasObservedAssimilator()
        {
            const auto it = model.observedByType.find(UT::Protoss_Assimilator);
            return it != model.observedByType.end() && !it->second.empty();
        }

        // The enemy cannot have started its Assimilator while we saw its main's geysers empty.
        int baselineAssimilatorStart()
        {
            int start = earliestBaselineAssimilator;
            const BWAPI::Player enemy = BWAPI::BroodwarPtr->enemy();
            const Base *main = enemy ? Map::getPlayerBases(enemy).main : nullptr;
            if (!main) return start;
            const BWAPI::UnitType geyser = UT::Resource_Vespene_Geyser;
            for (const auto &g : main->geysers)
                for (int y = g->tile.y; y < g->tile.y + geyser.tileHeight(); ++y)
                    for (int x = g->tile.x; x < g->tile.x + geyser.tileWidth(); ++x)
                        if (Map::onMap(x, y) && std::size_t(Map::tileIndex(x, y)) < Map::lastSeenFrame.size())
                            start = std::max(start, Map::lastSeenFrame[std::size_t(Map::tileIndex(x, y))]);
            return start;
        }

        EcoTimelines &linesFor(BWAPI::UnitType type)
        {
            if (hasObservedAssimilator() || type.gasPrice() < 2) return model.timelines;
            if (!model.gasBaseline)
            {
                model.gasBaseline = std::make_unique<EcoTimelines>();
                simulateIncome(*model.gasBaseline, baselineAssimilatorStart());
            }
            return *model.gasBaseline;
        }

        // A count query's changes to the timelines it reads, taken back when the query ends.
        class Scratch
        {
        public:
            explicit Scratch(EcoTimelines &lines) : lines(lines), pylonStarts(model.pylonStarts) {}
            ~Scratch()
            {
                for (auto it = log.rbegin(); it != log.rend(); ++it) std::get<0>(*it)->add(std::get<1>(*it), std::get<2>(*it), -std::get<3>(*it));
            }
            Scratch(const Scratch &) = delete;
            Scratch &operator=(const Scratch &) = delete;

            void add(EcoTimeline &line, int from, int to, int delta)
            {
                line.add(from, to, delta);
                log.emplace_back(&line, from, to, delta);
            }
            void charge(Price price, int supply, int from)
            {
                add(lines.minerals, from, horizon, -price.minerals);
                add(lines.gas, from, horizon, -price.gas);
                add(lines.supply, from, horizon, -supply);
            }

            EcoTimelines &lines;
            std::vector<int> pylonStarts;

        private:
            std::vector<std::tuple<EcoTimeline *, int, int, int>> log;
        };

        // The first frame from `lower` on from which the banks cover the type to the horizon,
        // with a Pylon moved or added where supply would block it.
        int nextAffordableFrame(Scratch &s, BWAPI::UnitType type, int lower)
        {
            const EcoTimelines &lines = s.lines;
            const Price price = priceOf(type);
            const int n = walkDown(lines, horizon - 1, lower, price) + 1;
            const SupplyBlock blocked = supplyBlock(lines.supply, n, horizon - 1, type.supplyRequired());
            if (!blocked.found) return n;
            const int a = blocked.highest, b = blocked.lowest;

            const auto pylon = std::find_if(s.pylonStarts.begin(), s.pylonStarts.end(),
                                            [&](int start) { return start + pylonLead > a; });
            if (pylon != s.pylonStarts.end())
            {
                const int m = std::max(n, b);
                const int v = laterPylonPrice + (m - pylonLead < earlyBuildingFrame ? earlyBuildingExtra : 0);
                // The type's price is needed from a on; the Pylon's money moves from its own frame to
                // the type's once the walk passes m - lead; below b no Pylon is needed any more. The
                // banks already hold the Pylon from its present start on: a move pays for it only
                // at the frames before that start.
                const int pylonStart = *pylon, pylonDone = pylonStart + pylonLead;
                const int k = walkDownWithPylon(lines, pylonLead, pylonDone, n, {a + 1, m - pylonLead, b, pylonStart, pylonDone},
                                                [&](int frame) {
                                                    PylonNeeds need;
                                                    if (frame <= a)
                                                    {
                                                        const bool startsLater = m - pylonLead <= a && frame < m - pylonLead;
                                                        need.minerals = price.minerals + (frame < pylonStart && !startsLater ? v : 0);
                                                        need.gas = price.gas;
                                                    }
                                                    else if (frame < m - pylonLead)
                                                        need.minerals = -v;
                                                    need.pylon = frame < b || frame >= pylonDone ? 0 : v;
                                                    return need;
                                                });
                if (k + 1 >= a) return k + 1;
                const int completion = std::max(m, k + 1);
                s.add(s.lines.minerals, completion - pylonLead, pylonStart, -v);
                s.add(s.lines.supply, completion, pylonDone, pylonSupply);
                *pylon = completion - pylonLead;
                std::sort(s.pylonStarts.begin(), s.pylonStarts.end());
                return k + 1;
            }

            const int v = laterPylonPrice + (n - pylonLead < earlyBuildingFrame ? earlyBuildingExtra : 0);
            const int k = walkDownWithBreaks(lines, horizon - 1, n - pylonLead, {n}, [&](int frame) {
                              return frame >= n ? price + Price{v, 0} : Price{v, 0};
                          }) + 1;
            if (k >= a - pylonLead) return k + pylonLead;
            s.add(s.lines.minerals, k, horizon, -(k < earlyBuildingFrame ? earlyPylonPrice : laterPylonPrice));
            s.add(s.lines.supply, k + pylonLead, horizon, pylonSupply);
            s.pylonStarts.push_back(k);
            std::sort(s.pylonStarts.begin(), s.pylonStarts.end());
            return k + pylonLead;
        }

        int observedCountAt(BWAPI::UnitType type, int now)
        {
            const auto it = model.observedByType.find(type);
            if (it == model.observedByType.end()) return 0;
            return int(std::count_if(it->second.begin(), it->second.end(),
                                     [&](const EcoUnitPtr &u) { return u->scheduledStart <= now && u->destroyedFrame > now; }));
        }

        // How many more units of the type the enemy can have started by now, on top of the `seen`.
        int extraUnits(BWAPI::UnitType type, int now, int seen)
        {
            Scratch s(linesFor(type));
            const BWAPI::UnitType producer = type.whatBuilds().first;
            const int producerFrames = UnitUtil::buildTime(producer), unitFrames = UnitUtil::buildTime(type);
            const Price producerPrice = priceOf(producer), price = priceOf(type);
            std::priority_queue<int, std::vector<int>, std::greater<>> freeTimes;
            if (const auto it = model.producersByType.find(producer); it != model.producersByType.end())
                for (const EcoUnitPtr &p : it->second)
                    if (p->busyUntil <= now) freeTimes.push(p->busyUntil);

            int lower = earliestStartFrame(type), added = 0;
            for (;;)
            {
                int n = nextAffordableFrame(s, type, lower);
                lower = n;
                if (now < n) return added;
                if (freeTimes.empty())
                {
                    // A new producer, paid for as late as the banks allow.
                    const int start = walkDownWithBreaks(s.lines, horizon - 1, n - producerFrames, {n, earlyBuildingFrame},
                                                         [&](int frame) {
                                                             Price need = producerPrice;
                                                             if (frame >= n) need = need + price;
                                                             if (frame < earlyBuildingFrame) need.minerals += earlyBuildingExtra;
                                                             return need;
                                                         }) + 1;
                    const int done = start + producerFrames;
                    // The earliest start counts a missing producer's money only after the type's
                    // start, so it can allow the type's first unit before a producer paid for this
                    // way would be done. That unit starts where the earliest start allows it: an
                    // upper bound must not answer none from a frame the model itself allows one.
                    const bool firstOfType = seen == 0 && added == 0;
                    const int unitStart = firstOfType ? n : done;
                    if (now < unitStart) return added;
                    s.charge(producerPrice, 0, start);
                    s.charge(price, type.supplyRequired(), unitStart);
                    ++added;
                    const int producerFree = std::max(done, unitStart + unitFrames);
                    if (producerFree < now) freeTimes.push(producerFree);
                }
                else
                {
                    n = std::max(n, freeTimes.top());
                    freeTimes.pop();
                    s.charge(price, type.supplyRequired(), n);
                    ++added;
                    if (n + unitFrames < now) freeTimes.push(n + unitFrames);
                }
                if (added > maxExtraUnitsInACount)
                {
                    switchOff();
                    return 0;
                }
            }
        }
    }

    const EcoTimelines &timelinesFor(BWAPI::UnitType type) { return linesFor(type); }

    bool hasUnitType(BWAPI::UnitType type)
    {
        if (!model.active) return false;
        if (const auto it = model.observedByType.find(type); it != model.observedByType.end() && !it->second.empty()) return true;
        const auto ofType = [&](const EcoUnitPtr &u) { return u->type == type; };
        return std::any_of(model.observed.begin(), model.observed.end(), ofType) ||
               std::any_of(model.inferred.begin(), model.inferred.end(), ofType);
    }

    int earliestStartFrame(BWAPI::UnitType type)
    {
        if (!model.active) return 0;
        if (const auto it = model.earliestStartCache.find(type); it != model.earliestStartCache.end()) return it->second;

        const EcoTimelines &lines = linesFor(type);
        Requirements list;
        const int ready = inferPrerequisites(list, 0, type);
        dedupeRequirements(list);

        int stop = ready - 1;
        if (list.empty()) stop = walkDown(lines, horizon - 1, ready, priceOf(type));
        else
        {
            // Every prerequisite is started its lead before the type; each step's cost is that
            // prerequisite's and all earlier ones', the first step's everything.
            std::vector<std::pair<int, Price>> steps;
            std::vector<Price> upTo;
            Price sum;
            for (const Requirement &r : list) upTo.push_back(sum = sum + priceOf(r.type));
            steps.emplace_back(0, sum + priceOf(type));
            for (std::size_t k = list.size(); k-- > 0;) steps.emplace_back(-list[k].frame, upTo[k]);
            for (const auto &[lead, cost] : steps)
            {
                const int lo = ready + lead;
                if (lo > horizon - 1) continue;
                const int failing = std::max(lines.minerals.lastBelow(lo, horizon - 1, cost.minerals),
                                             lines.gas.lastBelow(lo, horizon - 1, cost.gas));
                if (failing >= lo) stop = std::max(stop, failing - lead);
            }
        }
        return model.earliestStartCache[type] = stop + 1;
    }

    std::pair<int, int> unitCountRange(BWAPI::UnitType type)
    {
        if (!model.active) return {0, 0};
        if (model.countCacheFrame != currentFrame)
        {
            model.countCache.clear();
            model.countCacheFrame = currentFrame;
        }
        if (const auto it = model.countCache.find(type); it != model.countCache.end()) return it->second;

        const int now = currentFrame;
        const int seen = observedCountAt(type, now);
        std::pair<int, int> range{seen, seen};
        if (now >= earliestStartFrame(type))
        {
            const int extra = extraUnits(type, now, seen);
            if (!model.active) return {seen, seen};
            range.second += extra;
        }
        return model.countCache[type] = range;
    }
}
