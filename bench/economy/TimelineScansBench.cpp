// The producer's searches over its resource timelines, as one plan runs them for each item: a
// full horizon of 4500 frames with income, where a price is met only late, supply is short
// only near the end and gas is short throughout; and a supply change over the whole horizon.
#include "economy/Producer.h"

#include <BWAPI/UnitType.h>

#include <benchmark/benchmark.h>

namespace
{
    using namespace BWAPI;

    Producer::ItemPtr unitItem(UnitType type, int start)
    {
        return std::make_shared<ProductionItem>(type, start, std::monostate{}, nullptr, false);
    }

    // 16 mineral workers from 0 minerals, no gas and no gas workers, 40 free supply of 200 that
    // runs out at 4000.
    void setUpHorizon()
    {
        const int h = 4500;
        Producer::horizon = h;
        Producer::mineralTimeline.assign(h, 0);
        for (int i = 0; i < h; ++i) Producer::mineralTimeline[i] = int(i * 16 * 0.0472);
        Producer::gasTimeline.assign(h, 0);
        Producer::freeSupplyTimeline.assign(h, 40);
        for (int i = 4000; i < h; ++i) Producer::freeSupplyTimeline[i] = 0;
        Producer::totalSupplyTimeline.assign(h, 200);
        Producer::gasSlotFrames.clear();
        Producer::plan.clear();
        Producer::geyserLocations.clear();
    }

    void BM_EarliestAffordableStart(benchmark::State &state)
    {
        setUpHorizon();
        const auto nexus = unitItem(UnitTypes::Protoss_Nexus, 0);
        for (auto _ : state) benchmark::DoNotOptimize(Producer::earliestAffordableStart(nexus, {}, true));
    }
    BENCHMARK(BM_EarliestAffordableStart);

    void BM_EarliestAffordableStartWithPrerequisites(benchmark::State &state)
    {
        setUpHorizon();
        const auto zealot = unitItem(UnitTypes::Protoss_Zealot, 900);
        const ItemSet prerequisites{unitItem(UnitTypes::Protoss_Gateway, 0), unitItem(UnitTypes::Protoss_Pylon, 0)};
        for (auto _ : state) benchmark::DoNotOptimize(Producer::earliestAffordableStart(zealot, prerequisites, true));
    }
    BENCHMARK(BM_EarliestAffordableStartWithPrerequisites);

    // A Zealot at 0: short of supply from 4000 on, which no Pylon inside the horizon covers.
    void BM_ProvideSupply(benchmark::State &state)
    {
        setUpHorizon();
        for (auto _ : state)
        {
            auto zealot = unitItem(UnitTypes::Protoss_Zealot, 0);
            ItemSet none;
            benchmark::DoNotOptimize(Producer::provideSupply(zealot, none, false));
        }
    }
    BENCHMARK(BM_ProvideSupply);

    // A Dragoon without gas income or a free refinery slot: the worst shortfall over the horizon.
    void BM_ProvideGas(benchmark::State &state)
    {
        setUpHorizon();
        for (auto _ : state)
        {
            auto dragoon = unitItem(UnitTypes::Protoss_Dragoon, 0);
            ItemSet none;
            benchmark::DoNotOptimize(Producer::provideGas(dragoon, none, false));
        }
    }
    BENCHMARK(BM_ProvideGas);

    // A Pylon's supply over the whole horizon, added across the cap of 400 and taken back.
    void BM_AddSupply(benchmark::State &state)
    {
        setUpHorizon();
        Producer::totalSupplyTimeline.assign(Producer::horizon, 390);
        for (auto _ : state)
        {
            Producer::addSupply(0, Producer::horizon, 16);
            Producer::addSupply(0, Producer::horizon, -16);
            benchmark::DoNotOptimize(Producer::freeSupplyTimeline.data());
        }
    }
    BENCHMARK(BM_AddSupply);
}
