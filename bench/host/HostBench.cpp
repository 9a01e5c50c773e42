// Frames per second the host simulates with about 200 units: two bases of 30 mining workers each and
// two armies of 70 attack-moving into each other. No module runs. The battle is set up afresh every
// 1500 frames, outside the timing, so that the measured frames always have the full fight in them.
#include "host/Dynamics.h"
#include "host/HostGame.h"
#include "host/MapBuilder.h"
#include "TwoBaseField.h"

#include <BWAPI/Game.h>
#include <BWAPI/Unit.h>

#include <benchmark/benchmark.h>

#include <memory>

namespace
{
    namespace UT = BWAPI::UnitTypes;

    constexpr int workersPerBase = 30;
    constexpr int armySize = 70;
    constexpr int framesPerBattle = 1500;

    // The caller owns the returned game. The map must hold at least two start locations, as player
    // p's depot goes on entry p.
    std::unique_ptr<host::HostGame> setUpBattle(const host::MapData &map)
    {
        auto game = std::make_unique<host::HostGame>(
            map, std::vector<host::PlayerSetup>{{"Protoss", BWAPI::Races::Protoss, 0}, {"Zerg", BWAPI::Races::Zerg, 1}}, 1);
        host::installDynamics(*game);
        game->revealAll(0);
        game->revealAll(1);
        const BWAPI::UnitType depots[2] = {UT::Protoss_Nexus, UT::Zerg_Hatchery};
        const BWAPI::UnitType workers[2] = {UT::Protoss_Probe, UT::Zerg_Drone};
        const BWAPI::UnitType armies[2][2] = {{UT::Protoss_Zealot, UT::Protoss_Dragoon}, {UT::Zerg_Zergling, UT::Zerg_Hydralisk}};
        for (int p = 0; p < 2; ++p)
        {
            host::HostUnit &depot = game->createBuilding(p, depots[p], map.startLocations[std::size_t(p)]);
            std::vector<host::HostUnit *> fields;
            // The loop sees units as const, so each match is fetched again by id for a mutable
            // pointer. These pointers are used while workers are being added, so they must stay
            // valid across createUnit.
            for (const host::HostUnit &u : game->units())
                if (u.type.isMineralField() && u.position.getDistance(depot.position) < 320) fields.push_back(&game->unit(u.id));
            for (int i = 0; i < workersPerBase; ++i)
            {
                host::HostUnit &w = game->createUnit(p, workers[p], BWAPI::Position(depot.position.x - 60 + (i % 10) * 12, depot.position.y + 60 + (i / 10) * 12));
                // Workers share the fields in turn: with 8 fields, worker 8 goes back to field 0.
                // At least one field must lie within range, or the modulo divides by zero.
                game->unitView(p, w)->gather(game->unitView(p, *fields[std::size_t(i) % fields.size()]));
            }
            const int x = p == 0 ? 1800 : 2300;
            for (int i = 0; i < armySize; ++i)
            {
                // Columns run away from the enemy, so the front columns start 500 pixels apart.
                // For player 0, unit 9 is in column 2, row 1, at (1748, 1230).
                host::HostUnit &u = game->createUnit(p, armies[p][i % 2], BWAPI::Position(x + (i % 7) * 26 * (p == 0 ? -1 : 1), 1200 + (i / 7) * 30));
                // Each target lies behind the enemy's rearmost column (2456 or 1644), so the
                // armies have to meet on the way.
                game->unitView(p, u)->attack(BWAPI::Position(p == 0 ? 3000 : 1000, 1350));
            }
        }
        return game;
    }

    void hostFrames(benchmark::State &state)
    {
        const host::MapData map = twoBaseField("Battlefield");
        std::unique_ptr<host::HostGame> game = setUpBattle(map);
        int frames = 0;
        for (auto _ : state)
        {
            if (frames == framesPerBattle)
            {
                state.PauseTiming();
                // The new battle is built before the assignment destroys the old one, both while
                // timing is paused.
                game = setUpBattle(map);
                frames = 0;
                state.ResumeTiming();
            }
            game->advanceFrame();
            ++frames;
        }
        state.SetItemsProcessed(state.iterations());
        state.counters["frames_per_second"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    }
}

// The library may call hostFrames repeatedly with more iterations to reach three seconds; each
// call starts a new battle.
BENCHMARK(hostFrames)->Unit(benchmark::kMicrosecond)->MinTime(3.0);
BENCHMARK_MAIN();
