#include "combat/CombatSim.h"
#include "combat/CombatSimClock.h"
#include "combat/SimBattle.h"
#include "SimUnitOfType.h"

#include <BWAPI/UnitType.h>

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

namespace
{
    using namespace BWAPI;

    std::int64_t frozenClock() { return 0; }

    // A choke across the 128 x 128 battle's middle (walk columns 81 to 87): the end1 side west of
    // it, the end2 side east.
    std::vector<std::int8_t> chokeLabels()
    {
        std::vector<std::int8_t> labels(std::size_t(256) * 256, 0);
        for (int cy = 0; cy < 256; ++cy)
            for (int cx = 0; cx < 256; ++cx) labels[std::size_t(cx + cy * 256)] = std::int8_t(cx < 81 ? -2 : cx < 88 ? 0 : 1);
        return labels;
    }

    void setChoke(SimBattle &battle, const std::vector<std::int8_t> &labels)
    {
        battle.setChoke(labels, {1296, 1050}, {1408, 1050}, {1250, 1050}, {1450, 1050});
    }

    // Zealots and Dragoons against Zerglings and Hydralisks, 30 a side, starting 600 pixels apart;
    // through a choke between them when its labels are given.
    void fillSides(SimBattle &battle, const std::vector<std::int8_t> *chokeLabels = nullptr)
    {
        battle.clear();
        if (chokeLabels) setChoke(battle, *chokeLabels);
        int id = 1;
        for (int i = 0; i < 30; ++i)
        {
            const int x = 1000 + (i % 6) * 24, y = 1000 + (i / 6) * 24;
            battle.place(simUnitOf(i % 2 ? UnitTypes::Protoss_Dragoon : UnitTypes::Protoss_Zealot, x, y, id++), 1);
        }
        for (int i = 0; i < 30; ++i)
        {
            const int x = 1600 + (i % 6) * 24, y = 1000 + (i / 6) * 24;
            battle.place(simUnitOf(i % 3 ? UnitTypes::Zerg_Zergling : UnitTypes::Zerg_Hydralisk, x, y, id++), 2);
        }
    }

    // Fills a fresh 128 x 128 battle with `fill` before every run of the full 288 frames, outside the
    // timing, and reports the last run's survivors.
    template <class Fill> void simulateEachRun(benchmark::State &state, Fill fill)
    {
        CombatSimClock::setSource(&frozenClock);
        SimBattle battle;
        battle.resize(128, 128);
        for (auto _ : state)
        {
            state.PauseTiming();
            fill(battle);
            state.ResumeTiming();
            benchmark::DoNotOptimize(CombatSim::simulateFrames(battle, 288));
        }
        state.counters["survivors"] = double(battle.units(1).size() + battle.units(2).size());
        CombatSimClock::setSource(nullptr);
    }

    void BM_Simulate30Against30(benchmark::State &state)
    {
        simulateEachRun(state, [](SimBattle &battle) { fillSides(battle); });
    }
    BENCHMARK(BM_Simulate30Against30)->Unit(benchmark::kMicrosecond);

    // The same fight through a choke between the sides: every distance and every step asks for
    // the cells' labels and the waypoints.
    void BM_Simulate30Against30ThroughChoke(benchmark::State &state)
    {
        const std::vector<std::int8_t> labels = chokeLabels();
        simulateEachRun(state, [&](SimBattle &battle) { fillSides(battle, &labels); });
    }
    BENCHMARK(BM_Simulate30Against30ThroughChoke)->Unit(benchmark::kMicrosecond);

    // A stand-off at a choke: 45 units below it and 60 above, too far apart to fight, so every
    // unit looks for the nearest enemy through the choke every frame of the run.
    void BM_ChokeStandOff45Against60(benchmark::State &state)
    {
        const std::vector<std::int8_t> labels = chokeLabels();
        simulateEachRun(state, [&](SimBattle &battle) {
            battle.clear();
            setChoke(battle, labels);
            int id = 1;
            for (int i = 0; i < 45; ++i)
                battle.place(simUnitOf(i % 3 ? UnitTypes::Protoss_Dragoon : UnitTypes::Protoss_Zealot, 600 + (i % 9) * 24, 1000 + (i / 9) * 24, id++), 2);
            for (int i = 0; i < 60; ++i)
            {
                SimUnit u = simUnitOf(i % 2 ? UnitTypes::Zerg_Hydralisk : UnitTypes::Zerg_Zergling, 2200 + (i % 10) * 24, 1000 + (i / 10) * 24, id++);
                u.speed = u.speedSquared = 0.0f; // holding their ground above the choke
                battle.place(u, 1);
            }
        });
    }
    BENCHMARK(BM_ChokeStandOff45Against60)->Unit(benchmark::kMicrosecond);

