/*
 * Points the library's global game pointer at a fake game around each test and collects the names
 * of the steps the module reports, so a test can tell from one frame's list what ran.
 */
#include "ModuleTestSupport.h"

#include "shell/Config.h"
#include "shell/PassClock.h"

#include <algorithm>

namespace ShellTest
{
    std::vector<std::string> steps;
    void recordStep(const char *name) { steps.emplace_back(name); }

    std::int64_t fakeNow = 0;
    std::int64_t fakeClock() { return fakeNow; }

    void ModuleTest::SetUp()
    {
        resetShellState();
        steps.clear();
        fakeNow = 0;
        Config::overrideModuleDirectory("");
        game.selfPlayer = &self;
        game.enemyPlayer = &enemy;
        BWAPI::BroodwarPtr = &game;
        KestrimbardAIModule::stepObserver = &recordStep;
        game.duringPass = [this] { ++passCount; };
    }

    void ModuleTest::TearDown()
    {
        BWAPI::BroodwarPtr = nullptr;
        resetShellState();
    }

    void ModuleTest::frame()
    {
        // Clearing first keeps only this frame's steps, which lastPassWasFull relies on. The frame
        // number moves on after the pass.
        steps.clear();
        module.onFrame();
        ++game.frame;
    }

    bool ModuleTest::lastPassWasFull() const { return contains(steps, "Opponent::update"); }

    bool ModuleTest::contains(const std::vector<std::string> &v, const std::string &s)
    {
        return std::find(v.begin(), v.end(), s) != v.end();
    }
}
