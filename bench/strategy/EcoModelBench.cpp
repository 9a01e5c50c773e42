// The opponent economic model's cost per frame over a whole early game: every enemy unit of a
// scripted Protoss opponent is reported the moment it appears (as a perfect scout would see it),
// and every frame the model updates and answers the recognizers' queries. The counters give the
// worst and the average frame, in processor time of the thread.
#include "host/Dynamics.h"
#include "host/HostGame.h"
#include "host/Opponents.h"
#include "host/ShippedMaps.h"
#include "shell/FrameCounter.h"
#include "strategy/OpponentEconomicModel.h"
#include "units/UnitUtil.h"

#include <BWAPI/Game.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>
#include <map>
#include <vector>

namespace
{
    namespace UT = BWAPI::UnitTypes;
    constexpr int frames = 15000;

    // The thread's own processor time: other programs taking the processor do not count.
    double threadMillis()
    {
        timespec t{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
    }

    struct Report
    {
        int frame;
        bool destroyed;
        int unitId;
        BWAPI::UnitType type;
        int start;
        bool incomplete;
    };

    // The opponent's game as the model would hear of it, from the host's record.
    std::vector<Report> recordGame(const char *opponentName)
    {
        host::HostGame game(*host::shippedMap("Ridgeway"), {{"Idle", BWAPI::Races::Protoss, 0}, {"Scripted", BWAPI::Races::Protoss, 1}}, 5);
        game.placeStartingUnits();
        host::installDynamics(game);
        game.refresh();
        auto opponent = host::makeOpponent(opponentName, *game.view(1));
        opponent->onStart();
        std::map<int, bool> known; // id -> alive when last seen
        std::vector<Report> reports;
        for (int frame = 0; frame < frames && !game.isOver(); ++frame)
        {
            for (const host::HostUnit &u : game.units())
            {
                if (u.owner != 1) continue;
                const auto it = known.find(u.id);
                if (it == known.end() && u.alive && frame > 0)
                {
                    const int start = u.completed ? frame - UnitUtil::buildTime(u.type) : frame;
                    reports.push_back({frame, false, u.id, u.type, start, !u.completed});
                    known[u.id] = true;
                }
                else if (it != known.end() && it->second && !u.alive)
                {
                    reports.push_back({frame, true, u.id, u.type, 0, false});
                    it->second = false;
                }
            }
            opponent->onFrame();
            game.advanceFrame();
            // The idle side's depot stands, so that a rush does not end the game early.
            for (const host::HostUnit &u : game.units())
                if (u.alive && u.owner == 0 && u.type.isResourceDepot()) game.unit(u.id).hitPoints = u.type.maxHitPoints();
        }
        return reports;
    }

    void BM_EcoModelEarlyGame(benchmark::State &state, const char *opponentName)
    {
        const std::vector<Report> reports = recordGame(opponentName);
        // A game that has not begun answers the enemy's race, upgrades and the latency.
        host::HostGame fresh(*host::shippedMap("Ridgeway"), {{"Us", BWAPI::Races::Protoss, 0}, {"Them", BWAPI::Races::Protoss, 1}}, 5);
        BWAPI::BroodwarPtr = fresh.view(0);

        double worst = 0, total = 0;
        long measured = 0;
        for (auto _ : state)
        {
            currentFrame = 0;
            OpponentEconomicModel::initialize();
            std::size_t next = 0;
            for (int frame = 0; frame < frames; ++frame)
            {
                currentFrame = frame;
                const double begin = threadMillis();
                for (; next < reports.size() && reports[next].frame <= frame; ++next)
                {
                    const Report &r = reports[next];
                    if (r.destroyed) OpponentEconomicModel::onUnitDestroyed(r.unitId, r.type);
                    else OpponentEconomicModel::observeUnit(r.unitId, r.start, r.type, r.incomplete);
                }
                OpponentEconomicModel::update();
                benchmark::DoNotOptimize(OpponentEconomicModel::unitCountRange(UT::Protoss_Zealot));
                benchmark::DoNotOptimize(OpponentEconomicModel::unitCountRange(UT::Protoss_Dragoon));
                benchmark::DoNotOptimize(OpponentEconomicModel::hasUnitType(UT::Protoss_Forge));
                benchmark::DoNotOptimize(OpponentEconomicModel::earliestStartFrame(UT::Protoss_Dark_Templar));
                const double ms = threadMillis() - begin;
                worst = std::max(worst, ms);
                total += ms;
                ++measured;
            }
        }
        state.counters["worst_ms"] = worst;
        state.counters["mean_ms"] = measured ? total / double(measured) : 0.0;
        state.counters["reports"] = double(reports.size());
        BWAPI::BroodwarPtr = nullptr;
    }
}

BENCHMARK_CAPTURE(BM_EcoModelEarlyGame, rush, "protoss-rush")->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(BM_EcoModelEarlyGame, waves, "protoss-waves")->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(BM_EcoModelEarlyGame, expand, "protoss-expand")->Unit(benchmark::kMillisecond)->Iterations(3);
