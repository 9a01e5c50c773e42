#pragma once

// Test support: a temporary working directory with the host's folders, and a reset of the
// module's process-wide state so that each test starts as a fresh process would.
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace ShellTest
{
    // Creates a temporary directory holding "bwapi-data/write/", makes it the working directory
    // and removes it again at the end of its life.
    class TempWorkDir
    {
    public:
        TempWorkDir();
        ~TempWorkDir();
        TempWorkDir(const TempWorkDir &) = delete;
        TempWorkDir &operator=(const TempWorkDir &) = delete;

        const std::filesystem::path &path() const { return dir; }
        // Writes a file (parents created) relative to the directory.
        void write(const std::string &relativePath, const std::string &content) const;

    private:
        std::filesystem::path previous;
        std::filesystem::path dir;
    };

    // Lines of a file under the working directory; empty when it does not exist.
    std::vector<std::string> readLines(const std::string &relativePath);
    std::vector<std::string> frameStatsLines();
    std::vector<std::string> htpipeLines();

    // Returns every process-wide record of the shell to its state at process start.
    void resetShellState();
}

// While it lives, games played in the test's process start without a strategy engine: no plays and
// no goals, so a test drives the economy alone or watches a module that only mines. Declare it
// before the game.
class NoStrategyEngine
{
public:
    NoStrategyEngine();
    ~NoStrategyEngine();

private:
    struct SavedHook;
    std::unique_ptr<SavedHook> saved;
};
