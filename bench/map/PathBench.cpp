// Per-frame movement work for 100 own units crossing a 128 x 128 real map: their move orders along
// choke paths and navigation grids, plus the grid repairs of a building placed and one removed every
// frame. The game itself advances outside the timed part. Target: under 2 ms a frame. Also the
// start-up cost of building every navigation grid, and the repairs of the frames that read every
// grid after a building at the main's choke or a Nexus at the natural, and the repair after a
// building on the routes into a base's target that resets nearly all of its grid, alone and with
// every other base's grid read in the same frame.
#include "RealMapGame.h"

#include "UnitsTestSupport.h"

#include "host/Dynamics.h"
#include "host/HostGame.h"
#include "map/Base.h"
#include "map/Choke.h"
#include "map/Map.h"
#include "map/PlayerBases.h"
#include "map/NavGrid.h"
#include "map/PathFinding.h"
#include "map/Walkability.h"
#include "shell/FrameCounter.h"
#include "shell/Geo.h"
#include "units/MyUnitImpl.h"
#include "units/Players.h"
#include "units/Units.h"

#include <BWAPI/Game.h>
#include <BWAPI/Unit.h>
#include <benchmark/benchmark.h>

#include <random>

namespace
{
    // A real map's game with our Nexus on the first start location and the world model started on
    // it, stopped again when the benchmark ends; empty, with the benchmark skipped, when the real
    // maps are not there.
    struct GameWithOurNexus
    {
        GameWithOurNexus(benchmark::State &state, const char *mapName) : hosted(realMapGame(state, mapName))
        {
            if (!hosted) return;
            hosted->createBuilding(0, BWAPI::UnitTypes::Protoss_Nexus, hosted->map().startLocations.at(0));
            startWorldModel(*hosted);
        }
        ~GameWithOurNexus()
        {
            if (hosted) stopWorldModel();
        }
        GameWithOurNexus(const GameWithOurNexus &) = delete;
        GameWithOurNexus &operator=(const GameWithOurNexus &) = delete;
        explicit operator bool() const { return hosted != nullptr; }
        host::HostGame &game() { return *hosted; }

        std::unique_ptr<host::HostGame> hosted;
    };

    // The grid toward our main's centre.
    NavGrid *mainGrid()
    {
        const Base *main = Map::getMyMain();
        return PathFinding::getNavGrid(main->centre.x, main->centre.y);
    }

    // Reads every base's and choke's grid toward its target, as the frames after a change do.
    void readEveryGrid()
    {
        for (auto &[key, pair] : PathFinding::navGrids) pair.first.update();
    }
    void moveOrdersFor100Units(benchmark::State &state)
    {
        const auto hosted = realMapGame(state, "FightingSpirit");
        if (!hosted) return;
        host::HostGame &game = *hosted;
        host::installDynamics(game);
        game.createBuilding(0, BWAPI::UnitTypes::Protoss_Nexus, game.map().startLocations.at(0));
        game.createBuilding(1, BWAPI::UnitTypes::Terran_Command_Center, game.map().startLocations.at(1));
        startWorldModel(game);

        // Units spread over the bases, each sent to another base.
        std::vector<std::shared_ptr<MyUnitImpl>> units;
        std::vector<BWAPI::Position> targets;
        std::mt19937 random(3);
        const auto &bases = Map::bases;
        for (int i = 0; i < 100; ++i)
        {
            const Base *from = bases[std::size_t(i) % bases.size()];
            const Base *to = bases[(std::size_t(i) * 7 + 3) % bases.size()];
            const BWAPI::Position at = from->centre + BWAPI::Position(-96 + (i % 5) * 16, 80);
            host::HostUnit &u = game.createUnit(0, i % 4 ? BWAPI::UnitTypes::Protoss_Dragoon : BWAPI::UnitTypes::Protoss_Zealot, at);
            game.refresh();
            auto record = std::make_shared<MyUnitImpl>(game.unitView(0, u));
            record->initialize();
            Units::myUnits.push_back(record);
            units.push_back(record);
            targets.push_back(to->centre + BWAPI::Position(0, 96));
        }

        std::uniform_int_distribution<int> tx(0, Map::width - 3), ty(0, Map::height - 3);
        std::vector<BWAPI::TilePosition> placed;
        for (auto _ : state)
        {
            state.PauseTiming();
            game.advanceFrame();
            game.refresh();
            ++currentFrame;
            for (auto &u : units) u->update(u->gameUnit);
            state.ResumeTiming();

            // A building goes up somewhere and an older one comes down.
            const BWAPI::TilePosition t(tx(random), ty(random));
            if (Walkability::setWalkable(false, t.x, t.y, 2, 2))
            {
                PathFinding::onTilesBlocked(BWAPI::UnitTypes::Protoss_Pylon, t.x, t.y);
                placed.push_back(t);
            }
            if (placed.size() > 20)
            {
                const BWAPI::TilePosition old = placed.front();
                placed.erase(placed.begin());
                if (Walkability::setWalkable(true, old.x, old.y, 2, 2)) PathFinding::onTilesFreed(BWAPI::UnitTypes::Protoss_Pylon, old.x, old.y);
            }
            for (std::size_t i = 0; i < units.size(); ++i)
            {
                units[i]->moveTo(targets[i]);
                units[i]->issueMoveOrders();
            }
        }
        state.counters["grids"] = double(PathFinding::navGrids.size() * 2);
        Units::initialize();
        BWAPI::BroodwarPtr = nullptr;
    }

