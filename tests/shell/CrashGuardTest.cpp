#include "ModuleTestSupport.h"
#include "shell/CrashGuard.h"
#include "shell/FrameStats.h"

#include <csignal>
#include <cstdio>
#include <stdexcept>
#include <sys/mman.h>
#include <unistd.h>

using ShellTest::ModuleTest;
using ShellTest::steps;

// The faults below are real hardware faults, raised so that neither sanitizer sees undefined
// behaviour first: memory is touched through pages the kernel refuses, and the division and the
// illegal instruction are machine instructions the compiler does not look into. Where the machine
// has no such instruction here, the signal is raised directly.
namespace
{
    void throwRuntimeError() { throw std::runtime_error("failure inside the pass"); }
    void throwInteger() { throw 42; }

    void writeToProtectedPage()
    {
        static void *page = mmap(nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        *static_cast<volatile int *>(page) = 1;
    }

    void readBeyondMappedFile()
    {
        // A page mapped from an empty file: touching it is a bus error.
        static void *page = [] {
            FILE *file = std::tmpfile();
            return mmap(nullptr, 4096, PROT_READ, MAP_SHARED, fileno(file), 0);
        }();
        (void)*static_cast<volatile const int *>(page);
    }

    void divideByZero()
    {
#if defined(__x86_64__) || defined(__i386__)
        int result;
        asm volatile("cltd\n\tidivl %%ecx" : "=a"(result) : "a"(1), "c"(0) : "edx");
        (void)result;
#else
        std::raise(SIGFPE);
#endif
    }

    void illegalInstruction()
    {
#if defined(__x86_64__) || defined(__i386__)
        asm volatile("ud2");
#else
        std::raise(SIGILL);
#endif
    }

    volatile int recursionLimit = 1 << 30;
    int recurse(int depth)
    {
        volatile char frame[4096];
        frame[0] = char(depth);
        if (depth >= recursionLimit) return frame[0];
        return recurse(depth + 1) + frame[0];
    }
    void overflowTheStack() { (void)recurse(0); }

    std::string crashLine(const char *hex, int frame, int hit)
    {
        return std::string("CRASH GUARD: SEH exception 0x") + hex + " at frame " + std::to_string(frame) + " (hit #" +
               std::to_string(hit) + ") - degrading to minimal mode";
    }

    struct Fault
    {
        const char *name;
        void (*raise)();
        const char *code;
    };
    const Fault faults[] = {
        {"C++ exception", &throwRuntimeError, "e06d7363"},
        {"non-standard exception", &throwInteger, "e06d7363"},
        {"memory fault", &writeToProtectedPage, "c0000005"},
        {"bus error", &readBeyondMappedFile, "c0000005"},
        {"integer division by zero", &divideByZero, "c0000094"},
        {"illegal instruction", &illegalInstruction, "c000001d"},
        {"stack overflow", &overflowTheStack, "c0000005"},
    };
}

TEST_F(ModuleTest, EveryFaultInsideAPassIsCaughtOnceAndTheModuleTurnsIdle)
{
    for (const Fault &fault : faults)
    {
        SCOPED_TRACE(fault.name);
        ShellTest::resetShellState();
        KestrimbardAIModule::stepObserver = &ShellTest::recordStep;
        std::filesystem::remove(dir.path() / "bwapi-data/write/kestrimbard_framestats.txt");

        module.onStart();
        game.frame = 7;
        game.duringPass = [&] { ++passCount; };
        frame();
        ASSERT_TRUE(lastPassWasFull());

        game.duringPass = fault.raise;
        frame();
        EXPECT_TRUE(CrashGuard::minimalMode);
        EXPECT_EQ(CrashGuard::hitCount, 1);
        EXPECT_EQ(FrameStats::frames, 2);  // the failed pass is still timed

        // Later frames are idle: no pass runs, nothing is timed, no second crash line.
        game.duringPass = [&] { ++passCount; };
        const int passesBefore = passCount;
        for (int i = 0; i < 3; ++i) frame();
        EXPECT_EQ(passCount, passesBefore);
        EXPECT_TRUE(steps.empty());
        EXPECT_EQ(FrameStats::frames, 2);

        steps.clear();
        module.onEnd(false);
        EXPECT_EQ(steps, std::vector<std::string>{"Opponent::onGameEnd"});

        const auto lines = ShellTest::frameStatsLines();
        ASSERT_EQ(lines.size(), 2u);
        EXPECT_EQ(lines[1], crashLine(fault.code, 8, 1));
    }
}

TEST_F(ModuleTest, AfterACrashTheNextGameStartsButIssuesNothing)
{
    module.onStart();
    game.duringPass = &throwRuntimeError;
    frame();
    ASSERT_TRUE(CrashGuard::minimalMode);

    steps.clear();
    module.onStart();
    EXPECT_FALSE(steps.empty());
    EXPECT_EQ(ShellTest::htpipeLines().size(), 2u);
    const auto lines = ShellTest::frameStatsLines();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[2], lines[0]);

    game.duringPass = [&] { ++passCount; };
    for (int i = 0; i < 10; ++i) frame();
    EXPECT_EQ(passCount, 0);
    EXPECT_TRUE(steps.empty());
}

TEST_F(ModuleTest, CrashInTheLastPassOfAWindowIsReportedAsDegraded)
{
    module.onStart();
    for (int i = 0; i < FrameStats::reportInterval - 1; ++i) frame();
    game.duringPass = &writeToProtectedPage;
    frame();

    const auto lines = ShellTest::frameStatsLines();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[1], crashLine("c0000005", 999, 1));
    EXPECT_EQ(lines[2].rfind("FrameStats @999: avg=", 0), 0u) << lines[2];
    EXPECT_NE(lines[2].find(" over35ms=0/1000 ladderSkips=0 [DEGRADED]"), std::string::npos) << lines[2];
}

TEST(CrashGuard, GuardedCallLeavesTheHostsHandlersInPlace)
{
    struct sigaction before{};
    sigaction(SIGSEGV, nullptr, &before);

    bool ran = false;
    EXPECT_TRUE(CrashGuard::runGuarded([&] { ran = true; }));
    EXPECT_TRUE(ran);

    struct sigaction after{};
    sigaction(SIGSEGV, nullptr, &after);
    EXPECT_EQ(before.sa_sigaction, after.sa_sigaction);
    EXPECT_EQ(before.sa_handler, after.sa_handler);
}
