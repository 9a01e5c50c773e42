// The economy's own steps of a full pass (worker assignment, the builder's upkeep and orders, the
// worker orders) while the whole module plays: three bases, 60 workers, a refinery with its gas
// workers and two queued buildings. Only the time inside those four steps is counted.
#include "RealMapGame.h"

#include "economy/Builder.h"
#include "economy/Workers.h"
#include "host/Dynamics.h"
#include "host/MapLoader.h"
#include "map/Base.h"
#include "map/Map.h"
#include "map/PlayerBases.h"
#include "shell/KestrimbardAIModule.h"
#include "units/MyWorkerImpl.h"
#include "shell/FrameCounter.h"
#include "units/Units.h"

#include <BWAPI/Game.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <filesystem>

namespace
{
    using Clock = std::chrono::steady_clock;

    // The names are compared as text with those the module reports, so they must match its
    // spelling exactly; a step that matches none of them adds nothing to the total.
    const char *const economySteps[] = {"Builder::update", "Workers::updateAssignments", "Builder::issueOrders", "Workers::issueOrders"};

    // The step observer is told before each step starts: the time up to the next call belongs to
    // the step named last.
    const char *runningStep = nullptr;
    Clock::time_point stepStart;
    double economySeconds = 0.0;

    // Charges the time since the previous call to the step that was running, if it is one of the
    // four, then makes the new step the running one. With calls at 10, 14 and 20 microseconds for
    // Builder::update, some other step and null, only the 4 microseconds of the first are added.
    void observeStep(const char *name)
    {
        const Clock::time_point now = Clock::now();
        if (runningStep)
            for (const char *step : economySteps)
                if (std::strcmp(step, runningStep) == 0) economySeconds += std::chrono::duration<double>(now - stepStart).count();
        runningStep = name;
        stepStart = now;
    }

    // Plays one frame. The observer is called with null before the game advances, so the host's
    // own simulation is not charged to the module's last step. Until the observer is installed no
    // step is running and that call adds nothing, which lets the warm-up use the same function.
    void frame(KestrimbardAIModule &module, host::HostGame &game)
    {
        module.onFrame();
        observeStep(nullptr); // closes the pass's last step
        runningStep = nullptr;
        game.advanceFrame();
    }

    void economyFrame(benchmark::State &state)
    {
        const std::filesystem::path folder = std::filesystem::path(KESTRIMBARD_SHARED_MAPS) / "FightingSpirit";
        if (!std::filesystem::exists(folder))
        {
            state.SkipWithError("real maps not available");
            return;
        }
        host::HostGame game(host::loadMapFolder(folder), {{"bench", BWAPI::Races::Protoss, 0}}, 0);
        game.placeStartingUnits();
        host::installDynamics(game, 1 << 30);
        game.refresh();
        // The module reaches the game through this global, so it has to be set before onStart.
        BWAPI::BroodwarPtr = game.view(0);
        KestrimbardAIModule module;
        module.onStart();

        // Two more bases at the other start locations, 20 workers at each base.
        int placed = 0;
        for (const BWAPI::TilePosition start : game.map().startLocations)
        {
            if (start == game.player(0).startLocation || placed == 2) continue;
            game.createBuilding(0, BWAPI::UnitTypes::Protoss_Nexus, start);
            ++placed;
        }
        // Loops over a copy, because createUnit adds to the container the loop would otherwise be
        // walking.
        for (const host::HostUnit &u : std::vector<host::HostUnit>(game.units().begin(), game.units().end()))
        {
            if (u.owner != 0 || u.type != BWAPI::UnitTypes::Protoss_Nexus) continue;
            // The main counts as having four workers already, so it gets 16 more and the other two
            // bases 20 each: 4 + 16 + 20 + 20 = 60.
            const int existing = u.tilePosition() == game.player(0).startLocation ? 4 : 0;
            for (int i = existing; i < 20; ++i)
                game.createUnit(0, BWAPI::UnitTypes::Protoss_Probe, u.position + BWAPI::Position(-60 + (i % 10) * 12, 60 + (i / 10) * 12));
        }
        // The main's geyser becomes our refinery, as in the game.
        for (host::HostUnit &u : const_cast<std::deque<host::HostUnit> &>(game.units()))
        {
            if (u.type != BWAPI::UnitTypes::Resource_Vespene_Geyser) continue;
            const BWAPI::TilePosition s = game.player(0).startLocation;
            if (std::abs(u.tilePosition().x - s.x) > 10 || std::abs(u.tilePosition().y - s.y) > 10) continue;
            u.owner = 0;
            u.type = BWAPI::UnitTypes::Protoss_Assimilator;
            u.hitPoints = u.type.maxHitPoints();
            break;
        }
        game.refresh();
        for (int i = 0; i < 20; ++i) frame(module, game);
        Workers::gasWorkerRequest = 3;
        frame(module, game);
        Workers::gasWorkerRequest = 0;
        const BWAPI::TilePosition s = game.player(0).startLocation;
        for (int dx : {-12, 12})
        {
            const BWAPI::TilePosition tile(s.x + dx, s.y + 8);
            // Without a worker to build it the Pylon is not queued, which shows in
            // pending_buildings. The frame passed lies 100,000 ahead, far past the 3,300 still to
            // be played.
            if (const auto builder = Builder::chooseBuilder(tile.x, tile.y, BWAPI::UnitTypes::Protoss_Pylon))
                Builder::build(BWAPI::UnitTypes::Protoss_Pylon, tile.x, tile.y, builder, currentFrame + 100000);
        }
        for (int i = 0; i < 300; ++i) frame(module, game);

        KestrimbardAIModule::stepObserver = &observeStep;
        for (auto _ : state)
        {
            economySeconds = 0.0;
            frame(module, game);
            state.SetIterationTime(economySeconds);
        }
        KestrimbardAIModule::stepObserver = nullptr;

        int workers = 0;
        for (const auto &unit : Units::myUnits) workers += unit->gameUnit && unit->type.isWorker();
        state.counters["workers"] = workers;
        state.counters["bases"] = double(Map::getPlayerBases(game.view(0)->self()).ownedBases.size());
        state.counters["mineral_workers"] = Workers::mineralWorkerCount;
        state.counters["gas_workers"] = Workers::liveGasWorkerCount;
        state.counters["pending_buildings"] = double(Builder::pendingBuildings.size());
        module.onEnd(false);
        // Cleared after onEnd, which still runs against the game, and before the local game that
        // the view belongs to is destroyed.
        BWAPI::BroodwarPtr = nullptr;
    }
    // Manual time makes the reported figure the sum passed to SetIterationTime. Each iteration is
    // the next frame of one game, so the fixed count makes every run cover the same stretch of
    // play instead of a length chosen by the library.
    BENCHMARK(economyFrame)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(3000);
}

BENCHMARK_MAIN();
