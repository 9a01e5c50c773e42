// Start-up cost of the whole map model (terrain analysis, bases, chokes and their analysis, start
// locations, walkability, the per-tile grids) on a 128 x 128 real map. Target: under 200 ms.
#include "host/HostGame.h"
#include <BWAPI/Game.h>
#include "host/MapLoader.h"
#include "map/Map.h"
#include "shell/FrameCounter.h"
#include "shell/Geo.h"

#include <benchmark/benchmark.h>

#include <filesystem>

namespace
{
    void initializeMap(benchmark::State &state)
    {
        const std::filesystem::path folder = std::filesystem::path(KESTRIMBARD_SHARED_MAPS) / "FightingSpirit";
        if (!std::filesystem::exists(folder))
        {
            state.SkipWithError("real maps not available");
            return;
        }
        host::HostGame game(host::loadMapFolder(folder),
                            {host::PlayerSetup{"bench", BWAPI::Races::Protoss, 0}, host::PlayerSetup{"enemy", BWAPI::Races::Terran, 1}});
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
