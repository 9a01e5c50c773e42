// Assertions stay on in this file, whatever the build: one of the faults is a failed assertion.
#undef NDEBUG
#include <cassert>

#include "ModuleTestSupport.h"
#include "shell/CrashGuard.h"
#include "shell/FrameStats.h"

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <exception>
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

    // The page is mapped on the first call and kept for later ones, so any test may raise this
    // fault again. PROT_NONE refuses the write with SIGSEGV, and volatile keeps the store from
    // being optimised away.
    void writeToProtectedPage()
    {
        static void *page = mmap(nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        *static_cast<volatile int *>(page) = 1;
    }

    void readBeyondMappedFile()
    {
        // A page mapped from an empty file: touching it is a bus error.
        static void *page = [] {
            // The temporary file has length zero, so the mapping itself succeeds but the whole
            // page lies past the end of the file. The first read through it raises SIGBUS rather
            // than SIGSEGV.
            FILE *file = std::tmpfile();
            return mmap(nullptr, 4096, PROT_READ, MAP_SHARED, fileno(file), 0);
        }();
        (void)*static_cast<volatile const int *>(page);
    }

    void divideByZero()
    {
#if defined(__x86_64__) || defined(__i386__)
        int result;
        // cltd sign-extends eax into edx, which makes the dividend 1 and explains the edx clobber.
        // Dividing by ecx = 0 then traps, and the kernel delivers SIGFPE.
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

    // At 4096 bytes or more a level, 1 << 30 levels would need 4 TiB, so the stack runs out long
    // before the limit. Being volatile, the limit stops the compiler from reasoning about how deep
    // the recursion goes.
    volatile int recursionLimit = 1 << 30;
    int recurse(int depth)
    {
        volatile char frame[4096];
        frame[0] = char(depth);
        if (depth >= recursionLimit) return frame[0];
        // The addition after the call keeps this from being a tail call, which could reuse one
        // frame and never exhaust the stack.
        return recurse(depth + 1) + frame[0];
    }
    void overflowTheStack() { (void)recurse(0); }

    void callAbort() { std::abort(); }
    void callTerminate() { std::terminate(); }

    // Through a pointer, so that neither compiler sees the throw that must end in std::terminate.
    void (*volatile thrower)() = &throwRuntimeError;
    void throwThroughNoexcept() noexcept { thrower(); }

    // Volatile, so that the assertion is evaluated at run time and not folded to a known failure.
    volatile bool invariantHolds = false;
    void failAssertion() { assert(invariantHolds); }

    const std::string defaultStartLine = "=== game start === Config: FALLBACK defaults (params.json not found) strategies=0";

    // Builds the exact line expected in the frame stats file: crashLine("c0000005", 999, 1) gives
    // "CRASH GUARD: SEH exception 0xc0000005 at frame 999 (hit #1) - degrading to minimal mode".
    std::string crashLine(const char *hex, int frame, int hit)
    {
        return std::string("CRASH GUARD: SEH exception 0x") + hex + " at frame " + std::to_string(frame) + " (hit #" +
               std::to_string(hit) + ") - degrading to minimal mode";
    }

    struct Fault
    {
        const char *name;
        void (*raise)();
        // Lower-case hex digits without the 0x, because the log line is compared as text.
        const char *code;
    };
    // Different faults may share a code: the bus error and the stack overflow are expected under
    // the memory fault's code, and every route into abort or std::terminate under 40000015.
    const Fault faults[] = {
        {"C++ exception", &throwRuntimeError, "e06d7363"},
        {"non-standard exception", &throwInteger, "e06d7363"},
        {"memory fault", &writeToProtectedPage, "c0000005"},
        {"bus error", &readBeyondMappedFile, "c0000005"},
        {"integer division by zero", &divideByZero, "c0000094"},
        {"illegal instruction", &illegalInstruction, "c000001d"},
        {"stack overflow", &overflowTheStack, "c0000005"},
        {"abort", &callAbort, "40000015"},
        {"failed assertion", &failAssertion, "40000015"},
        {"std::terminate", &callTerminate, "40000015"},
        {"exception leaving a noexcept function", &throwThroughNoexcept, "40000015"},
    };
}

TEST_F(ModuleTest, EveryFaultInsideAPassIsCaughtOnceAndTheModuleTurnsIdle)
{
    for (const Fault &fault : faults)
    {
        SCOPED_TRACE(fault.name);
        // The guard's flag and hit count outlive a game, so without a reset the second fault would
        // start in minimal mode and its pass would never run.
        ShellTest::resetShellState();
        KestrimbardAIModule::stepObserver = &ShellTest::recordStep;
        // Lines are appended to this file, so it is removed to make the count of two below cover
        // this fault alone.
        std::filesystem::remove(dir.path() / "bwapi-data/write/kestrimbard_framestats.txt");

        module.onStart();
        // The healthy pass plays frame 7 and the failing one frame 8, which is the number the
        // crash line must carry.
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
        // The fault has been replaced by a counter, so a pass that wrongly ran would show up as a
        // changed count instead of a second crash.
        const int passesBefore = passCount;
        for (int i = 0; i < 3; ++i) frame();
        EXPECT_EQ(passCount, passesBefore);
        EXPECT_TRUE(steps.empty());
        EXPECT_EQ(FrameStats::frames, 2);

        steps.clear();
        module.onEnd(false);
        EXPECT_EQ(steps, std::vector<std::string>{"Opponent::onGameEnd"});

        const auto lines = ShellTest::frameStatsLines();
        // One start line and one crash line; the idle frames and the end of the game add nothing.
        ASSERT_EQ(lines.size(), 2u);
        EXPECT_EQ(lines[1], crashLine(fault.code, 8, 1));
    }
}

// Minimal mode must survive onStart: the second game goes through its start-up and logs it, yet
// none of its frames runs a pass.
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
    // Start, crash, start: the second start line must equal the first, with no trace of the crash
    // in it.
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
    // Frames 0 to 998 pass normally, so the fault falls on frame 999, the thousandth and last of
    // the reporting window. The report must still be written in that same frame, after the crash
    // line.
    for (int i = 0; i < FrameStats::reportInterval - 1; ++i) frame();
    game.duringPass = &writeToProtectedPage;
    frame();

    const auto lines = ShellTest::frameStatsLines();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[1], crashLine("c0000005", 999, 1));
    // The average varies from run to run, so only the text before it and the tail of the line are
    // compared.
    EXPECT_EQ(lines[2].rfind("FrameStats @999: avg=", 0), 0u) << lines[2];
    EXPECT_NE(lines[2].find(" over35ms=0/1000 ladderSkips=0 [DEGRADED]"), std::string::npos) << lines[2];
}

