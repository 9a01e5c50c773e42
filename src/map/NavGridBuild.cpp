#include "map/NavGridBuild.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <optional>
#include <system_error>
#include <thread>

namespace PathFinding
{
    namespace
    {
        // Enough to cut a start-up's grids to a fraction while the machine runs other games too.
        constexpr unsigned maxWorkers = 4;

        NavGridPair buildPair(const NavGridTarget &t)
        {
            // Both grids would come out of the same search alike: the second is a copy of the first.
            NavGrid first(t.x, t.y, t.w, t.h);
            NavGrid second = first.duplicate();
            return NavGridPair(std::move(first), std::move(second));
        }
    }

    std::vector<NavGridPair> buildNavGridPairs(const std::vector<NavGridTarget> &targets)
    {
        std::vector<std::optional<NavGridPair>> built(targets.size());
        std::atomic<std::size_t> nextTarget{0};
        std::exception_ptr failure;
        std::atomic<bool> failed{false};
        auto work = [&] {
            for (std::size_t i = nextTarget++; i < targets.size() && !failed; i = nextTarget++)
            {
                try
                {
                    built[i].emplace(buildPair(targets[i]));
                }
                catch (...)
                {
                    // Only the first failure is kept; the others stop taking targets.
                    if (!failed.exchange(true)) failure = std::current_exception();
                }
            }
        };

        const unsigned hardware = std::max(1u, std::thread::hardware_concurrency());
        const std::size_t helpers = std::min<std::size_t>({maxWorkers, hardware, targets.size()}) - (targets.empty() ? 0 : 1);
        std::vector<std::thread> threads;
        try
        {
            for (std::size_t i = 0; i < helpers; ++i) threads.emplace_back(work);
        }
        catch (const std::system_error &)
        {
            // No more threads to be had: the ones started and this one share the work.
        }
        work();
        for (std::thread &t : threads) t.join();
        if (failure) std::rethrow_exception(failure);

        std::vector<NavGridPair> pairs;
        pairs.reserve(targets.size());
        for (std::optional<NavGridPair> &p : built) pairs.push_back(std::move(*p));
        return pairs;
    }
}