    // A late-game siege: 50 Dragoons and Zealots attack 55 Terran units (12 Siege Tanks sieged,
    // Goliaths, Vultures, Marines and Medics) from 500 pixels away, in open ground or through a
    // choke between them; the tanks reach across most of the field and splash both sides.
    void fillSiege(SimBattle &battle, const std::vector<std::int8_t> *chokeLabels)
    {
        battle.clear();
        if (chokeLabels) setChoke(battle, *chokeLabels);
        int id = 1;
        for (int i = 0; i < 50; ++i)
        {
            const int x = 900 + (i % 8) * 26, y = 900 + (i / 8) * 26;
            battle.place(simUnitOf(i % 3 ? UnitTypes::Protoss_Dragoon : UnitTypes::Protoss_Zealot, x, y, id++), 1);
        }
        static const UnitType terran[] = {UnitTypes::Terran_Goliath, UnitTypes::Terran_Vulture, UnitTypes::Terran_Marine,
                                          UnitTypes::Terran_Marine, UnitTypes::Terran_Medic};
        for (int i = 0; i < 55; ++i)
        {
            const int x = 1600 + (i % 8) * 26, y = 880 + (i / 8) * 26;
            SimUnit u = simUnitOf(i < 12 ? UnitTypes::Terran_Siege_Tank_Siege_Mode : terran[i % 5], x, y, id++);
            if (i < 12) u.speed = u.speedSquared = 0.0f;
            battle.place(u, 2);
        }
    }

    // A Terran army behind a minefield west of the choke against 28 Dragoons and Zealots holding
    // east of it: most Terran units are Spider Mines far from anything, which wait all through
    // the run while the rest trade shots across the choke.
    void fillMinefield(SimBattle &battle, const std::vector<std::int8_t> &chokeLabels)
    {
        battle.clear();
        setChoke(battle, chokeLabels);
        int id = 1;
        for (int i = 0; i < 20; ++i)
            battle.place(simUnitOf(UnitTypes::Terran_Vulture_Spider_Mine, 500 + (i % 4) * 90, 700 + (i / 4) * 150, id++), 1);
        static const UnitType army[] = {UnitTypes::Terran_Siege_Tank_Tank_Mode, UnitTypes::Terran_Vulture,
                                        UnitTypes::Terran_Siege_Tank_Tank_Mode, UnitTypes::Terran_Vulture, UnitTypes::Terran_Goliath};
        for (int i = 0; i < 10; ++i) battle.place(simUnitOf(army[i % 5], 1000 + (i % 2) * 40, 950 + (i / 2) * 30, id++), 1);
        for (int i = 0; i < 28; ++i)
        {
            const int x = 1500 + (i % 7) * 28, y = 960 + (i / 7) * 30;
            battle.place(simUnitOf(i % 3 ? UnitTypes::Protoss_Dragoon : UnitTypes::Protoss_Zealot, x, y, id++), 2);
        }
    }

    void BM_MinefieldThroughChoke(benchmark::State &state)
    {
        const std::vector<std::int8_t> labels = chokeLabels();
        simulateEachRun(state, [&](SimBattle &battle) { fillMinefield(battle, labels); });
    }
    BENCHMARK(BM_MinefieldThroughChoke)->Unit(benchmark::kMicrosecond);

    void BM_Siege50Against55(benchmark::State &state)
    {
        const std::vector<std::int8_t> labels = chokeLabels();
        const bool throughChoke = state.range(0) != 0;
        simulateEachRun(state, [&](SimBattle &battle) { fillSiege(battle, throughChoke ? &labels : nullptr); });
    }
    BENCHMARK(BM_Siege50Against55)->ArgName("throughChoke")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
}
