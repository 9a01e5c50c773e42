// The natural wall search runs inside the frame that first asks for the wall, so its cost counts
// against the frame budget. Measured on two real maps from a started world model.
#include "RealMapGame.h"

#include "UnitsTestSupport.h"

#include "host/HostGame.h"
#include "map/Map.h"
#include "map/PlayerBases.h"
#include "placement/BuildingPlacement.h"
#include "map/Base.h"
#include "placement/WallSearchDetail.h"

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

    // The search's second pass alone, as when no Pylon beside the natural's depot powers a wall: a
    // Pylon is sought anywhere near each pair, and every spot tried asks for a path.
    void findWallWithoutPylonOptions(benchmark::State &state, const char *mapName)
    {
        const auto hosted = realMapGame(state, mapName);
        if (!hosted) return;
        host::HostGame &game = *hosted;
        startWorldModel(game);
        BuildingPlacement::initialize();
        Base *main = Map::getMyMain();
        WallFinder::findWall(main); // sets the natural and its chokes
        bool walled = false;
        for (auto _ : state)
        {
            WallFinder::placedTiles.clear();
            WallFinder::reservedTiles.clear();
            for (int x = 0; x < 4; ++x)
                for (int y = 0; y < 3; ++y)
                    WallFinder::reservedTiles.insert({WallFinder::natural->depotTile.x + x, WallFinder::natural->depotTile.y + y});
            WallFinder::computePathEndpoints();
            WallFinder::computeObstacleSets();
            WallFinder::naturalOptions.clear();
            const WallLayout wall = WallFinder::findWallLayout();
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

BENCHMARK_CAPTURE(findWallWithoutPylonOptions, FightingSpirit, "FightingSpirit")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(findWallWithoutPylonOptions, CircuitBreaker, "CircuitBreaker")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(findWallWithoutPylonOptions, ElectricCircuit, "ElectricCircuit")->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
