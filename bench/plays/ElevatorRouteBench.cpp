// The elevator's route search runs inside the frame that starts the play (and again when the drop
// tile is built over), so its cost counts against the frame budget. Measured over every start
// location of real maps, from a started world model.
#include "RealMapGame.h"

#include "UnitsTestSupport.h"

#include "host/HostGame.h"
#include "map/Map.h"
#include "plays/Elevator.h"

#include <benchmark/benchmark.h>

namespace
{
    void routeTiles(benchmark::State &state, const char *mapName)
    {
        const auto hosted = realMapGame(state, mapName);
        if (!hosted) return;
        startWorldModel(*hosted);
        int routes = 0;
        for (auto _ : state)
        {
            routes = 0;
            for (Base *main : Map::getStartingBases())
            {
                const auto tiles = ElevatorRoute::routeTiles(main);
                if (tiles.first.isValid()) ++routes;
                benchmark::DoNotOptimize(tiles);
            }
        }
        state.counters["mains"] = double(Map::getStartingBases().size());
        state.counters["routes"] = routes;
        stopWorldModel();
    }
}

BENCHMARK_CAPTURE(routeTiles, Destination, "Destination")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(routeTiles, HeartbreakRidge, "HeartbreakRidge")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(routeTiles, FightingSpirit, "FightingSpirit")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(routeTiles, CircuitBreaker, "CircuitBreaker")->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
