// What a moving unit costs the range grids: its footprint taken off where it stood and added
// where it stands, for footprints from a Zergling's occupancy to a sieged tank's reach.
#include "units/RangeGrid.h"

#include <BWAPI/UnitType.h>

#include <benchmark/benchmark.h>

namespace
{
    using namespace BWAPI;

    void BM_MoveFootprint(benchmark::State &state, UnitType type, int range)
    {
        RangeGrid grid;
        grid.resize(128, 128);
        RangeGrid::footprintOffsets(type, range);
        int x = 2000, y = 2000;
        for (auto _ : state)
        {
            grid.add(type, range, -1, x, y);
            x = 2000 + (x + 37) % 400;
            y = 2000 + (y + 53) % 400;
            grid.add(type, range, 1, x, y);
            benchmark::DoNotOptimize(grid.data.data());
        }
        state.counters["tiles"] = double(RangeGrid::footprintOffsets(type, range).size());
    }
    BENCHMARK_CAPTURE(BM_MoveFootprint, zergling_occupancy, UnitTypes::Zerg_Zergling, 0);
    BENCHMARK_CAPTURE(BM_MoveFootprint, dragoon_threat, UnitTypes::Protoss_Dragoon, 128 + 48);
    BENCHMARK_CAPTURE(BM_MoveFootprint, siege_tank_threat, UnitTypes::Terran_Siege_Tank_Siege_Mode, 384 + 48);
}