namespace
{
    // What the host had installed, as the guard must leave it.
    struct HostHandlers
    {
        std::vector<void *> signals;
        std::terminate_handler terminate;

        static HostHandlers now()
        {
            HostHandlers h;
            for (int signalNumber : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT})
            {
                struct sigaction action{};
                // A null new action makes this a pure query that changes no handler. Only the
                // handler's address is kept; flags and mask are not compared.
                sigaction(signalNumber, nullptr, &action);
                h.signals.push_back(reinterpret_cast<void *>(action.sa_sigaction));
            }
            h.terminate = std::get_terminate();
            return h;
        }
        bool operator==(const HostHandlers &) const = default;
    };

    // Differs from the default handler, so a guard that put back the default instead of the host's
    // own would be noticed.
    [[noreturn]] void hostTerminate() { std::abort(); }

    // Faults while an exception is still being handled. If control left without ending the catch
    // block, that exception would stay current, which the std::current_exception check after each
    // call would reveal.
    void faultInsideACatchBlock()
    {
        try
        {
            throw std::runtime_error("handled inside the pass");
        }
        catch (const std::exception &)
        {
            writeToProtectedPage();
        }
    }
}

TEST(CrashGuard, GuardedCallLeavesTheHostsHandlersAndExceptionStateAsItFoundThem)
{
    const std::terminate_handler before = std::set_terminate(&hostTerminate);
    // Taken after set_terminate, so that the snapshot holds hostTerminate as the handler to be
    // restored.
    const HostHandlers host = HostHandlers::now();
    struct Case
    {
        const char *name;
        std::function<void()> call;
        // Also the expected result of runGuarded: true when the call returned, false when a fault
        // cut it short.
        bool completes;
    };
    const Case cases[] = {
        {"a call that completes", [] {}, true},
        {"memory fault", &writeToProtectedPage, false},
        {"abort", &callAbort, false},
        {"exception leaving a noexcept function", &throwThroughNoexcept, false},
        {"memory fault inside a catch block", &faultInsideACatchBlock, false},
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CrashGuard::runGuarded(c.call), c.completes);
        EXPECT_TRUE(HostHandlers::now() == host);
        EXPECT_FALSE(std::current_exception());
    }

    // Called from inside the host's own catch block, the guard leaves the host's exception alone.
    try
    {
        throw 7;
    }
    catch (int)
    {
        // Comparing the pointers shows that the very same exception object is still current, not
        // merely that some exception is.
        const std::exception_ptr hosts = std::current_exception();
        EXPECT_FALSE(CrashGuard::runGuarded(&throwThroughNoexcept));
        EXPECT_EQ(std::current_exception(), hosts);
    }
    EXPECT_FALSE(std::current_exception());
    // The terminate handler is process-wide, so the earlier one goes back for the tests that
    // follow.
    std::set_terminate(before);
}

