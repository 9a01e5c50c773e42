// The module's start-up on every real map beside the repository, as the host runs it: the whole
// onStart, with the share of each start-up step as counters (milliseconds) and the terrain analysis
// that Map::initialize runs first timed on its own, so that the map model's own share shows.
// Target: under 150 ms on each map.
//
// Also two first frames on a real map: the first of the game against Protoss, whose engine asks for
// the natural wall then, and the first that sees enemy units, when the enemy's grids and its units'
// footprint offsets are made. Target: each under 3 ms.
#include "BWEM/Map.h"
#include "host/HostGame.h"
#include "host/MapLoader.h"
#include "map/BaseFinder.h"
#include "shell/KestrimbardAIModule.h"
#include "units/RangeGrid.h"

#include <BWAPI/Game.h>
#include <BWAPI/Player.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{
    namespace UT = BWAPI::UnitTypes;
    using Clock = std::chrono::steady_clock;

    double millisSince(Clock::time_point start) { return std::chrono::duration<double, std::milli>(Clock::now() - start).count(); }

    // The module writes its logs under bwapi-data/ of the working directory: a scratch one.
    struct ScratchWorkDir
    {
        std::filesystem::path previous = std::filesystem::current_path();
        std::filesystem::path dir = std::filesystem::temp_directory_path() / ("kestrimbard-startup-bench-" + std::to_string(getpid()));
        ScratchWorkDir()
        {
            std::filesystem::create_directories(dir / "bwapi-data" / "read");
            std::filesystem::create_directories(dir / "bwapi-data" / "write");
            std::filesystem::current_path(dir);
        }
        ~ScratchWorkDir()
        {
            std::filesystem::current_path(previous);
            std::error_code ec;
            std::filesystem::remove_all(dir, ec);
        }
    };

    // A game as the host sets it up: us Protoss, the enemy of the given race, starting units placed.
    std::unique_ptr<host::HostGame> newGame(const host::MapData &map, BWAPI::Race enemyRace)
    {
        auto game = std::make_unique<host::HostGame>(
            map, std::vector<host::PlayerSetup>{{"Kestrimbard", BWAPI::Races::Protoss, -1}, {"Opponent", enemyRace, -1}}, 0);
        game->placeStartingUnits();
        game->refresh();
        BWAPI::BroodwarPtr = game->view(0);
        return game;
    }

    // Each start-up step's time, from the moment its name is announced to the next announcement.
    struct StepTimes
    {
        static inline std::vector<std::pair<std::string, Clock::time_point>> marks;
        static void mark(const char *step) { marks.emplace_back(step, Clock::now()); }

        static std::map<std::string, double> run(KestrimbardAIModule &module)
        {
            marks.clear();
            KestrimbardAIModule::stepObserver = &mark;
            module.onStart();
            mark("end");
            KestrimbardAIModule::stepObserver = nullptr;
            std::map<std::string, double> times;
            for (std::size_t i = 0; i + 1 < marks.size(); ++i)
                times[marks[i].first] += std::chrono::duration<double, std::milli>(marks[i + 1].second - marks[i].second).count();
            return times;
        }
    };

    double terrainAnalysisMillis(BWAPI::Game &game)
    {
        const auto start = Clock::now();
        BWEM::Map::Destroy();
        BWEM::Map &terrain = BWEM::Map::Instance();
        terrain.SetBaseCreation(BaseFinder::createBases);
        terrain.Initialize(game);
        terrain.EnableAutomaticPathAnalysis();
        benchmark::DoNotOptimize(terrain.FindBasesForStartingLocations());
        return millisSince(start);
    }

    void moduleStart(benchmark::State &state, const host::MapData &map)
    {
        ScratchWorkDir work;
        KestrimbardAIModule module;
        std::map<std::string, double> totals;
        double terrain = 0.0;
        for (auto _ : state)
        {
            state.PauseTiming();
            auto game = newGame(map, BWAPI::Races::Terran);
            state.ResumeTiming();
            for (const auto &[step, millis] : StepTimes::run(module)) totals[step] += millis;
            state.PauseTiming();
            terrain += terrainAnalysisMillis(*game->view(0));
            BWEM::Map::Destroy();
            BWAPI::BroodwarPtr = nullptr;
            state.ResumeTiming();
        }
        const double n = double(state.iterations());
        const double mapModel = totals["Map::initialize"];
        state.counters["terrain"] = terrain / n;
        state.counters["map_model"] = (mapModel - terrain) / n;
        state.counters["paths"] = totals["PathFinding::initialize"] / n;
        state.counters["placement"] = totals["BuildingPlacement::initialize"] / n;
        double rest = 0.0;
        for (const auto &[step, millis] : totals)
            if (step != "Map::initialize" && step != "PathFinding::initialize" && step != "BuildingPlacement::initialize") rest += millis;
        state.counters["other"] = rest / n;
    }

    // Ends the game and frees the map, as the host does after a game.
    void endGame(KestrimbardAIModule &module)
    {
        module.onEnd(false);
        BWEM::Map::Destroy();
        BWAPI::BroodwarPtr = nullptr;
    }

    // The first frame against Protoss, whose engine asks for the natural wall then: the start-up
    // before it is a counter (milliseconds), the frame is the time. Target: the frame under 3 ms.
    void firstFrameAgainstProtoss(benchmark::State &state, const host::MapData &map)
    {
        ScratchWorkDir work;
        KestrimbardAIModule module;
        double startup = 0.0;
        for (auto _ : state)
        {
            state.PauseTiming();
            auto game = newGame(map, BWAPI::Races::Protoss);
            const auto start = Clock::now();
            module.onStart();
            startup += millisSince(start);
            state.ResumeTiming();
            module.onFrame();
            state.PauseTiming();
            endGame(module);
            state.ResumeTiming();
        }
        state.counters["startup"] = startup / double(state.iterations());
    }

    // A walkable spot about six tiles from our depot, inside its sight.
    BWAPI::Position besideOurDepot(host::HostGame &game)
    {
        const BWAPI::TilePosition start = game.view(0)->self()->getStartLocation();
        const BWAPI::Position centre(start.x * 32 + 64, start.y * 32 + 48);
        for (const BWAPI::Position offset : {BWAPI::Position(0, 192), BWAPI::Position(192, 0), BWAPI::Position(0, -192),
                                             BWAPI::Position(-192, 0), BWAPI::Position(160, 160), BWAPI::Position(-160, 160),
                                             BWAPI::Position(160, -160), BWAPI::Position(-160, -160)})
        {
            const BWAPI::Position p = centre + offset;
            bool open = true;
            for (int dx = -48; dx <= 48 && open; dx += 8)
                for (int dy = -48; dy <= 48 && open; dy += 8) open = game.view(0)->isWalkable((p.x + dx) / 8, (p.y + dy) / 8);
            if (open) return p;
        }
        return centre + BWAPI::Position(0, 192);
    }

    struct Sighting
    {
        BWAPI::Race race;
        std::vector<BWAPI::UnitType> units;
    };

    // The first frame that sees a worker and a small group of the enemy's first fighters beside
    // our main, after the first frames of the game have run.
    void firstSighting(benchmark::State &state, const host::MapData &map, const Sighting &sighting)
    {
        ScratchWorkDir work;
        KestrimbardAIModule module;
        int seen = 0;
        for (auto _ : state)
        {
            state.PauseTiming();
            // As in a fresh process: no footprint offsets made yet.
            RangeGrid::forgetFootprintOffsets();
            auto game = newGame(map, sighting.race);
            module.onStart();
            for (int frame = 0; frame < 30; ++frame)
            {
                module.onFrame();
                game->advanceFrame();
                game->refresh();
            }
            const BWAPI::Position at = besideOurDepot(*game);
            for (std::size_t i = 0; i < sighting.units.size(); ++i)
                game->createUnit(1, sighting.units[i], at + BWAPI::Position(int(i % 3) * 24 - 24, int(i / 3) * 24 - 24));
            game->refresh();
            seen = int(game->view(0)->enemy()->getUnits().size());
            state.ResumeTiming();
            module.onFrame();
            state.PauseTiming();
            endGame(module);
            state.ResumeTiming();
        }
        state.counters["enemy_units_seen"] = seen;
    }

    std::vector<std::filesystem::path> realMapFolders()
    {
        const std::filesystem::path root(KESTRIMBARD_SHARED_MAPS);
        std::error_code ec;
        std::vector<std::filesystem::path> folders;
        if (!std::filesystem::is_directory(root, ec)) return folders;
        for (const auto &entry : std::filesystem::directory_iterator(root, ec))
            if (entry.is_directory() && std::filesystem::exists(entry.path() / "mapinfo.txt")) folders.push_back(entry.path());
        std::sort(folders.begin(), folders.end());
        return folders;
    }

    bool registerBenchmarks()
    {
        static std::vector<host::MapData> maps;
        for (const auto &folder : realMapFolders()) maps.push_back(host::loadMapFolder(folder));
        for (const host::MapData &map : maps)
            benchmark::RegisterBenchmark(("ModuleStart/" + map.name).c_str(), [&map](benchmark::State &state) { moduleStart(state, map); })
                ->Unit(benchmark::kMillisecond)
                ->Iterations(5);

        for (const host::MapData &map : maps)
            benchmark::RegisterBenchmark(("FirstFrame/" + map.name + "/Protoss").c_str(),
                                         [&map](benchmark::State &state) { firstFrameAgainstProtoss(state, map); })
                ->Unit(benchmark::kMillisecond)
                ->Iterations(5);

        static const Sighting sightings[] = {
            {BWAPI::Races::Terran, {UT::Terran_SCV, UT::Terran_Marine, UT::Terran_Marine, UT::Terran_Marine, UT::Terran_Marine}},
            {BWAPI::Races::Zerg, {UT::Zerg_Drone, UT::Zerg_Zergling, UT::Zerg_Zergling, UT::Zerg_Zergling, UT::Zerg_Zergling}},
            {BWAPI::Races::Protoss, {UT::Protoss_Probe, UT::Protoss_Zealot, UT::Protoss_Zealot, UT::Protoss_Dragoon}},
        };
        for (const host::MapData &map : maps)
        {
            if (map.name != "FightingSpirit") continue;
            for (const Sighting &s : sightings)
                benchmark::RegisterBenchmark(("FirstSighting/" + map.name + "/" + s.race.getName()).c_str(),
                                             [&map, &s](benchmark::State &state) { firstSighting(state, map, s); })
                    ->Unit(benchmark::kMillisecond)
                    ->Iterations(5);
        }
        return true;
    }

    const bool registered = registerBenchmarks();
}

BENCHMARK_MAIN();
