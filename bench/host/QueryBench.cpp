// What the host's answers to a module cost: one "frame" of the queries a module makes of a mid-game
// position (every unit it can see read through its view, supply asked again and again, psi power
// tested over a placement grid), on a game with two bases, armies, Pylons and many dead units;
// outside a player's call (as the scenario interface asks) and inside one (as a module asks).
#include "host/HostGame.h"
#include "host/MapBuilder.h"
#include "TwoBaseField.h"

#include <BWAPI/Game.h>
#include <BWAPI/Player.h>
#include <BWAPI/Unit.h>

#include <benchmark/benchmark.h>

#include <memory>

namespace
{
    namespace UT = BWAPI::UnitTypes;

    std::unique_ptr<host::HostGame> midGame(const host::MapData &map)
    {
        auto game = std::make_unique<host::HostGame>(
            map, std::vector<host::PlayerSetup>{{"Protoss", BWAPI::Races::Protoss, 0}, {"Terran", BWAPI::Races::Terran, 1}}, 1);
        game->placeStartingUnits();
        // The fallen of earlier fights: units are never removed, so every later query passes them.
        for (int i = 0; i < 1500; ++i)
        {
            host::HostUnit &u = game->createUnit(i % 2, i % 2 ? UT::Terran_Marine : UT::Protoss_Zealot, BWAPI::Position(1000 + i % 40 * 30, 1000 + i / 40 * 10));
            game->killUnit(u);
        }
        for (int i = 0; i < 24; ++i) game->createBuilding(0, UT::Protoss_Pylon, BWAPI::TilePosition(4 + i % 6 * 3, 40 + i / 6 * 12));
        for (int i = 0; i < 12; ++i) game->createBuilding(0, UT::Protoss_Gateway, BWAPI::TilePosition(6 + i % 4 * 5, 43 + i / 4 * 12));
        for (int i = 0; i < 12; ++i) game->createBuilding(1, UT::Terran_Barracks, BWAPI::TilePosition(100 + i % 4 * 5, 40 + i / 4 * 8));
        for (int i = 0; i < 8; ++i) game->createBuilding(1, UT::Terran_Supply_Depot, BWAPI::TilePosition(100 + i * 3, 75));
        for (int i = 0; i < 60; ++i)
        {
            game->createUnit(0, i % 3 ? UT::Protoss_Dragoon : UT::Protoss_Zealot, BWAPI::Position(1800 + i % 10 * 30, 1800 + i / 10 * 30));
            game->createUnit(1, i % 3 ? UT::Terran_Marine : UT::Terran_Siege_Tank_Tank_Mode, BWAPI::Position(2100 + i % 10 * 30, 1800 + i / 10 * 30));
        }
        for (int i = 0; i < 30; ++i) game->createUnit(0, UT::Protoss_Probe, BWAPI::Position(300 + i % 10 * 12, 2100 + i / 10 * 12));
        game->refresh();
        return game;
    }

    int moduleQueries(BWAPI::Game &g)
    {
        int sum = 0;
        for (BWAPI::Player p : {g.self(), g.enemy(), g.neutral()})
        {
            for (BWAPI::Unit u : p->getUnits())
            {
                sum += u->getType().getID() + u->getPosition().x + u->getHitPoints() + u->getShields() + u->getOrder().getID();
                sum += u->isCompleted() + u->isVisible() + u->exists() + u->isPowered() + u->isMoving() + u->isTraining();
                sum += u->getPlayer()->getID();
            }
        }
        for (int i = 0; i < 20; ++i) sum += g.self()->supplyUsed() + g.self()->supplyTotal();
        for (int y = 30; y < 100; y += 2)
            for (int x = 0; x < 40; x += 2) sum += g.hasPowerPrecise(x * 32 + 16, y * 32 + 16, UT::Protoss_Gateway);
        return sum;
    }

    void moduleQueriesOutsideACall(benchmark::State &state)
    {
        const host::MapData map = twoBaseField("QueryField");
        std::unique_ptr<host::HostGame> game = midGame(map);
        for (auto _ : state) benchmark::DoNotOptimize(moduleQueries(*game->view(0)));
    }

    // As a module asks them: inside the module's call, where the game keeps its answers from the first
    // ask on (and works them out afresh in every call, as after every frame).
    void moduleQueriesInACall(benchmark::State &state)
    {
        const host::MapData map = twoBaseField("QueryField");
        std::unique_ptr<host::HostGame> game = midGame(map);
        for (auto _ : state)
        {
            host::HostGame::PlayerCall call(*game);
            benchmark::DoNotOptimize(moduleQueries(*game->view(0)));
        }
    }
}

BENCHMARK(moduleQueriesOutsideACall)->Unit(benchmark::kMicrosecond);
BENCHMARK(moduleQueriesInACall)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