namespace
{
    // A step observer that records the steps and fails at the named one.
    const char *failingStep = nullptr;
    void (*stepFailure)() = nullptr;
    void recordStepAndFail(const char *name)
    {
        // Recorded before the failure is raised, so the failing step is the last entry in the
        // list.
        ShellTest::recordStep(name);
        if (failingStep && std::string(name) == failingStep) stepFailure();
    }

    long crashLineCount(const std::vector<std::string> &lines)
    {
        return std::count_if(lines.begin(), lines.end(), [](const std::string &l) { return l.rfind("CRASH GUARD: ", 0) == 0; });
    }
}

TEST_F(ModuleTest, AFailureAtTheStartOfAGameLeavesTheModuleIdleAndTheNextGameStartsInFull)
{
    struct Case
    {
        const char *step;
        void (*raise)();
        const char *code;
        // False only where Opponent::initialize itself fails; the other rows expect the record to
        // have been started by then, and so to be saved at the end.
        bool recordStarted;
    };
    const Case cases[] = {
        {"Map::initialize", &writeToProtectedPage, "c0000005", true},
        {"Strategist::initialize", &callAbort, "40000015", true},
        {"Units::initialize", &throwThroughNoexcept, "40000015", true},
        {"Opponent::initialize", &throwRuntimeError, "e06d7363", false},
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.step);
        ShellTest::resetShellState();
        std::filesystem::remove(dir.path() / "bwapi-data/write/kestrimbard_framestats.txt");
        KestrimbardAIModule::stepObserver = &recordStepAndFail;
        failingStep = c.step;
        stepFailure = c.raise;
        game.frame = 0;

        steps.clear();
        module.onStart();
        EXPECT_TRUE(CrashGuard::minimalMode);
        EXPECT_EQ(CrashGuard::hitCount, 1);
        ASSERT_FALSE(steps.empty());
        EXPECT_EQ(steps.back(), c.step);  // nothing after the failed step ran

        // No pass touches the half-built models.
        const int passesBefore = passCount;
        for (int i = 0; i < 3; ++i) frame();
        EXPECT_EQ(passCount, passesBefore);
        EXPECT_TRUE(steps.empty());
        EXPECT_EQ(FrameStats::frames, 0);

        // The record is saved only when its start-up had run.
        steps.clear();
        module.onEnd(false);
        EXPECT_EQ(steps, c.recordStarted ? std::vector<std::string>{"Opponent::onGameEnd"} : std::vector<std::string>{});

        auto lines = ShellTest::frameStatsLines();
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.back(), crashLine(c.code, 0, 1));
        EXPECT_EQ(crashLineCount(lines), 1);

        // The next game of the process runs its whole start-up and its end, and no pass.
        failingStep = nullptr;
        steps.clear();
        module.onStart();
        EXPECT_EQ(steps.back(), "Strategist::initialize");
        for (int i = 0; i < 3; ++i) frame();
        EXPECT_EQ(passCount, passesBefore);
        module.onEnd(true);
        EXPECT_EQ(steps, std::vector<std::string>{"Opponent::onGameEnd"});
        lines = ShellTest::frameStatsLines();
        // The new start line is last, so neither the idle frames nor this end of the game wrote
        // anything after it.
        EXPECT_EQ(lines.back(), defaultStartLine);
        EXPECT_EQ(crashLineCount(lines), 1);
    }
}

TEST_F(ModuleTest, AFailureAtTheEndOfAGameIsCaughtInEveryGame)
{
    KestrimbardAIModule::stepObserver = &recordStepAndFail;
    failingStep = "Opponent::onGameEnd";
    stepFailure = &callTerminate;

    module.onStart();
    // Frames 0 to 4 are played, so the failing end of the game is logged at frame 5.
    for (int i = 0; i < 5; ++i) frame();
    EXPECT_EQ(passCount, 5);
    module.onEnd(true);
    EXPECT_TRUE(CrashGuard::minimalMode);

    // A later game starts but plays no pass; its end fails again and is caught again.
    game.frame = 0;
    module.onStart();
    for (int i = 0; i < 5; ++i) frame();
    EXPECT_EQ(passCount, 5);
    module.onEnd(false);

    const auto lines = ShellTest::frameStatsLines();
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], defaultStartLine);
    EXPECT_EQ(lines[1], crashLine("40000015", 5, 1));
    EXPECT_EQ(lines[2], defaultStartLine);
    EXPECT_EQ(lines[3], crashLine("40000015", 5, 2));
    EXPECT_EQ(CrashGuard::hitCount, 2);
}
