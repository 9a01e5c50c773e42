/*
 * Loads an AI module from a shared library, drives it through games and times its callbacks. The
 * constructor resolves the two exports, passes gameInit a handle on an idle game and then creates
 * the module. startGame points that same handle at a real game, runFrame is called once per frame,
 * and endGame detaches the handle again. Callbacks during a game go through inModule, which sets
 * the working directory and the player call around them. The recorded frame times feed the
 * percentile, limit and histogram queries.
 */
#include "host/ModuleLibrary.h"

#include "host/HostGame.h"
#include "host/MapBuilder.h"

#include "GameHandle.h"

#include <BWAPI/AIModule.h>
#include <BWAPI/Game.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <dlfcn.h>
#include <map>
#include <optional>

namespace host
{
    namespace
    {
        using GameInitFunction = void (*)(BWAPI::Game *);
        using NewAIModuleFunction = BWAPI::AIModule *(*)();

        // What the module sees between games: a one-tile map with one player and nothing on it.
        HostGame &idleGame()
        {
            // Built on first use and shared by the libraries loaded afterwards, so its views
            // outlive the constructor that asks for them.
            static HostGame game(MapBuilder(1, 1).name("None").fileName("None").hash(std::string(40, '0')).startLocation({0, 0}).build(),
                                 {PlayerSetup{"None", BWAPI::Races::None, 0}});
            return game;
        }

        std::string dlErrorText()
        {
            // dlerror clears the error as it reports it, so a failure's text can be fetched only
            // once.
            const char *text = dlerror();
            return text ? text : "unknown error";
        }

        // dlopen answers the handle already open for a file it has loaded, so a second set of the
        // library's globals needs a file of its own: a copy in a fresh temporary folder, removed
        // again once loaded (the loaded copy stays mapped).
        void *openPrivateCopy(const std::filesystem::path &path)
        {
            // mkdtemp replaces the trailing X characters in place, so this string holds the real
            // folder name only after the call.
            std::string folder = (std::filesystem::temp_directory_path() / "kestrimbard-module-XXXXXX").string();
            if (!mkdtemp(folder.data())) throw ModuleLoadError(path.string() + ": cannot make a temporary folder for a copy of the module library");
            const std::filesystem::path copy = std::filesystem::path(folder) / path.filename();
            std::error_code ec;
            std::filesystem::copy_file(path, copy, ec);
            // RTLD_NOW makes unresolved functions fail here instead of in the middle of a game,
            // and RTLD_LOCAL keeps the library's symbols from being used to resolve those of
            // libraries loaded later.
            void *handle = ec ? nullptr : dlopen(copy.c_str(), RTLD_NOW | RTLD_LOCAL);
            // The message is built before the cleanup, which overwrites ec.
            const std::string error = ec ? ec.message() : (handle ? std::string() : dlErrorText());
            std::filesystem::remove_all(folder, ec);
            if (!handle) throw ModuleLoadError(path.string() + ": cannot load a copy of the module library: " + error);
            return handle;
        }

        // Switches the working directory for the life of the object, when one is given.
        class WorkingDirectory
        {
        public:
            explicit WorkingDirectory(const std::filesystem::path &dir)
            {
                // previous_ stays empty here, which tells the destructor that there is nothing to
                // restore.
                if (dir.empty()) return;
                previous_ = std::filesystem::current_path();
                std::filesystem::current_path(dir);
            }
            ~WorkingDirectory()
            {
                // The error_code overload is used because an exception leaving a destructor would
                // end the process.
                std::error_code ec;
                if (!previous_.empty()) std::filesystem::current_path(previous_, ec);
            }
            WorkingDirectory(const WorkingDirectory &) = delete;
            WorkingDirectory &operator=(const WorkingDirectory &) = delete;

        private:
            std::filesystem::path previous_;
        };
    }

    ModuleLibrary::ModuleLibrary(const std::filesystem::path &path, ModuleSetup setup) : path_(path), setup_(std::move(setup))
    {
        std::error_code ec;
        if (!std::filesystem::is_regular_file(path, ec)) throw ModuleLoadError(path.string() + ": module library not found");
        if (!setup_.workdir.empty())
        {
            if (!std::filesystem::is_directory(setup_.workdir, ec))
                throw ModuleLoadError(setup_.workdir.string() + ": working directory of the module not found");
            // Made absolute now, since a relative path would be resolved against whatever
            // directory is current at each later switch.
            setup_.workdir = std::filesystem::absolute(setup_.workdir);
        }
        // Drops any older error, so that a message read below belongs to this load.
        dlerror();
        if (setup_.privateCopy) handle_ = openPrivateCopy(path);
        else handle_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        // This covers the direct dlopen; openPrivateCopy throws by itself and never returns null.
        if (!handle_) throw ModuleLoadError(path.string() + ": cannot load the module library: " + dlErrorText());

        auto gameInit = reinterpret_cast<GameInitFunction>(dlsym(handle_, "gameInit"));
        auto newAIModule = reinterpret_cast<NewAIModuleFunction>(dlsym(handle_, "newAIModule"));
        if (!gameInit || !newAIModule)
        {
            const std::string missing = !gameInit && !newAIModule ? "gameInit and newAIModule" : (!gameInit ? "gameInit" : "newAIModule");
            // The destructor does not run for an object whose constructor throws, so the library
            // is closed here.
            dlclose(handle_);
            handle_ = nullptr;
            throw ModuleLoadError(path.string() + ": the module library does not export " + missing);
        }

        // The module may keep this pointer for its whole life: later games are attached to the
        // same GameHandle. gameInit comes before newAIModule so that a module constructor already
        // finds a game, the idle one.
        gameHandle_ = std::make_unique<GameHandle>(idleGame().view(0));
        WorkingDirectory in(setup_.workdir);
        gameInit(gameHandle_.get());
        module_ = newAIModule();
        if (!module_)
        {
            dlclose(handle_);
            handle_ = nullptr;
            throw ModuleLoadError(path.string() + ": newAIModule returned no module");
        }
    }

