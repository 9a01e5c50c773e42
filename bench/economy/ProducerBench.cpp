// The producer's step of a full pass (planning 40 goals and issuing what is due) while the whole
// module plays: three bases, 60 workers, Gateways, a Forge and a Core. Only the time inside
// Producer::update is counted, as the thread's own CPU time so that other work on a shared machine
// does not count; the worst frame is reported beside the mean.
#include "economy/Producer.h"
#include "host/Dynamics.h"
#include "host/HostGame.h"
#include "host/MapLoader.h"
#include "map/Base.h"
#include "map/Map.h"
#include "map/PlayerBases.h"
#include "shell/KestrimbardAIModule.h"
#include "units/Units.h"

#include <BWAPI/Game.h>
#include <BWAPI/Player.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>
#include <cstring>
#include <filesystem>

using namespace BWAPI;

namespace
{
    // Only differences between two readings are used, and both must come from the same thread. The
    // two fields combine into seconds: 2 s and 500,000,000 ns give 2.5.
    double threadSeconds()
    {
        timespec now{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
        return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
    }

    const char *runningStep = nullptr;
    double stepStart = 0.0;
    double producerSeconds = 0.0;

    // Adds the processor time since the previous call when Producer::update was the step running,
    // then starts the new step from the same reading, so no gap is left between steps. Null as the
    // name ends the last step without starting another.
    void observeStep(const char *name)
    {
        const double now = threadSeconds();
        if (runningStep && std::strcmp(runningStep, "Producer::update") == 0) producerSeconds += now - stepStart;
        runningStep = name;
        stepStart = now;
    }

    // The null call has to come before advanceFrame: the host advances the game on this same
    // thread, and its processor time would otherwise go to whichever step ran last.
    void frame(KestrimbardAIModule &module, host::HostGame &game)
    {
        module.onFrame();
        observeStep(nullptr);
        runningStep = nullptr;
        game.advanceFrame();
    }

    // The pair holds an upgrade and a technology, of which one is real and the other None;
    // research below fills it the other way round.
    UpgradeProductionGoal upgrade(UpgradeType type) { return {"SE", {type, TechTypes::None}, 1, 1, 0}; }
    UpgradeProductionGoal research(TechType type) { return {"SE", {UpgradeTypes::None, type}, 1, 1, 0}; }

    // Forty goals of a mid game: workers at every base, army of every kind, production buildings,
    // static defence and upgrades.
    std::vector<ProductionGoal> fortyGoals()
    {
        std::vector<ProductionGoal> goals;
        // One goal for each owned base, so the list's length depends on the bases held when it is
        // built. BroodwarPtr must be set by then.
        for (Base *base : Map::getPlayerBases(BroodwarPtr->self()).ownedBases)
            goals.emplace_back(UnitProductionGoal("SaturateBases", UnitTypes::Protoss_Probe, 4, 1, base));
        const UnitType army[] = {UnitTypes::Protoss_Zealot,        UnitTypes::Protoss_Dragoon,     UnitTypes::Protoss_Dark_Templar,
                                 UnitTypes::Protoss_High_Templar,  UnitTypes::Protoss_Observer,    UnitTypes::Protoss_Reaver,
                                 UnitTypes::Protoss_Shuttle,       UnitTypes::Protoss_Corsair,     UnitTypes::Protoss_Scout,
                                 UnitTypes::Protoss_Carrier,       UnitTypes::Protoss_Arbiter,     UnitTypes::Protoss_Archon};
        for (const UnitType type : army) goals.emplace_back(UnitProductionGoal("SE", type, 3, 2));
        goals.emplace_back(UnitProductionGoal("SE", UnitTypes::Protoss_Dragoon, -1, -1));
        goals.emplace_back(UnitProductionGoal("SE", UnitTypes::Protoss_Zealot, -1, -1));
        const UnitType buildings[] = {UnitTypes::Protoss_Gateway,         UnitTypes::Protoss_Gateway,
                                      UnitTypes::Protoss_Robotics_Facility, UnitTypes::Protoss_Stargate,
                                      UnitTypes::Protoss_Citadel_of_Adun, UnitTypes::Protoss_Templar_Archives,
                                      UnitTypes::Protoss_Photon_Cannon,   UnitTypes::Protoss_Photon_Cannon,
                                      UnitTypes::Protoss_Pylon,           UnitTypes::Protoss_Pylon,
                                      UnitTypes::Protoss_Assimilator,     UnitTypes::Protoss_Shield_Battery};
        for (const UnitType type : buildings) goals.emplace_back(UnitProductionGoal("SE", type, 1, 1));
        const UpgradeType upgrades[] = {UpgradeTypes::Singularity_Charge, UpgradeTypes::Leg_Enhancements,
                                        UpgradeTypes::Protoss_Ground_Weapons, UpgradeTypes::Protoss_Ground_Armor,
                                        UpgradeTypes::Protoss_Plasma_Shields, UpgradeTypes::Gravitic_Boosters};
        for (const UpgradeType type : upgrades) goals.emplace_back(upgrade(type));
        goals.emplace_back(research(TechTypes::Psionic_Storm));
        while (goals.size() < 40) goals.emplace_back(UnitProductionGoal("SE", UnitTypes::Protoss_Dragoon, 2, 1));
        // With three bases the goals above come to 3 + 12 + 2 + 12 + 6 + 1 = 36 and the loop adds
        // four Dragoon goals. From eight bases on there are more than 40, and this cuts the tail,
        // so the producer is handed the same number of goals either way.
        goals.resize(40, goals.back());
        return goals;
    }

    void producerFrame(benchmark::State &state)
    {
        const std::filesystem::path folder = std::filesystem::path(KESTRIMBARD_SHARED_MAPS) / "FightingSpirit";
        if (!std::filesystem::exists(folder))
        {
            state.SkipWithError("real maps not available");
            return;
        }
        host::HostGame game(host::loadMapFolder(folder), {{"bench", Races::Protoss, 0}}, 0);
        game.placeStartingUnits();
        host::installDynamics(game, 1 << 30);
        game.refresh();
        BroodwarPtr = game.view(0);
        KestrimbardAIModule module;
        module.onStart();

        int placed = 0;
        for (const TilePosition start : game.map().startLocations)
        {
            if (start == game.player(0).startLocation || placed == 2) continue;
            game.createBuilding(0, UnitTypes::Protoss_Nexus, start);
            ++placed;
        }
        // A copy, as createUnit adds to the units while the loop runs.
        for (const host::HostUnit &u : std::vector<host::HostUnit>(game.units().begin(), game.units().end()))
        {
            if (u.owner != 0 || u.type != UnitTypes::Protoss_Nexus) continue;
            const int existing = u.tilePosition() == game.player(0).startLocation ? 4 : 0;
            // Two rows of ten below the Nexus, 12 pixels apart: for i = 13 the offset from its
            // position is (-24, 72).
            for (int i = existing; i < 20; ++i)
                game.createUnit(0, UnitTypes::Protoss_Probe, u.position + Position(-60 + (i % 10) * 12, 60 + (i / 10) * 12));
        }
        game.player(0).minerals = 3000;
        game.player(0).gas = 1000;
        game.refresh();
        // Installed before the warm-up, so the 200 untimed frames already work with these forty
        // goals and the timing does not begin with the first plan.
        Producer::goalSource = fortyGoals;
        for (int i = 0; i < 200; ++i) frame(module, game);

        KestrimbardAIModule::stepObserver = &observeStep;
        double worst = 0.0;
        for (auto _ : state)
        {
            producerSeconds = 0.0;
            frame(module, game);
            // Keeps the longest single frame, which the mean over 3,000 would hide: one frame of 5
            // ms adds less than 0.002 ms to it.
            worst = std::max(worst, producerSeconds);
            state.SetIterationTime(producerSeconds);
        }
        KestrimbardAIModule::stepObserver = nullptr;

        state.counters["worst_ms"] = worst * 1000.0;
        state.counters["plan_items"] = double(Producer::plan.size());
        state.counters["bases"] = double(Map::getPlayerBases(game.view(0)->self()).ownedBases.size());
        state.counters["units"] = double(Units::myUnits.size());
        // The goal source and the observer are static and outlive this function, so both are
        // reset; BroodwarPtr goes last because onEnd still needs the local game behind it.
        Producer::goalSource = nullptr;
        module.onEnd(false);
        BroodwarPtr = nullptr;
    }
    // The worst frame is comparable between runs only over the same number of frames, hence the
    // fixed count; manual time reports producerSeconds instead of the whole loop.
    BENCHMARK(producerFrame)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(3000);
}

BENCHMARK_MAIN();
