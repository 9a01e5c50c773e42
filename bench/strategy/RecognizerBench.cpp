// The PvP recognizer's cost per frame through whole games on a real map: our module plays against a
// scripted Protoss opening and sees the whole map, so every sighting reaches the recognizer as early
// as it can. Only the frame's scan and commit are timed, in processor time of the thread; the
// counters give the average and the worst frame.
#include "host/HostGame.h"
#include "host/MapLoader.h"

#include "host/Dynamics.h"
#include "host/Opponents.h"
#include "plays/Director.h"
#include "shell/FrameCounter.h"
#include "shell/KestrimbardAIModule.h"
#include "strategy/PvP.h"
#include "strategy/StrategyEngine.h"
#include "strategy/StrategyNames.h"

#include <BWAPI/Game.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>
#include <filesystem>

namespace
{
    // Upper bound on each game's length; a game that ends sooner stops at its own end.
    constexpr int frames = 12000;

    // Seconds and nanoseconds are joined into milliseconds, so 2 s and 500,000 ns give 2000.5.
    // Time in which the thread is not scheduled adds nothing, so only differences between two
    // calls on the same thread mean anything.
    double threadMillis()
    {
        timespec t{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
    }

    // Does for the recognizer what the matchup engine does: scan and commit, here timed.
    class TimedRecognition final : public StrategyEngine
    {
    public:
        void initialize(Plays &, bool, const std::string &) override {}
        void updatePlays(Plays &) override
        {
            const double start = threadMillis();
            // Set before the scan and the commit, so it reflects the strategy held when this
            // frame's recognition began.
            PvP::wasOneZealotCoreAtScanStart = enemyStrategy == PvP::OneZealotCore;
            const int newEnemy = EnemyStrategyRecognizer::recognizeEnemyStrategy(PvP::transitions(), enemyStrategy);
            EnemyStrategyRecognizer::commitEnemyStrategy(enemyStrategy, changeFrame, newEnemy, StrategyNames::pvpEnemy);
            const double spent = threadMillis() - start;
            total += spent;
            worst = std::max(worst, spent);
            ++measured;
        }
        // Left empty, so this engine adds no production goals or mineral reservations of its own.
        void updateProduction(Plays &, PrioritizedProductionGoals &, MineralReservations &) override {}
        std::string enemyStrategyName() const override { return StrategyNames::name(StrategyNames::pvpEnemy, enemyStrategy); }
        std::string ourStrategyName() const override { return "Unknown"; }
        bool isEnemyRushing() const override { return false; }
        bool isEnemyProxy() const override { return false; }

        // Carried from frame to frame: each scan starts from the strategy held so far, beginning
        // at Unknown.
        int enemyStrategy = PvP::Unknown;
        int changeFrame = 0;
        double total = 0, worst = 0;
        int measured = 0;
    };

    // Our module cannot defend yet: its depot is kept standing so that the game lasts.
    void keepOurDepotStanding(host::HostGame &game)
    {
        // The loop sees units as const, so the depot is fetched again by id to be changed. Only
        // living depots are refilled; one already destroyed is not brought back.
        for (const host::HostUnit &u : game.units())
            if (u.alive && u.owner == 0 && u.type.isResourceDepot())
            {
                host::HostUnit &depot = game.unit(u.id);
                depot.hitPoints = depot.type.maxHitPoints();
                depot.shields = depot.type.maxShields();
            }
    }

    void BM_PvPRecognition(benchmark::State &state, const char *opponentName)
    {
        const std::filesystem::path work = std::filesystem::temp_directory_path() / "kestrimbard-recognizer-bench";
        std::filesystem::create_directories(work / "bwapi-data" / "write");
        // Read before the switch to the scratch directory, since it is needed to return there at
        // the end.
        const std::filesystem::path previous = std::filesystem::current_path();
        std::filesystem::current_path(work);
        // Must be in place before onStart, because the engine is fetched from the Director right
        // after it. The race is ignored: every matchup gets the timed engine.
        Director::createEngineForRace = [](BWAPI::Race) { return std::make_unique<TimedRecognition>(); };

        double total = 0, worst = 0;
        int measured = 0;
        for (auto _ : state)
        {
            const std::filesystem::path folder = std::filesystem::path(KESTRIMBARD_SHARED_MAPS) / "FightingSpirit";
            if (!std::filesystem::exists(folder))
            {
                // Leaving the loop here still reaches the restoring code below, and with nothing
                // measured the counters stay at zero.
                state.SkipWithError("real maps not available");
                break;
            }
            host::HostGame game(host::loadMapFolder(folder), {{"bench", BWAPI::Races::Protoss, 0}, {"enemy", BWAPI::Races::Protoss, 1}}, 7);
            game.placeStartingUnits();
            host::installDynamics(game);
            game.revealAll(0);
            game.refresh();
            auto opponent = host::makeOpponent(opponentName, *game.view(1));
            BWAPI::BroodwarPtr = game.view(0);
            KestrimbardAIModule module;
            module.onStart();
            opponent->onStart();
            // Null when the Director holds no engine or one of another type; then no frame is
            // played and nothing is added to the sums.
            auto *engine = dynamic_cast<TimedRecognition *>(Director::strategyEngine());
            while (engine && !game.isOver() && currentFrame < frames)
            {
                // Both sides act on the same frame before the game advances, and the depot is
                // refilled after the advance, so damage dealt in that step is undone before the
                // next one.
                module.onFrame();
                opponent->onFrame();
                game.advanceFrame();
                keepOurDepotStanding(game);
            }
            module.onEnd(false);
            if (engine)
            {
                // Each game has its own engine, so its sums are folded into the totals over all
                // iterations.
                total += engine->total;
                worst = std::max(worst, engine->worst);
                measured += engine->measured;
            }
            BWAPI::BroodwarPtr = nullptr;
        }
        // The factory is global to the process, so the timed engine is taken out again and later
        // calls get a null engine.
        Director::createEngineForRace = [](BWAPI::Race) { return std::unique_ptr<StrategyEngine>(); };
        // The process leaves the scratch directory before it is deleted.
        std::filesystem::current_path(previous);
        std::filesystem::remove_all(work);
        // The mean is per recognizer call: 600 ms over 12000 calls gives 0.05. With no calls it is
        // 0 instead of a division by zero.
        state.counters["mean_ms"] = measured ? total / double(measured) : 0.0;
        state.counters["worst_ms"] = worst;
        state.counters["frames"] = double(measured);
    }
}

// One iteration is a whole game, so the benchmark's own time also includes map loading, the module
// and the simulation; the recognizer's cost is in the counters.
BENCHMARK_CAPTURE(BM_PvPRecognition, proxy_gateways, "protoss-proxy-gateways")->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(BM_PvPRecognition, cannon_rush, "protoss-cannon-rush")->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(BM_PvPRecognition, dragoon_all_in, "protoss-dragoon-all-in")->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(BM_PvPRecognition, zealot_rush, "protoss-rush")->Unit(benchmark::kMillisecond)->Iterations(1);
