#pragma once

// A module driven directly (without the library) over a FakeGame, with every step it runs recorded.
#include "FakeGame.h"
#include "ShellTestSupport.h"
#include "shell/KestrimbardAIModule.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ShellTest
{
    extern std::vector<std::string> steps;
    void recordStep(const char *name);

    // Scripted pass clock: every pass takes the duration the test set for it.
    extern std::int64_t fakeNow;
    std::int64_t fakeClock();

    class ModuleTest : public ::testing::Test
    {
    protected:
        void SetUp() override;
        void TearDown() override;

        // Runs one onFrame at the next game frame.
        void frame();
        bool lastPassWasFull() const;
        static bool contains(const std::vector<std::string> &v, const std::string &s);

        TempWorkDir dir;
        FakePlayer self{0, "Kestrimbard", BWAPI::Races::Protoss};
        FakePlayer enemy{1, "John Doe", BWAPI::Races::Zerg};
        FakeGame game;
        KestrimbardAIModule module;
        int passCount = 0;
    };
}
