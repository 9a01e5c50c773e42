// The first frame's split of the four starting workers over the main's mineral patches: by the
// stored observations when every patch has them, else each worker to its nearest close patch.
#include "economy/Workers.h"

#include "map/Base.h"
#include "map/Map.h"
#include "map/PlayerBases.h"
#include "shell/Geo.h"
#include "units/MyWorkerImpl.h"
#include "units/ResourceImpl.h"
#include "units/Units.h"

#include <BWAPI/Game.h>
#include <BWAPI/Player.h>

#include <algorithm>
#include <climits>

using namespace BWAPI;

namespace Workers
{
    namespace
    {
        // May be null, so both splits test the result before they use it.
        Base *ourMain() { return Map::getPlayerBases(BroodwarPtr->self()).main; }

        // The downcast relies on the isWorker test in the same condition. Workers still being
        // built are left out, as are records with no gameUnit.
        std::vector<std::shared_ptr<MyWorkerImpl>> completedWorkers()
        {
            std::vector<std::shared_ptr<MyWorkerImpl>> workers;
            for (const auto &unit : Units::myUnits)
                if (unit->gameUnit && unit->type.isWorker() && unit->completed)
                    workers.push_back(std::static_pointer_cast<MyWorkerImpl>(unit));
            return workers;
        }

        // Measured between the edges of the two footprints, not their centres. The result serves
        // only as the sort key in nearestPairsSplit, where smaller means closer.
        int closerToDepot(const Base &base, const ResourceImpl &patch)
        {
            return Geo::edgeToEdgeDistance(UnitTypes::Resource_Mineral_Field, patch.position.x, patch.position.y,
                                           UnitTypes::Protoss_Nexus, base.centre.x, base.centre.y);
        }
    }

    // Tries each ordered choice of four different patches and keeps the one whose slowest worker
    // starts earliest. startTimes[p][k] is the time of worker k at patch p, and element k of the
    // result is the patch index for worker k. singleTimes must be at least as long as startTimes,
    // since the same indices are used on both. With 8 patches the loops make 4096 rounds, of which
    // 1680 pass the duplicate test.
    std::optional<std::array<int, 4>> chooseInitialPatches(const std::vector<std::array<int, 4>> &startTimes,
                                                          const std::vector<int> &singleTimes)
    {
        const int n = int(startTimes.size());
        if (n < 4) return std::nullopt;
        // Zero stands for a missing observation. A single one rejects the whole choice, because as
        // a cost it would beat the real times.
        for (const auto &times : startTimes)
            for (int t : times)
                if (t == 0) return std::nullopt;

        std::optional<std::array<int, 4>> best;
        int bestCost = INT_MAX;
        long long bestTie = 0;
        for (int a = 0; a < n; ++a)
            for (int b = 0; b < n; ++b)
                for (int c = 0; c < n; ++c)
                    for (int d = 0; d < n; ++d)
                    {
                        // No two workers may be given the same patch.
                        if (a == b || a == c || a == d || b == c || b == d || c == d) continue;
                        // The cost is the largest of the four times, not their sum: 90, 95, 100,
                        // 92 costs 100 and beats 80, 80, 80, 101, which costs 101.
                        const int cost = std::max({startTimes[size_t(a)][0], startTimes[size_t(b)][1],
                                                   startTimes[size_t(c)][2], startTimes[size_t(d)][3]});
                        // Casting the first term makes the whole sum 64-bit, so four large int
                        // values cannot overflow it.
                        const long long tie = (long long)singleTimes[size_t(a)] + singleTimes[size_t(b)] +
                                              singleTimes[size_t(c)] + singleTimes[size_t(d)];
                        // Both comparisons are strict, so on a full tie the combination met first
                        // stays, and the same input gives the same split.
                        if (!best || cost < bestCost || (cost == bestCost && tie < bestTie))
                        {
                            best = std::array<int, 4>{a, b, c, d};
                            bestCost = cost;
                            bestTie = tie;
                        }
                    }
        return best;
    }

    // Returns false when the main, the observations or a worker at an expected position is
    // missing, and initialSplit then turns to the nearest pairs.
    bool optimalInitialSplit()
    {
        Base *main = ourMain();
        if (!main) return false;
        std::vector<std::array<int, 4>> startTimes;
        std::vector<int> singleTimes;
        // Both lists follow the order of main->minerals, so an index chosen from them is also an
        // index into the minerals.
        for (const auto &patch : main->minerals)
        {
            const PatchTimings timings = patchTimings(patch);
            startTimes.push_back(timings.startingWorker);
            singleTimes.push_back(timings.oneWorker);
        }
        const auto choice = chooseInitialPatches(startTimes, singleTimes);
        if (!choice) return false;

        const TilePosition start = BroodwarPtr->self()->getStartLocation();
        // Position k must belong to the same worker as column k of the start times, as k links the
        // two. Workers are matched by exact position, which works only while they still stand
        // where the game put them.
        const auto positions = Map::mapSpecificOverride->getInitialWorkerPositions(start.x, start.y);
        const auto workers = completedWorkers();
        for (int k = 0; k < 4; ++k)
        {
            const auto worker = std::find_if(workers.begin(), workers.end(),
                                             [&](const auto &w) { return w->position == positions[size_t(k)]; });
            if (worker == workers.end()) return false;
            placeOnPatch(*worker, main, main->minerals[size_t((*choice)[size_t(k)])]);
        }
        return true;
    }

    // Greedy: each round places the closest remaining pair of worker and patch. If A is 40 from P
    // and 60 from Q, and B is 50 from P and 90 from Q, then A takes P first and B is left with Q.
    void nearestPairsSplit()
    {
        Base *main = ourMain();
        if (!main) return;
        std::vector<std::shared_ptr<ResourceImpl>> sorted = main->minerals;
        // The stable sort keeps equally distant patches in the order of main->minerals, which
        // decides who makes the cut to four.
        std::stable_sort(sorted.begin(), sorted.end(),
                         [&](const auto &a, const auto &b) { return closerToDepot(*main, *a) < closerToDepot(*main, *b); });
        if (sorted.size() > 4) sorted.resize(4);
        // Ties go to the patch met first, so the open patches walk in the game's id order: an order of
        // the records' addresses would hang on what the process allocated before (a file read at start),
        // and the same game would split differently.
        std::vector<std::shared_ptr<ResourceImpl>> open = sorted;
        std::sort(open.begin(), open.end(), [](const auto &a, const auto &b) { return a->id < b->id; });

        for (int time = 0; time < 4; ++time)
        {
            std::shared_ptr<MyWorkerImpl> bestWorker;
            std::shared_ptr<ResourceImpl> bestPatch;
            int bestDistance = INT_MAX;
            for (const auto &worker : completedWorkers())
            {
                // Workers placed in an earlier round drop out here, since the worker list is built
                // afresh for each round.
                if (patchOf(worker)) continue;
                for (const auto &patch : open)
                    if (const int d = patch->getDistance(worker); d < bestDistance)
                    {
                        bestWorker = worker;
                        bestPatch = patch;
                        bestDistance = d;
                    }
            }
            // Nothing was found when the free workers or the open patches have run out; bestPatch
            // is null then too and must not be used.
            if (!bestWorker) continue;
            placeOnPatch(bestWorker, main, bestPatch);
            // Removing the patch keeps later rounds from giving it to a second worker.
            open.erase(std::find(open.begin(), open.end(), bestPatch));
        }
    }

    void initialSplit()
    {
        if (!optimalInitialSplit()) nearestPairsSplit();
    }
}
