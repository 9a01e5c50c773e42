/*
 * Checks how pass durations steer the frame governor and what the frame statistics report. Time
 * comes from a fake clock that moves only when a test adds to it, mostly from the hook inside a
 * pass, so durations are exact. The statistics and the governor keep their state outside the
 * module, so it has to be reset between cases.
 */
#include "ModuleTestSupport.h"
#include "shell/Config.h"
#include "shell/FrameGovernor.h"
#include "shell/FrameStats.h"
#include "shell/PassClock.h"

using ShellTest::ModuleTest;

namespace
{
    class GovernorTest : public ModuleTest
    {
    protected:
        // Runs one pass per duration (ms) and returns the pass kinds, F full and P partial.
        std::string run(const std::vector<int> &durationsMs)
        {
            std::string kinds;
            for (int ms : durationsMs)
            {
                // The clock counts microseconds, hence the factor 1000. The hook runs within the
                // timed part of the pass, so the added time becomes its duration.
                game.duringPass = [ms] { ShellTest::fakeNow += std::int64_t(ms) * 1000; };
                frame();
                kinds += lastPassWasFull() ? 'F' : 'P';
            }
            return kinds;
        }

        void SetUp() override
        {
            // The base fixture is set up first; the fake clock and the frame number are then put
            // on top of it.
            ModuleTest::SetUp();
            PassClock::setSource(&ShellTest::fakeClock);
            game.frame = 1;
        }
    };
}

// Last case traced, limit 20 and at most one skip: 30 is over, so a partial pass follows; the run
// is then used up and the third pass is full though over budget; the fourth is full and its 10
// ends the episode; the fifth is over again, so the sixth is partial. That makes two skips.
TEST_F(GovernorTest, LadderModeTable)
{
    struct Case
    {
        int limitMs, skipMax;
        std::vector<int> durations;
        std::string kinds;
        std::int64_t ladderSkips;
    };
    const Case cases[] = {
        {55, 3, {60, 60, 60, 60, 60, 10, 10}, "FPPPFFF", 3},  // a run of three skips; then full until within budget
        {55, 3, {60, 10, 60, 60}, "FPFP", 2},                 // a partial pass within budget ends the run
        {55, 3, {55, 55, 56, 55}, "FFFP", 1},                 // the budget itself is within budget
        {55, 0, {60, 60, 60}, "FFF", 0},
        {55, -2, {60, 60, 60}, "FFF", 0},
        {20, 1, {30, 30, 30, 10, 30, 30}, "FPFFFP", 2},
    };
    for (const Case &c : cases)
    {
        // The reset keeps one case's skip run from reaching the next; clock and observer are set
        // again after it.
        ShellTest::resetShellState();
        PassClock::setSource(&ShellTest::fakeClock);
        KestrimbardAIModule::stepObserver = &ShellTest::recordStep;
        Config::settings.frameGovernor = {"ladder", c.limitMs, c.skipMax};
        EXPECT_EQ(run(c.durations), c.kinds) << c.limitMs << "/" << c.skipMax;
        EXPECT_EQ(FrameStats::ladderSkips, c.ladderSkips);
    }
}

// Mode names are case-sensitive: "Ladder" skips nothing, and outside ladder mode the governor's
// own state is left alone too.
TEST_F(GovernorTest, OtherModesRunOnlyFullPasses)
{
    for (const char *mode : {"measure", "Ladder", "", "off"})
    {
        ShellTest::resetShellState();
        PassClock::setSource(&ShellTest::fakeClock);
        KestrimbardAIModule::stepObserver = &ShellTest::recordStep;
        Config::settings.frameGovernor.mode = mode;
        EXPECT_EQ(run({60, 60, 60, 100}), "FFFF") << mode;
        EXPECT_FALSE(FrameGovernor::lastOverBudget);
        EXPECT_EQ(FrameGovernor::skipRun, 0);
    }
}

TEST_F(GovernorTest, ReportEveryThousandTimedPasses)
{
    module.onStart();
    // 999 passes of 12.345 ms and one of 13.023 ms: average 12.345678 ms.
    std::vector<int> micros(999, 12345);
    // 999 * 12345 + 13023 = 12345678 microseconds over 1000 passes; six significant digits print
    // that average as 12.3457.
    micros.push_back(13023);
    micros.push_back(50000);  // the first pass of the next window
    for (int us : micros)
    {
        game.duringPass = [us] { ShellTest::fakeNow += us; };
        frame();
    }
    const auto lines = ShellTest::frameStatsLines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1], "FrameStats @1000: avg=12.3457ms max=13.023ms over35ms=0/1000 ladderSkips=0");
    // The 50 ms pass belongs to the new window and does not show in the report.
    EXPECT_EQ(FrameStats::frames, 1);
    EXPECT_EQ(FrameStats::over35, 1);
}

TEST(FrameStatsReport, FormatsAndResetsTheWindow)
{
    ShellTest::TempWorkDir dir;
    ShellTest::resetShellState();

    FrameStats::report(10);  // empty window: nothing
    EXPECT_TRUE(ShellTest::frameStatsLines().empty());

    FrameStats::ladderSkips = 7;
    FrameStats::record(35000);
    FrameStats::record(35001);
    FrameStats::record(4000);
    FrameStats::report(1234);
    // 35000 + 35001 + 4000 = 74001 microseconds, a third of which is 24.667 ms. Exactly 35 ms is
    // not counted as over 35, so one pass of three is.
    EXPECT_EQ(ShellTest::frameStatsLines().back(), "FrameStats @1234: avg=24.667ms max=35.001ms over35ms=1/3 ladderSkips=7");
    EXPECT_EQ(FrameStats::frames, 0);
    EXPECT_EQ(FrameStats::totalMicros, 0);
    EXPECT_EQ(FrameStats::maxMicros, 0);
    EXPECT_EQ(FrameStats::over35, 0);
    // Unlike the window's figures, the skip count runs on across reports.
    EXPECT_EQ(FrameStats::ladderSkips, 7);

    FrameStats::record(3500);
    FrameStats::report(2000);
    EXPECT_EQ(ShellTest::frameStatsLines().back(), "FrameStats @2000: avg=3.5ms max=3.5ms over35ms=0/1 ladderSkips=7");
    ShellTest::resetShellState();
}
