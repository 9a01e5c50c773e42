// Frames per second of whole games on the real maps between two scripted opponents, with no module:
// the host's own share of a real game, its path searches on real terrain included. The game starts
// afresh, outside the timing, whenever it ends.
#include "host/Dynamics.h"
#include "host/HostGame.h"
#include "host/MapLoader.h"
#include "host/Opponents.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>

namespace
{
    struct ScriptedGame
    {
        std::unique_ptr<host::HostGame> game;
        std::vector<std::unique_ptr<BWAPI::AIModule>> sides;
    };

    ScriptedGame startGame(const host::MapData &map)
    {
        ScriptedGame g;
        g.game = std::make_unique<host::HostGame>(
            map, std::vector<host::PlayerSetup>{{"Protoss", BWAPI::Races::Protoss, -1}, {"Terran", BWAPI::Races::Terran, -1}}, 1);
        g.game->placeStartingUnits();
        host::installDynamics(*g.game);
        g.sides.push_back(host::makeOpponent("protoss-expand", *g.game->view(0)));
        g.sides.push_back(host::makeOpponent("terran-expand", *g.game->view(1)));
        g.game->refresh();
        for (auto &side : g.sides) side->onStart();
        return g;
    }

    void scriptedGameFrames(benchmark::State &state, const char *mapName)
    {
        const std::filesystem::path folder = std::filesystem::path(KESTRIMBARD_SHARED_MAPS) / mapName;
        if (!std::filesystem::exists(folder))
        {
            state.SkipWithError("real maps not available");
            return;
        }
        const host::MapData map = host::loadMapFolder(folder);
        ScriptedGame g = startGame(map);
        for (auto _ : state)
        {
            if (g.game->isOver() || g.game->frame() >= 30000)
            {
                state.PauseTiming();
                g = startGame(map);
                state.ResumeTiming();
            }
            for (auto &side : g.sides) side->onFrame();
            g.game->advanceFrame();
        }
        state.counters["frames_per_second"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    }
}

BENCHMARK_CAPTURE(scriptedGameFrames, Destination, "Destination")->Unit(benchmark::kMicrosecond)->MinTime(3.0);
BENCHMARK_CAPTURE(scriptedGameFrames, CircuitBreaker, "CircuitBreaker")->Unit(benchmark::kMicrosecond)->MinTime(3.0);
BENCHMARK_MAIN();
