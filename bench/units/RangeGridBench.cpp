// What a moving unit costs the range grids: its footprint taken off where it stood and added
// where it stands, for footprints from a Zergling's occupancy to a sieged tank's reach; and a
// unit's step of one walk tile, whole footprints against the changed rim, alone and as an army's
// frame over many grids; and a footprint's first working out.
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

    // A walking unit's usual change: one walk tile a frame, along a square circuit (or a diamond,
    // stepping diagonally). Taking the footprint off and adding it again against moving only the
    // rim that changes.
    void BM_StepFootprint(benchmark::State &state, UnitType type, int range, bool rimOnly, bool diagonal = false)
    {
        RangeGrid grid;
        grid.resize(128, 128);
        RangeGrid::footprintOffsets(type, range);
        int x = 2000, y = 2000, step = 0;
        for (auto _ : state)
        {
            const int side = (step++ / 40) % 4;
            int nx = x + (side == 0 ? 8 : side == 2 ? -8 : 0), ny = y + (side == 1 ? 8 : side == 3 ? -8 : 0);
            if (diagonal)
            {
                nx = x + (side == 0 || side == 1 ? 8 : -8);
                ny = y + (side == 1 || side == 2 ? 8 : -8);
            }
            if (rimOnly)
                grid.move(type, range, 1, x, y, nx, ny);
            else
            {
                grid.add(type, range, -1, x, y);
                grid.add(type, range, 1, nx, ny);
            }
            x = nx;
            y = ny;
            benchmark::DoNotOptimize(grid.data.data());
        }
    }
    BENCHMARK_CAPTURE(BM_StepFootprint, dragoon_threat_off_and_on, UnitTypes::Protoss_Dragoon, 128 + 48, false);
    BENCHMARK_CAPTURE(BM_StepFootprint, dragoon_threat_rim, UnitTypes::Protoss_Dragoon, 128 + 48, true);
    BENCHMARK_CAPTURE(BM_StepFootprint, dragoon_threat_diagonal_rim, UnitTypes::Protoss_Dragoon, 128 + 48, true, true);
    BENCHMARK_CAPTURE(BM_StepFootprint, siege_tank_threat_rim, UnitTypes::Terran_Siege_Tank_Siege_Mode, 384 + 48, true);
    BENCHMARK_CAPTURE(BM_StepFootprint, zergling_occupancy_off_and_on, UnitTypes::Zerg_Zergling, 0, false);
    BENCHMARK_CAPTURE(BM_StepFootprint, zergling_occupancy_rim, UnitTypes::Zerg_Zergling, 0, true);

    // An army on the move, as the grids meet it in a late game: 48 Dragoons spread over the map,
    // each stepping one walk tile a frame (straight or diagonal), each step moving its ground and
    // air reach in grids of their own among twelve map-sized ones, so that the cells a step
    // touches are rarely in the cache already. One iteration is one frame of the whole army.
    void BM_ArmyStep(benchmark::State &state, bool rimOnly)
    {
        const UnitType type = UnitTypes::Protoss_Dragoon;
        const int range = 128 + 48;
        std::vector<RangeGrid> grids(12);
        for (RangeGrid &grid : grids) grid.resize(128, 128);
        RangeGrid::footprintOffsets(type, range);
        struct Walker
        {
            int x, y, stepX, stepY;
        };
        std::vector<Walker> army;
        for (int i = 0; i < 48; ++i)
            army.push_back({300 + (i * 977) % 3400, 300 + (i * 613) % 3400, (i % 3) - 1 ? 8 : 0, i % 2 ? 8 : -8});
        for (auto _ : state)
            for (std::size_t i = 0; i < army.size(); ++i)
            {
                Walker &w = army[i];
                if (w.x + w.stepX < 300 || w.x + w.stepX > 3800) w.stepX = -w.stepX;
                if (w.y + w.stepY < 300 || w.y + w.stepY > 3800) w.stepY = -w.stepY;
                for (RangeGrid *grid : {&grids[i % 6], &grids[6 + i % 6]})
                {
                    if (rimOnly)
                        grid->move(type, range, 20, w.x, w.y, w.x + w.stepX, w.y + w.stepY);
                    else
                    {
                        grid->add(type, range, -20, w.x, w.y);
                        grid->add(type, range, 20, w.x + w.stepX, w.y + w.stepY);
                    }
                    benchmark::DoNotOptimize(grid->data.data());
                }
                w.x += w.stepX;
                w.y += w.stepY;
            }
    }
    BENCHMARK_CAPTURE(BM_ArmyStep, dragoons_off_and_on, false);
    BENCHMARK_CAPTURE(BM_ArmyStep, dragoons_rim, true);

    // The first unit of a type at a reach the grids have not seen: its footprint is worked out
    // from the pixels once, in the frame the unit first counts.
    void BM_FirstFootprint(benchmark::State &state, UnitType type, int range)
    {
        for (auto _ : state)
        {
            RangeGrid::forgetFootprintOffsets();
            benchmark::DoNotOptimize(RangeGrid::footprintOffsets(type, range).data());
        }
    }
    BENCHMARK_CAPTURE(BM_FirstFootprint, dragoon_threat, UnitTypes::Protoss_Dragoon, 128 + 48);
    BENCHMARK_CAPTURE(BM_FirstFootprint, siege_tank_threat, UnitTypes::Terran_Siege_Tank_Siege_Mode, 384 + 48);
}
