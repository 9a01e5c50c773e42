/*
 * Moves the process into a fresh directory and returns to the previous one on destruction, so
 * relative paths used by the module and by the line readers meet in the same place. Static state
 * is reset field by field, so a new static in the shell must be added to that list or it leaks
 * between tests. A scoped object separately swaps the director's engine factory and restores it.
 */
#include "ShellTestSupport.h"

#include "plays/Director.h"
#include "shell/Config.h"
#include "shell/CrashGuard.h"
#include "shell/FrameCounter.h"
#include "shell/FrameGovernor.h"
#include "shell/FrameStats.h"
#include "shell/KestrimbardAIModule.h"
#include "shell/PassClock.h"
#include "strategy/PvP.h"
#include "strategy/StrategyEngine.h"

#include <cstdlib>
#include <fstream>
#include <stdexcept>

namespace ShellTest
{
    TempWorkDir::TempWorkDir() : previous(std::filesystem::current_path())
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "kestrimbard-shell-XXXXXX").string();
        // mkdtemp replaces the six X characters in place and returns null on failure, so the
        // string must be writable and holds the real name only after the call.
        if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot create a temporary directory");
        dir = pattern;
        std::filesystem::create_directories(dir / "bwapi-data" / "write");
        std::filesystem::current_path(dir);
    }

    TempWorkDir::~TempWorkDir()
    {
        // Errors are collected and ignored, because an exception leaving a destructor would end
        // the process. The directory is left before it is deleted.
        std::error_code error;
        std::filesystem::current_path(previous, error);
        std::filesystem::remove_all(dir, error);
    }

    void TempWorkDir::write(const std::string &relativePath, const std::string &content) const
    {
        const auto target = dir / relativePath;
        std::filesystem::create_directories(target.parent_path());
        std::ofstream(target) << content;
    }

    std::vector<std::string> readLines(const std::string &relativePath)
    {
        std::vector<std::string> lines;
        std::ifstream file(relativePath);
        for (std::string line; std::getline(file, line);) lines.push_back(line);
        return lines;
    }

    std::vector<std::string> frameStatsLines() { return readLines("bwapi-data/write/kestrimbard_framestats.txt"); }
    std::vector<std::string> htpipeLines() { return readLines("bwapi-data/write/kestrimbard_htpipe.txt"); }

    void resetShellState()
    {
        CrashGuard::minimalMode = false;
        CrashGuard::hitCount = 0;
        FrameStats::totalMicros = 0;
        FrameStats::frames = 0;
        FrameStats::maxMicros = 0;
        FrameStats::over35 = 0;
        FrameStats::ladderSkips = 0;
        FrameGovernor::skipRun = 0;
        FrameGovernor::lastOverBudget = false;
        Config::settings = Config::Settings{};
        Config::description.clear();
        Config::strategies = nlohmann::json::array();
        Config::recognizers = nlohmann::json::object();
        PvP::resetRecognizerForTests();  // its thresholds come from the document just cleared
        Config::fingerprints = nlohmann::json::object();
        Config::loaded = false;
        Config::overrideModuleDirectory("");
        PassClock::setSource(nullptr);
        KestrimbardAIModule::stepObserver = nullptr;
        currentFrame = 0;
        gameOver = false;
    }
}

struct NoStrategyEngine::SavedHook
{
    std::function<std::unique_ptr<StrategyEngine>(BWAPI::Race)> createEngineForRace;
};

// The current factory is copied before the body replaces it. Nested instances must therefore end
// in reverse order, as scoped locals do, for the first factory to come back.
NoStrategyEngine::NoStrategyEngine() : saved(new SavedHook{Director::createEngineForRace})
{
    Director::createEngineForRace = [](BWAPI::Race) { return std::unique_ptr<StrategyEngine>(); };
}

NoStrategyEngine::~NoStrategyEngine() { Director::createEngineForRace = saved->createEngineForRace; }
