// Start-up cost of the terrain analysis: Initialize (with the module's base finder, or with the
// analysis's own base search) and the start-location step, on every real map beside the
// repository. The map is loaded once, outside the timing.
#include "BWEM/Map.h"
#include "host/HostGame.h"
#include "host/MapLoader.h"
#include "map/BaseFinder.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <memory>

namespace
{
    void analyse(benchmark::State &state, const std::filesystem::path &folder, bool moduleBases)
    {
        host::HostGame game(host::loadMapFolder(folder), {host::PlayerSetup{"bench", BWAPI::Races::Protoss, 0}});
        BWAPI::BroodwarPtr = game.view(0);
        for (auto _ : state)
        {
            // Each iteration starts without the previous analysis. The teardown lies inside the
            // timed loop, so from the second iteration on it counts too.
            BWEM::Map::Destroy();
            BWEM::Map &map = BWEM::Map::Instance();
            // Set on the current instance before Initialize runs; without it the analysis uses its
            // own base search.
            if (moduleBases) map.SetBaseCreation(BaseFinder::createBases);
            map.Initialize(*game.view(0));
            map.EnableAutomaticPathAnalysis();
            benchmark::DoNotOptimize(map.FindBasesForStartingLocations());
        }
        // The counters describe the last iteration's analysis, so they are read before the
        // instance is destroyed.
        state.counters["areas"] = double(BWEM::Map::Instance().Areas().size());
        state.counters["chokepoints"] = double(BWEM::Map::Instance().ChokePoints().size());
        state.counters["bases"] = double(BWEM::Map::Instance().BaseCount());
        BWEM::Map::Destroy();
        BWAPI::BroodwarPtr = nullptr;
    }

    bool registerMaps()
    {
        const std::filesystem::path root(KESTRIMBARD_SHARED_MAPS);
        std::error_code ec;
        // With the error code, a missing map folder does not throw; no benchmark is registered.
        if (!std::filesystem::is_directory(root, ec)) return false;
        std::vector<std::filesystem::path> folders;
        for (const auto &entry : std::filesystem::directory_iterator(root, ec))
            if (entry.is_directory() && std::filesystem::exists(entry.path() / "mapinfo.txt")) folders.push_back(entry.path());
        // Directory iteration has no specified order; sorting keeps the benchmarks in the same
        // order between runs.
        std::sort(folders.begin(), folders.end());
        // A folder FightingSpirit yields TerrainAnalysis/FightingSpirit and
        // TerrainAnalysisOwnBases/FightingSpirit. The lambda copies the folder because the vector
        // is gone by the time the benchmarks run.
        for (const bool moduleBases : {true, false})
            for (const auto &folder : folders)
                benchmark::RegisterBenchmark(((moduleBases ? "TerrainAnalysis/" : "TerrainAnalysisOwnBases/") + folder.filename().string()).c_str(),
                                             [folder, moduleBases](benchmark::State &state) { analyse(state, folder, moduleBases); })
                    ->Unit(benchmark::kMillisecond);
        return true;
    }

    // Initializing this constant registers the benchmarks before main starts.
    const bool registered = registerMaps();
}

BENCHMARK_MAIN();
