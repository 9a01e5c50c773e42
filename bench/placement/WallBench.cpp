// The natural wall search runs inside the frame that first asks for the wall, so its cost counts
// against the frame budget. Measured on two real maps from a started world model.
#include "RealMapGame.h"

#include "UnitsTestSupport.h"

#include "host/HostGame.h"
#include "map/Map.h"
#include "map/PlayerBases.h"
#include "placement/BuildingPlacement.h"
#include "placement/WallFinder.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace
{
    void findWall(benchmark::State &state, const char *mapName)
    {
        const auto hosted = realMapGame(state, mapName);
        if (!hosted) return;
        host::HostGame &game = *hosted;
        startWorldModel(game);
        BuildingPlacement::initialize();
        Base *main = Map::getMyMain();
        bool walled = false;
        for (auto _ : state)
        {
            const WallLayout wall = WallFinder::findWall(main);
            walled = wall.forge.isValid();
            benchmark::DoNotOptimize(wall);
        }
        state.counters["walled"] = walled ? 1 : 0;
        stopWorldModel();
    }
}

BENCHMARK_CAPTURE(findWall, FightingSpirit, "FightingSpirit")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(findWall, CircuitBreaker, "CircuitBreaker")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(findWall, ElectricCircuit, "ElectricCircuit")->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
