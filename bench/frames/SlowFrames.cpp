// Finds the module's slowest frames in one game and where their time went: plays the game as the
// host does, with the module linked in, times every step of every frame through the step observer
// and prints the frames that took the most processor time with their costliest steps (in wall time). A diagnostic, run by hand:
//
//   slow_frames MAP OPPONENT [SEED] [FRAMES] [WORST]
//
// OPPONENT is a scripted opponent's name, or "mirror" for the module's library playing the other
// side. Each frame shows its span on the monotonic clock, for picking its samples out of a profile
// recorded with `perf record -k CLOCK_MONOTONIC` (`perf report --time FROM,TO`). The module's files
// go to a scratch working directory that is removed afterwards.
#include "host/Dynamics.h"
#include "host/HostGame.h"
#include "host/MapLoader.h"
#include "host/Match.h"
#include "host/ModuleLibrary.h"
#include "host/Opponents.h"
#include "host/RealMaps.h"
#include "shell/KestrimbardAIModule.h"

#include <BWAPI/Game.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <map>
#include <memory>
#include <string>
#include <time.h>
#include <unistd.h>
#include <vector>

namespace
{
    using Clock = std::chrono::steady_clock;

    double millisBetween(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double, std::milli>(b - a).count(); }

    // This thread's processor time: unlike the wall clock it does not count the time the thread
    // waited for a processor, so frames rank alike on a busy machine and on an idle one.
    double threadMillis()
    {
        timespec t{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
    }

    // The steps of the frame being played, each with the moment it began.
    std::vector<std::pair<const char *, Clock::time_point>> marks;
    void mark(const char *step) { marks.emplace_back(step, Clock::now()); }

    struct TimedFrame
    {
        int frame = 0;
        double millis = 0.0;    // wall clock
        double cpuMillis = 0.0; // this thread's processor time
        Clock::time_point start; // the steady (monotonic) clock, for matching a profiler's samples
        std::map<std::string, double> steps; // a step run several times in the frame sums
    };

    TimedFrame timeFrame(KestrimbardAIModule &module, int frame)
    {
        marks.clear();
        const double cpuStart = threadMillis();
        const Clock::time_point start = Clock::now();
        module.onFrame();
        const Clock::time_point end = Clock::now();
        TimedFrame timed{frame, millisBetween(start, end), threadMillis() - cpuStart, start, {}};
        if (!marks.empty()) timed.steps["(governor, guard)"] = millisBetween(start, marks.front().second);
        for (std::size_t i = 0; i < marks.size(); ++i)
            timed.steps[marks[i].first] += millisBetween(marks[i].second, i + 1 < marks.size() ? marks[i + 1].second : end);
        return timed;
    }

    std::string describe(const TimedFrame &t)
    {
        std::vector<std::pair<double, std::string>> steps;
        for (const auto &[name, millis] : t.steps) steps.emplace_back(millis, name);
        std::sort(steps.rbegin(), steps.rend());
        const double from = std::chrono::duration<double>(t.start.time_since_epoch()).count();
        char head[128];
        std::snprintf(head, sizeof head, "frame %d: %.3f ms processor, %.3f ms wall [%.6f,%.6f]:", t.frame, t.cpuMillis, t.millis, from,
                      from + t.millis / 1000.0);
        std::string text = head;
        for (std::size_t i = 0; i < steps.size() && i < 4; ++i)
        {
            char part[128];
            std::snprintf(part, sizeof part, " %s %.3f", steps[i].second.c_str(), steps[i].first);
            text += part;
        }
        return text;
    }

    struct ScratchDir
    {
        std::filesystem::path previous = std::filesystem::current_path();
        std::filesystem::path dir = std::filesystem::temp_directory_path() / ("kestrimbard-slow-frames-" + std::to_string(getpid()));
        ScratchDir()
        {
            for (const char *side : {"", "opponent"})
            {
                std::filesystem::create_directories(dir / side / "bwapi-data" / "read");
                std::filesystem::create_directories(dir / side / "bwapi-data" / "write");
            }
            std::filesystem::current_path(dir);
        }
        ~ScratchDir()
        {
            std::filesystem::current_path(previous);
            std::error_code ec;
            std::filesystem::remove_all(dir, ec);
        }
    };
}

int main(int argc, char **argv)
{
    if (argc < 3)
    {
        std::cerr << "usage: slow_frames MAP OPPONENT|mirror [SEED] [FRAMES] [WORST]\n";
        return 2;
    }
    const std::string mapName = argv[1], opponent = argv[2];
    const unsigned seed = argc > 3 ? unsigned(std::stoul(argv[3])) : 0;
    const int frameLimit = argc > 4 ? std::stoi(argv[4]) : 30000;
    const std::size_t worst = argc > 5 ? std::size_t(std::stoul(argv[5])) : 8;
    const bool mirror = opponent == "mirror";
    if (!mirror && !host::isOpponentName(opponent))
    {
        std::cerr << "slow_frames: no opponent called " << opponent << "\n";
        return 2;
    }
    const auto folder = host::realMapFolder(mapName);
    if (!folder)
    {
        std::cerr << "slow_frames: no real map called " << mapName << "\n";
        return 2;
    }
    const host::MapData map = host::loadMapFolder(*folder);
    ScratchDir work;

    const BWAPI::Race enemyRace = mirror ? BWAPI::Races::Protoss : host::opponentRace(opponent);
    host::HostGame game(map, {{"Kestrimbard", BWAPI::Races::Protoss, -1}, {"Opponent", enemyRace, -1}}, seed);
    game.placeStartingUnits();
    host::installDynamics(game, frameLimit);
    std::unique_ptr<host::ModuleLibrary> other;
    std::unique_ptr<BWAPI::AIModule> scripted;
    if (mirror)
        other = std::make_unique<host::ModuleLibrary>(KESTRIMBARD_MODULE_LIBRARY,
                                                      host::ModuleSetup{true, work.dir / "opponent"});
    else scripted = host::makeOpponent(opponent, *game.view(1));

    KestrimbardAIModule module;
    KestrimbardAIModule::stepObserver = &mark;
    game.refresh();
    BWAPI::BroodwarPtr = game.view(0);
    {
        host::HostGame::PlayerCall call(game);
        module.onStart();
    }
    if (other) other->startGame(game, 1);
    if (scripted) scripted->onStart();

    std::vector<TimedFrame> slowest;
    double total = 0.0;
    while (!game.isOver() && game.frame() < frameLimit)
    {
        BWAPI::BroodwarPtr = game.view(0);
        TimedFrame t;
        {
            // As the host runs a module: the game stands still through its call.
            host::HostGame::PlayerCall call(game);
            t = timeFrame(module, game.frame());
        }
        total += t.millis;
        slowest.push_back(std::move(t));
        std::sort(slowest.begin(), slowest.end(), [](const TimedFrame &a, const TimedFrame &b) { return a.cpuMillis > b.cpuMillis; });
        if (slowest.size() > worst) slowest.pop_back();
        if (other) other->runFrame();
        if (scripted) scripted->onFrame();
        game.advanceFrame();
    }
    const int frames = game.frame();
    int winner = -1;
    for (int p = 0; p < game.playerCount(); ++p)
        if (game.player(p).victorious) winner = p;
    if (other) other->endGame(game.player(1).victorious);
    BWAPI::BroodwarPtr = game.view(0);
    module.onEnd(game.player(0).victorious);
    KestrimbardAIModule::stepObserver = nullptr;

    // What each side gathered: a change of play shows in it even when the winner stays.
    std::string gathered;
    for (int p = 0; p < game.playerCount(); ++p)
        gathered += " " + std::to_string(game.player(p).gatheredMinerals) + "/" + std::to_string(game.player(p).gatheredGas);
    std::printf("%s, seed %u, %s: winner %d after %d frames, gathered%s; module mean %.3f ms\n", map.name.c_str(), seed, opponent.c_str(),
                winner, frames, gathered.c_str(), frames ? total / frames : 0.0);
    for (const TimedFrame &t : slowest) std::printf("%s\n", describe(t).c_str());
    return 0;
}
