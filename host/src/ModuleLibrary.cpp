#include "host/ModuleLibrary.h"

#include "host/HostGame.h"
#include "host/MapBuilder.h"

#include "GameHandle.h"

#include <BWAPI/AIModule.h>
#include <BWAPI/Game.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <dlfcn.h>

namespace host
{
    namespace
    {
        using GameInitFunction = void (*)(BWAPI::Game *);
        using NewAIModuleFunction = BWAPI::AIModule *(*)();

        // What the module sees between games: a one-tile map with one player and nothing on it.
        HostGame &idleGame()
        {
            static HostGame game(MapBuilder(1, 1).name("None").fileName("None").hash(std::string(40, '0')).startLocation({0, 0}).build(),
                                 {PlayerSetup{"None", BWAPI::Races::None, 0}});
            return game;
        }

        std::string dlErrorText()
        {
            const char *text = dlerror();
            return text ? text : "unknown error";
        }
    }

    ModuleLibrary::ModuleLibrary(const std::filesystem::path &path) : path_(path)
    {
        std::error_code ec;
        if (!std::filesystem::is_regular_file(path, ec)) throw ModuleLoadError(path.string() + ": module library not found");
        dlerror();
        handle_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!handle_) throw ModuleLoadError(path.string() + ": cannot load the module library: " + dlErrorText());

        auto gameInit = reinterpret_cast<GameInitFunction>(dlsym(handle_, "gameInit"));
        auto newAIModule = reinterpret_cast<NewAIModuleFunction>(dlsym(handle_, "newAIModule"));
        if (!gameInit || !newAIModule)
        {
            const std::string missing = !gameInit && !newAIModule ? "gameInit and newAIModule" : (!gameInit ? "gameInit" : "newAIModule");
            dlclose(handle_);
            handle_ = nullptr;
            throw ModuleLoadError(path.string() + ": the module library does not export " + missing);
        }

        gameHandle_ = std::make_unique<GameHandle>(idleGame().view(0));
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
        if (inGame_) BWAPI::BroodwarPtr = previousGamePointer_;
        delete module_;
        if (handle_) dlclose(handle_);
    }

    void *ModuleLibrary::symbol(const char *name) const
    {
        return handle_ ? dlsym(handle_, name) : nullptr;
    }

    void ModuleLibrary::startGame(HostGame &game, int player)
    {
        game.refresh();
        BWAPI::Game *view = game.view(player);
        gameHandle_->attach(view);
        previousGamePointer_ = BWAPI::BroodwarPtr;
        BWAPI::BroodwarPtr = view;
        inGame_ = true;
        frameTimes_ = FrameTimes{};
        const auto start = std::chrono::steady_clock::now();
        module_->onStart();
        frameTimes_.startMicros = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
    }

    void ModuleLibrary::runFrame()
    {
        const auto start = std::chrono::steady_clock::now();
        module_->onFrame();
        const double micros = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
        ++frameTimes_.frames;
        frameTimes_.totalMicros += micros;
        frameTimes_.maxMicros = std::max(frameTimes_.maxMicros, micros);
        frameTimes_.samples.push_back(float(micros));
    }

    double FrameTimes::percentileMicros(double percent) const
    {
        if (samples.empty()) return 0.0;
        std::vector<float> sorted(samples);
        std::sort(sorted.begin(), sorted.end());
        const double rank = std::ceil(percent / 100.0 * double(sorted.size()));
        const std::size_t index = std::size_t(std::clamp(rank, 1.0, double(sorted.size()))) - 1;
        return sorted[index];
    }

    long long FrameTimes::framesOver(double micros) const
    {
        return std::count_if(samples.begin(), samples.end(), [&](float s) { return s > micros; });
    }

    void ModuleLibrary::endGame(bool isWinner)
    {
        module_->onEnd(isWinner);
        gameHandle_->detach();
        BWAPI::BroodwarPtr = previousGamePointer_;
        inGame_ = false;
    }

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