    // The worst repair a game asks for: a wall building in the natural's choke resets every node of
    // the main's grid beyond it, which is then searched again from the reset part's border.
    // Target: under 5 ms.
    void repairAfterAWallBuildingInTheNaturalChoke(benchmark::State &state)
    {
        GameWithOurNexus world(state, "FightingSpirit");
        if (!world) return;
        host::HostGame &game = world.game();
        NavGrid *grid = mainGrid();
        const Choke *choke = Map::getPlayerBases(game.view(0)->self()).naturalChoke;
        const BWAPI::TilePosition site = BWAPI::TilePosition(choke->centre) - BWAPI::TilePosition(1, 1);
        for (auto _ : state)
        {
            grid->onTilesBlocked(site.x, site.y, 3, 2);
            grid->update();
            grid->onTilesFreed(site.x, site.y, 3, 2);
            grid->update();
        }
    }

    // The slowest frame of many games: a building goes up at the main's choke, and the next frame
    // reads every base's grid, so every grid is repaired in that one frame. Most of them reset the
    // whole main behind the building; the far bases' grids reset most of the map. The building
    // comes down again outside the timing. Target: well under the frame budget of 10 ms, which the
    // rest of that frame shares.
    void repairEveryGridAfterABuildingAtTheMainChoke(benchmark::State &state)
    {
        GameWithOurNexus world(state, "FightingSpirit");
        if (!world) return;
        host::HostGame &game = world.game();
        const Choke *choke = Map::getPlayerBases(game.view(0)->self()).mainChoke;
        const BWAPI::TilePosition site = BWAPI::TilePosition(choke->centre) - BWAPI::TilePosition(1, 1);
        readEveryGrid();
        for (auto _ : state)
        {
            PathFinding::onTilesBlocked(BWAPI::UnitTypes::Protoss_Gateway, site.x, site.y);
            readEveryGrid();
            state.PauseTiming();
            PathFinding::onTilesFreed(BWAPI::UnitTypes::Protoss_Gateway, site.x, site.y);
            readEveryGrid();
            state.ResumeTiming();
        }
        state.counters["grids"] = double(PathFinding::navGrids.size());
    }

