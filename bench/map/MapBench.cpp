// Start-up cost of the whole map model (terrain analysis, bases, chokes and their analysis, start
// locations, walkability, the per-tile grids) on a 128 x 128 real map. Target: under 200 ms.
#include "RealMapGame.h"

#include "host/HostGame.h"
#include <BWAPI/Game.h>
#include "map/Map.h"
#include "shell/FrameCounter.h"
#include "shell/Geo.h"

#include <benchmark/benchmark.h>


namespace
{
    void initializeMap(benchmark::State &state)
    {
        const auto hosted = realMapGame(state, "FightingSpirit");
        if (!hosted) return;
        host::HostGame &game = *hosted;
        BWAPI::BroodwarPtr = game.view(0);
        game.refresh();
        Geo::buildOffsetTable();
        for (auto _ : state)
        {
            currentFrame = 0;
            Map::initialize();
        }
        state.counters["bases"] = double(Map::bases.size());
        state.counters["chokes"] = double(Map::chokes.size());
        BWAPI::BroodwarPtr = nullptr;
    }
}

BENCHMARK(initializeMap)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