    ModuleLibrary::~ModuleLibrary()
    {
        // Applies when the object is destroyed between startGame and endGame, and keeps the global
        // from pointing at this game's view.
        if (inGame_) BWAPI::BroodwarPtr = previousGamePointer_;
        {
            std::error_code ec;
            // The folder may have vanished since loading. An empty path then skips the switch,
            // which could otherwise throw inside the destructor.
            WorkingDirectory in(std::filesystem::is_directory(setup_.workdir, ec) ? setup_.workdir : std::filesystem::path());
            // The module's destructor is code inside the library, so it has to run before dlclose
            // unmaps it.
            delete module_;
        }
        if (handle_) dlclose(handle_);
    }

    // Runs call with the module's working directory current and, while a game is set, inside a
    // HostGame::PlayerCall. Both are undone in reverse order on return, also when call throws.
    template <class Call> void ModuleLibrary::inModule(Call &&call)
    {
        WorkingDirectory in(setup_.workdir);
        std::optional<HostGame::PlayerCall> playerCall;
        if (game_) playerCall.emplace(*game_);
        call();
    }

    void *ModuleLibrary::symbol(const char *name) const
    {
        return handle_ ? dlsym(handle_, name) : nullptr;
    }

    // Each call needs its endGame before the next startGame; otherwise previousGamePointer_ would
    // be overwritten with this game's own view. game_ is set before onStart so that inModule opens
    // a player call for it.
    void ModuleLibrary::startGame(HostGame &game, int player)
    {
        game.refresh();
        BWAPI::Game *view = game.view(player);
        gameHandle_->attach(view, &game, player);
        previousGamePointer_ = BWAPI::BroodwarPtr;
        BWAPI::BroodwarPtr = view;
        inGame_ = true;
        game_ = &game;
        frameTimes_ = FrameTimes{};
        inModule([&] {
            const auto start = std::chrono::steady_clock::now();
            module_->onStart();
            frameTimes_.startMicros = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
        });
    }

    void ModuleLibrary::runFrame()
    {
        double micros = 0.0;
        inModule([&] {
            // The clock starts inside the lambda, so switching directories and opening the player
            // call are not charged to the module.
            const auto start = std::chrono::steady_clock::now();
            module_->onFrame();
            micros = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
        });
        ++frameTimes_.frames;
        frameTimes_.totalMicros += micros;
        frameTimes_.maxMicros = std::max(frameTimes_.maxMicros, micros);
        frameTimes_.samples.push_back(float(micros));
    }

    // Takes the nearest rank, without interpolation. With 4 samples, 50 percent gives rank 2 and
    // so the second smallest, while 90 percent gives 3.6, rounded up to the largest. The clamp
    // turns 0 percent into rank 1, the smallest. Without samples the answer is 0.
    double FrameTimes::percentileMicros(double percent) const
    {
        if (samples.empty()) return 0.0;
        std::vector<float> sorted(samples);
        std::sort(sorted.begin(), sorted.end());
        const double rank = std::ceil(percent / 100.0 * double(sorted.size()));
        const std::size_t index = std::size_t(std::clamp(rank, 1.0, double(sorted.size()))) - 1;
        return sorted[index];
    }

    // A frame that takes exactly the limit is not counted.
    long long FrameTimes::framesOver(double micros) const
    {
        return std::count_if(samples.begin(), samples.end(), [&](float s) { return s > micros; });
    }

    // Pairs each bin number with its sample count, in ascending order. With bins of 100, a sample
    // of 250 falls in bin 2, which covers 200 up to but not including 300. Bins without samples
    // are left out, and binMicros must be above zero.
    std::vector<std::pair<long long, long long>> FrameTimes::histogram(double binMicros) const
    {
        std::map<long long, long long> counts;
        for (const float s : samples) ++counts[(long long)(std::floor(double(s) / binMicros))];
        return {counts.begin(), counts.end()};
    }

    void ModuleLibrary::endGame(bool isWinner)
    {
        // onEnd runs while the game is still attached, so the module can query it one last time;
        // the links are cut only afterwards.
        inModule([&] { module_->onEnd(isWinner); });
        game_ = nullptr;
        gameHandle_->detach();
        BWAPI::BroodwarPtr = previousGamePointer_;
        inGame_ = false;
    }

    // Plays a whole game with this module as the only one called. Stopping at frameLimit does not
    // end the game itself, so onEnd then reports the victorious flag as it stands.
    int ModuleLibrary::playGame(HostGame &game, int player, int frameLimit)
    {
        startGame(game, player);
        while (!game.isOver() && game.frame() < frameLimit)
        {
            runFrame();
            game.advanceFrame();
        }
        endGame(game.player(player).victorious);
        return game.frame();
    }
}