    // Another of the slowest frames: our Nexus goes up at the natural. Its footprint and the
    // natural's mining area close together, beside the target of the natural's grid and on the
    // way out of the main for most others, and the next frame reads every base's grid. The base is
    // given up and the Nexus removed again outside the timing.
    void repairEveryGridAfterTakingTheNatural(benchmark::State &state)
    {
        GameWithOurNexus world(state, "FightingSpirit");
        if (!world) return;
        host::HostGame &game = world.game();
        const BWAPI::Player self = game.view(0)->self();
        Base *natural = Map::getPlayerBases(self).natural;
        if (!natural)
        {
            state.SkipWithError("no natural");
            return;
        }
        const BWAPI::TilePosition depot = natural->depotTile;
        const BWAPI::UnitType nexus = BWAPI::UnitTypes::Protoss_Nexus;
        readEveryGrid();
        for (auto _ : state)
        {
            if (Walkability::setWalkable(false, depot.x, depot.y, nexus.tileWidth(), nexus.tileHeight()))
                PathFinding::onTilesBlocked(nexus, depot.x, depot.y);
            Map::setBaseOwner(natural, self, nullptr);
            readEveryGrid();
            state.PauseTiming();
            Map::setBaseOwner(natural, nullptr, nullptr);
            if (Walkability::setWalkable(true, depot.x, depot.y, nexus.tileWidth(), nexus.tileHeight()))
                PathFinding::onTilesFreed(nexus, depot.x, depot.y);
            readEveryGrid();
            state.ResumeTiming();
        }
        state.counters["grids"] = double(PathFinding::navGrids.size());
    }

    // The tile beside the ring of our main's grid that the most of its routes end through, among
    // the tiles `fits` accepts as a building's site; and how many routes that is.
    template <class Fits> std::pair<std::size_t, int> busiestTileBesideTheRing(const NavGrid &grid, Fits fits)
    {
        std::vector<int> routesThrough(grid.nodes.size(), 0);
        for (const NavGrid::GridNode &n : grid.nodes)
            for (const NavGrid::GridNode *on = &n; on; on = on->next) ++routesThrough[std::size_t(on - grid.nodes.data())];
        std::size_t site = 0;
        for (std::size_t i = 0; i < grid.nodes.size(); ++i)
        {
            const NavGrid::GridNode &n = grid.nodes[i];
            if (n.cost > 0 && n.cost <= NavGrid::diagonalCost && fits(i, n) && routesThrough[i] > routesThrough[site]) site = i;
        }
        return {site, routesThrough[site]};
    }

    // The spike of a real map's frames: a building goes up just outside the ring of a base's grid,
    // on the tiles nearly every route of the grid ends through, so the repair resets almost the
    // whole grid and searches it again. The site is the tile next to the ring with the most routes
    // through it. The building comes down again outside the timing. Target: under 1 ms.
    void repairAfterABuildingOnTheRoutesIntoTheMain(benchmark::State &state)
    {
        GameWithOurNexus world(state, "ElectricCircuit");
        if (!world) return;
        NavGrid *grid = mainGrid();
        const auto [site, routes] = busiestTileBesideTheRing(*grid, [](std::size_t i, const NavGrid::GridNode &) { return bool(Walkability::walkable[i]); });
        const int x = grid->nodes[site].x, y = grid->nodes[site].y;
        for (auto _ : state)
        {
            Walkability::setWalkable(false, x, y, 1, 1);
            grid->onTilesBlocked(x, y, 1, 1);
            grid->update();
            state.PauseTiming();
            Walkability::setWalkable(true, x, y, 1, 1);
            grid->onTilesFreed(x, y, 1, 1);
            grid->update();
            state.ResumeTiming();
        }
        state.counters["routes"] = double(routes);
        state.counters["tiles"] = double(grid->nodes.size());
    }

