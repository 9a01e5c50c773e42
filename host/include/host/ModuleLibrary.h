#pragma once

#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace BWAPI
{
    class AIModule;
    class Game;
}

namespace host
{
    class HostGame;
    class GameHandle;

    // A module library that cannot be opened or lacks its exports.
    class ModuleLoadError : public std::runtime_error
    {
    public:
        using std::runtime_error::runtime_error;
    };

    // The module's frame times of one game, in microseconds, and the wall time of its onStart.
    struct FrameTimes
    {
        double startMicros = 0.0;
        long long frames = 0;
        double totalMicros = 0.0;
        double maxMicros = 0.0;
        std::vector<float> samples; // every frame's time, in order
        double meanMicros() const { return frames == 0 ? 0.0 : totalMicros / double(frames); }
        // The time that `percent` of the frames stay at or below (nearest rank); 0 without frames.
        double percentileMicros(double percent) const;
        long long framesOver(double micros) const;
        // (bin, frames) for each bin of `binMicros` that holds a frame, in ascending order; bin b
        // holds the times from b x binMicros up to (b + 1) x binMicros.
        std::vector<std::pair<long long, long long>> histogram(double binMicros) const;
    };

    // How a library is loaded and where it runs.
    struct ModuleSetup
    {
        // Load a copy of the file of its own, so that a library loaded twice (both sides of a game)
        // keeps two sets of globals. The copy is removed as soon as it is loaded.
        bool privateCopy = false;
        // The working directory the module's calls run in (it holds its bwapi-data/); empty: the
        // process's current one.
        std::filesystem::path workdir;
    };

    // A loaded module library: opens it, resolves the C-linkage exports `gameInit` and `newAIModule`,
    // hands `gameInit` one game handle for the life of the library, creates the module once and drives
    // it through any number of games. The handle forwards to the game being played.
    class ModuleLibrary
    {
    public:
        explicit ModuleLibrary(const std::filesystem::path &path, ModuleSetup setup = {});
        ~ModuleLibrary(); // deletes the module through its virtual destructor, then closes the library
        ModuleLibrary(const ModuleLibrary &) = delete;
        ModuleLibrary &operator=(const ModuleLibrary &) = delete;

        const std::filesystem::path &path() const { return path_; }
        // Another exported symbol of the library, or null.
        void *symbol(const char *name) const;
        BWAPI::AIModule &module() { return *module_; }

        // One game, step by step: refresh and a timed onStart as `player` of `game`, then onFrame (advance the
        // game between frames), then onEnd. While a game runs the handle and the host's own
        // BWAPI::BroodwarPtr point at the player's view (two libraries in one game end in the reverse
        // order of their start).
        void startGame(HostGame &game, int player);
        void runFrame(); // one timed onFrame
        void endGame(bool isWinner);
        const FrameTimes &frameTimes() const { return frameTimes_; }

        // A whole game: startGame, then onFrame and a frame step until the game is over or has
        // reached `frameLimit` frames, then onEnd with the player's victory flag. Answers the frames played.
        int playGame(HostGame &game, int player, int frameLimit);

    private:
        // Runs one of the module's calls in its working directory, as a player's call of the game it plays.
        template <class Call> void inModule(Call &&call);

        std::filesystem::path path_;
        ModuleSetup setup_;
        BWAPI::Game *previousGamePointer_ = nullptr;
        bool inGame_ = false;
        HostGame *game_ = nullptr; // the game being played, between startGame and endGame
        void *handle_ = nullptr;
        std::unique_ptr<GameHandle> gameHandle_;
        BWAPI::AIModule *module_ = nullptr;
        FrameTimes frameTimes_;
    };
}