    // The slowest frames of a real map's games: a building goes up on the tiles nearly every route
    // of our main's grid ends through, and the next frame reads every base's grid, as the
    // assignment of enemy units to bases does. The main's grid resets almost whole, the others
    // whatever part of them came that way. The building comes down again outside the timing.
    // Target: well under the frame budget of 10 ms, which the rest of that frame shares.
    void repairEveryGridAfterABuildingOnTheRoutesIntoTheMain(benchmark::State &state)
    {
        GameWithOurNexus world(state, "ElectricCircuit");
        if (!world) return;
        NavGrid *grid = mainGrid();
        // A Photon Cannon's footprint all on walkable ground, so that taking it away again leaves the map as it was.
        const BWAPI::UnitType cannon = BWAPI::UnitTypes::Protoss_Photon_Cannon;
        const auto fits = [&](std::size_t, const NavGrid::GridNode &n) {
            for (int dy = 0; dy < cannon.tileHeight(); ++dy)
                for (int dx = 0; dx < cannon.tileWidth(); ++dx)
                    if (!Walkability::isWalkable(n.x + dx, n.y + dy)) return false;
            return true;
        };
        const auto [site, routes] = busiestTileBesideTheRing(*grid, fits);
        const int x = grid->nodes[site].x, y = grid->nodes[site].y;
        const auto readEveryBaseGrid = [] {
            for (const Base *base : Map::bases) PathFinding::getNavGrid(base->centre.x, base->centre.y);
        };
        readEveryBaseGrid();
        for (auto _ : state)
        {
            Walkability::setWalkable(false, x, y, cannon.tileWidth(), cannon.tileHeight());
            PathFinding::onTilesBlocked(cannon, x, y);
            readEveryBaseGrid();
            state.PauseTiming();
            Walkability::setWalkable(true, x, y, cannon.tileWidth(), cannon.tileHeight());
            PathFinding::onTilesFreed(cannon, x, y);
            readEveryBaseGrid();
            state.ResumeTiming();
        }
        state.counters["grids"] = double(Map::bases.size());
        state.counters["routes"] = double(routes);
    }

    // Start-up: both grids of every base and analysed choke.
    // The frame a building goes up and one comes down: every grid is told of both footprints, and
    // none is read yet. The repairs come later, when each grid is read.
    void tellEveryGridOfABuildingPlacedAndOneDestroyed(benchmark::State &state)
    {
        GameWithOurNexus world(state, "FightingSpirit");
        if (!world) return;
        const BWAPI::TilePosition placed(60, 60), destroyed(70, 40);
        for (auto _ : state)
        {
            PathFinding::onTilesBlocked(BWAPI::UnitTypes::Protoss_Gateway, placed.x, placed.y);
            PathFinding::onTilesFreed(BWAPI::UnitTypes::Protoss_Gateway, destroyed.x, destroyed.y);
            state.PauseTiming();
            // The reads repair outside the timing, so every pass starts from repaired grids.
            for (auto &[key, pair] : PathFinding::navGrids)
            {
                pair.first.update();
                pair.second.update();
            }
            state.ResumeTiming();
        }
        state.counters["grids"] = double(PathFinding::navGrids.size() * 2);
    }

    void initializeNavGrids(benchmark::State &state)
    {
        const auto hosted = realMapGame(state, "FightingSpirit");
        if (!hosted) return;
        host::HostGame &game = *hosted;
        BWAPI::BroodwarPtr = game.view(0);
        game.refresh();
        currentFrame = 0;
        Geo::buildOffsetTable();
        Map::initialize();
        for (auto _ : state) PathFinding::initialize();
        state.counters["grids"] = double(PathFinding::navGrids.size() * 2);
        PathFinding::navGrids.clear();
        BWAPI::BroodwarPtr = nullptr;
    }
}

BENCHMARK(initializeNavGrids)->Unit(benchmark::kMillisecond);
BENCHMARK(repairAfterAWallBuildingInTheNaturalChoke)->Unit(benchmark::kMillisecond);
BENCHMARK(repairEveryGridAfterABuildingAtTheMainChoke)->Unit(benchmark::kMillisecond);
BENCHMARK(repairEveryGridAfterTakingTheNatural)->Unit(benchmark::kMillisecond);
BENCHMARK(repairAfterABuildingOnTheRoutesIntoTheMain)->Unit(benchmark::kMillisecond);
BENCHMARK(repairEveryGridAfterABuildingOnTheRoutesIntoTheMain)->Unit(benchmark::kMillisecond);
BENCHMARK(tellEveryGridOfABuildingPlacedAndOneDestroyed)->Unit(benchmark::kMicrosecond);
BENCHMARK(moveOrdersFor100Units)->Unit(benchmark::kMillisecond)->Iterations(600);
