// Games in the headless host with the real module library: the start lines, the frame statistics,
// several games in one process, a game without enemy and failures raised inside a frame, at the
// start or at the end of a game.
#include "ShellTestSupport.h"

#include "host/CommandLine.h"
#include "host/HostGame.h"
#include "host/MapLoader.h"
#include "host/ModuleLibrary.h"
#include "host/ShippedMaps.h"

#include <BWAPI/AIModule.h>
#include <BWAPI/Game.h>

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <filesystem>
#include <cstdio>
#include <functional>
#include <sstream>
#include <stdexcept>
#include <sys/mman.h>

using ShellTest::TempWorkDir;

namespace
{
    const std::string defaultDescription = "=== game start === Config: FALLBACK defaults (params.json not found) strategies=0";
    // The host's enemy is called "Idle Bot"; the line carries the name in lower case and without
    // the space.
    const std::string defaultConfigLine =
        "HTPIPE CONFIG enemy=idlebot enemyRace=Terran lateEnabled=1 tf=15000 htTarget=4 reaverTarget=2 amulet=0 "
        "archon=0 stormCast=0 armyComp=0 stormTimingKey=0";
    // The name has to be one of the shipped maps, because the result of the lookup is dereferenced
    // directly.
    host::MapData ridgeway() { return *host::shippedMap("Ridgeway"); }

    // Builds a game that is ready to play, with the module's side as player 0. Without an enemy
    // the player list has one entry, which is how the tests get a game whose enemy is missing.
    std::unique_ptr<host::HostGame> newGame(host::MapData map, bool withEnemy = true)
    {
        std::vector<host::PlayerSetup> players = {{"Kestrimbard", BWAPI::Races::Protoss, 0}};
        if (withEnemy) players.push_back({"Idle Bot", BWAPI::Races::Terran, 1});
        auto game = std::make_unique<host::HostGame>(std::move(map), players, 7);
        game->placeStartingUnits();
        return game;
    }

    // The game frame of a well-formed report line over a full window; -1 for any other line.
    int reportFrame(const std::string &line)
    {
        // The starting values fail the final check, so a field that was not read cannot pass for a
        // valid one.
        int frame = -1, over35 = 0, frames = 0;
        long long ladderSkips = -1;
        double avg = 0, max = 0;
        char rest[32] = "";
        // The result counts the fields read: 6 when the line ends after the skip count, 7 when
        // text follows. The last conversion keeps leading blanks and stops at 31 characters,
        // leaving room in the buffer for the terminator.
        const int read = std::sscanf(line.c_str(), "FrameStats @%d: avg=%lfms max=%lfms over35ms=%d/%d ladderSkips=%lld%31[^\n]",
                                     &frame, &avg, &max, &over35, &frames, &ladderSkips, rest);
        // The only tail accepted is the degraded mark, with its leading space.
        const bool tailOk = read == 6 || (read == 7 && std::string(rest) == " [DEGRADED]");
        // Durations in the host are real and vary, so the average and maximum are only compared
        // with each other, while the window size and the skip count must match exactly.
        return read >= 6 && tailOk && frames == 1000 && ladderSkips == 0 && avg <= max ? frame : -1;
    }

    // A copy of the module library in its own folder, so the test controls what lies beside it.
    std::filesystem::path copyModule(const TempWorkDir &dir, const std::filesystem::path &library = KESTRIMBARD_MODULE_PATH)
    {
        const auto folder = dir.path() / "module";
        std::filesystem::create_directories(folder);
        const auto copy = folder / "Kestrimbard.so";
        // copy_file throws when the target exists, so a work directory can take one module copy
        // only.
        std::filesystem::copy_file(library, copy);
        return copy;
    }
}

namespace
{
    // The module's only commands in a default game: the rally point of the main's depot, set when
    // the map model records our base, and the workers' mining.
    // The opening of a game against the passive opponent: workers mine, the depot trains Probes,
    // buildings are placed and the scout walks; nothing attacks.
    bool onlyOpeningCommands(const std::vector<host::CommandRecord> &commands)
    {
        using namespace BWAPI::UnitCommandTypes;
        // Requires at least one gather command, so a module that issued nothing at all does not
        // pass.
        bool gathered = false;
        for (const auto &c : commands)
        {
            const BWAPI::UnitCommandType t = c.command.type;
            gathered |= t == Gather;
            // One command of any other type, an attack for instance, fails the whole list.
            if (t != Set_Rally_Position && t != Gather && t != Return_Cargo && t != Train && t != Build && t != Move)
                return false;
        }
        return gathered;
    }
}

// Frames count from 0, so the 1000th pass is the one at frame 999 and closes the statistics
// window; the 1001st already belongs to the next window and adds no line.
TEST(InHost, DefaultGameWritesTheStartLinesAndAReportAfterAThousandPasses)
{
    TempWorkDir dir;
    auto game = newGame(ridgeway());
    host::ModuleLibrary library(copyModule(dir));
    EXPECT_EQ(library.playGame(*game, 0, 1001), 1001);

    const auto lines = ShellTest::frameStatsLines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], defaultDescription);
    EXPECT_EQ(reportFrame(lines[1]), 999) << lines[1];
    // reportFrame accepts a degraded report as well, so a healthy game needs this check of its
    // own.
    EXPECT_EQ(lines[1].find("[DEGRADED]"), std::string::npos);
    EXPECT_EQ(ShellTest::htpipeLines(), std::vector<std::string>{defaultConfigLine});
    EXPECT_TRUE(onlyOpeningCommands(game->commands()));
}

// Each setting in the file has to reach both start lines in its own form: ht_target 6 as
// htTarget=6, min_enemies 5 as stormCast=on/5, limit_ms 45 as gov=ladder/45ms. Settings left out
// keep their defaults, such as skip3 and archon=0.
TEST(InHost, CustomisedParamsBesideTheLibrary)
{
    TempWorkDir dir;
    const auto module = copyModule(dir);
    dir.write("module/params.json", R"({"version":5,"pvp_lategame":{"ht_target":6},"storm_amulet":{"enabled":true},
        "storm_cast":{"enabled":true,"min_enemies":5},"army_composition":{"enabled":true},"storm_timing":{"enabled":true},
        "frame_governor":{"mode":"ladder","limit_ms":45}})");
    // A different version number makes the source visible: had this file been read, the
    // description would show v1 and its own path.
    dir.write("bwapi-data/params.json", R"({"version":1})");  // the library's own folder comes first

    auto game = newGame(ridgeway());
    host::ModuleLibrary library(module);
    library.playGame(*game, 0, 10);

    const std::string path = (dir.path() / "module" / "params.json").string();
    EXPECT_EQ(ShellTest::frameStatsLines(),
              std::vector<std::string>{"=== game start === Config: ok " + path +
                                       " v5 engine=legacy late=on allinExit=on stormTiming=on stormAmulet=on "
                                       "stormCast=on/5 armyComp=on/0.28 gov=ladder/45ms/skip3 strategies=0"});
    EXPECT_EQ(ShellTest::htpipeLines(),
              std::vector<std::string>{"HTPIPE CONFIG enemy=idlebot enemyRace=Terran lateEnabled=1 tf=15000 htTarget=6 "
                                       "reaverTarget=2 amulet=1 archon=0 stormCast=1 armyComp=1 stormTimingKey=1"});
}

// The configuration and the statistics window live as long as the process, not the game. Passes
// after the enemy has left still count as timed passes, otherwise the first game would give the
// window fewer than 600.
TEST(InHost, SecondGameInOneProcessRepeatsTheDescriptionAndKeepsTheStatisticsWindow)
{
    TempWorkDir dir;
    dir.write("bwapi-data/AI/Kestrimbard/params.json", R"({"version":2,"archon_merge":{"enabled":true}})");
    // One library object plays both games, so the module's global state carries over from the
    // first to the second.
    host::ModuleLibrary library(copyModule(dir));

    auto first = newGame(ridgeway());
    // The enemy leaves at frame 300, well past the first 100 module frames during which that would
    // be ignored.
    first->setFrameStep([](host::HostGame &g) {
        if (g.frame() == 300) g.addPlayerLeft(1);
    });
    library.playGame(*first, 0, 600);

    // The configuration is read once per process: a changed file leaves the description as it was.
    dir.write("bwapi-data/AI/Kestrimbard/params.json", R"({"version":3})");
    auto second = newGame(ridgeway());
    library.playGame(*second, 0, 500);

    const auto lines = ShellTest::frameStatsLines();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0],
              "=== game start === Config: ok bwapi-data/AI/Kestrimbard/params.json v2 engine=legacy archonMerge=on "
              "strategies=0");
    EXPECT_EQ(lines[1], lines[0]);
    // 600 passes of the first game and 400 of the second fill the window.
    EXPECT_EQ(reportFrame(lines[2]), 399) << lines[2];

    const auto htpipe = ShellTest::htpipeLines();
    ASSERT_EQ(htpipe.size(), 2u);
    EXPECT_EQ(htpipe[1], htpipe[0]);
    EXPECT_NE(htpipe[0].find(" archon=1 "), std::string::npos);
}

// Without an enemy the name is left empty and the race is a question mark. The 300 passes do not
// fill a statistics window, so the description stays the only statistics line.
TEST(InHost, GameWithoutEnemy)
{
    TempWorkDir dir;
    auto game = newGame(ridgeway(), false);
    host::ModuleLibrary library(copyModule(dir));
    EXPECT_EQ(library.playGame(*game, 0, 300), 300);
    EXPECT_EQ(ShellTest::htpipeLines(),
              std::vector<std::string>{"HTPIPE CONFIG enemy= enemyRace=? lateEnabled=1 tf=15000 htTarget=4 "
                                       "reaverTarget=2 amulet=0 archon=0 stormCast=0 armyComp=0 stormTimingKey=0"});
    EXPECT_EQ(ShellTest::frameStatsLines(), std::vector<std::string>{defaultDescription});
}

// Repeats the start lines and the first report on a map loaded from a folder; 1000 passes are just
// enough for one report. The test is skipped where the shared maps are absent.
TEST(InHost, RealMapGame)
{
    const std::filesystem::path folder = std::filesystem::path(KESTRIMBARD_SHARED_MAPS) / "FightingSpirit";
    if (!std::filesystem::exists(folder)) GTEST_SKIP() << "real maps not available";

    TempWorkDir dir;
    auto game = newGame(host::loadMapFolder(folder));
    host::ModuleLibrary library(copyModule(dir));
    library.playGame(*game, 0, 1000);
    const auto lines = ShellTest::frameStatsLines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], defaultDescription);
    EXPECT_EQ(reportFrame(lines[1]), 999) << lines[1];
}

namespace
{
    // The host's view of the game with a failure raised inside the module's pass at one frame: the
    // module's first query of every pass is isPaused.
    class FaultingGame final : public BWAPI::Game
    {
    public:
        // Keeps a reference to the wrapped game, which must outlive this view.
        FaultingGame(BWAPI::Game &target, int faultFrame, std::function<void()> fault)
            : target(target), faultFrame(faultFrame), fault(std::move(fault))
        {
        }

        bool isPaused() const override
        {
            // Counted before the fault is raised, so the failing pass is included: a fault at
            // frame 999 leaves a count of 1000.
            ++passes;
            // A fault that throws or crashes does not return here. Frames start at 0, so a
            // faultFrame of -1 matches none and makes a plain counting view.
            if (target.getFrameCount() == faultFrame) fault();
            return target.isPaused();
        }

        // Passes the module began (each asks isPaused first).
        mutable int passes = 0;

        // From here on the queries go straight to the wrapped game, so apart from the fault the
        // module sees the same state as in a normal host game.
        int getFrameCount() const override { return target.getFrameCount(); }
        bool isReplay() const override { return target.isReplay(); }
        const std::list<BWAPI::Event> &getEvents() const override { return target.getEvents(); }
        int getLatencyFrames() const override { return target.getLatencyFrames(); }
        int getRemainingLatencyFrames() const override { return target.getRemainingLatencyFrames(); }
        BWAPI::Error getLastError() const override { return target.getLastError(); }
        bool setLastError(BWAPI::Error e) const override { return target.setLastError(e); }
        BWAPI::Player self() const override { return target.self(); }
        BWAPI::Player enemy() const override { return target.enemy(); }
        BWAPI::Player neutral() const override { return target.neutral(); }
        BWAPI::Playerset enemies() const override { return target.enemies(); }
        BWAPI::Playerset allies() const override { return target.allies(); }
        BWAPI::Playerset getPlayers() const override { return target.getPlayers(); }
        int mapWidth() const override { return target.mapWidth(); }
        int mapHeight() const override { return target.mapHeight(); }
        std::string mapHash() const override { return target.mapHash(); }
        std::string mapFileName() const override { return target.mapFileName(); }
        std::string mapName() const override { return target.mapName(); }
        std::vector<BWAPI::TilePosition> getStartLocations() const override { return target.getStartLocations(); }
        bool isWalkable(int x, int y) const override { return target.isWalkable(x, y); }
        bool isBuildable(int x, int y, bool b) const override { return target.isBuildable(x, y, b); }
        int getGroundHeight(int x, int y) const override { return target.getGroundHeight(x, y); }
        bool isVisible(int x, int y) const override { return target.isVisible(x, y); }
        bool isExplored(int x, int y) const override { return target.isExplored(x, y); }
        bool hasCreep(int x, int y) const override { return target.hasCreep(x, y); }
        bool hasPowerPrecise(int x, int y, BWAPI::UnitType t) const override { return target.hasPowerPrecise(x, y, t); }
        bool hasPower(int x, int y, BWAPI::UnitType t) const override { return target.hasPower(x, y, t); }
        BWAPI::Unitset getAllUnits() const override { return target.getAllUnits(); }
        BWAPI::Unitset getMinerals() const override { return target.getMinerals(); }
        BWAPI::Unitset getGeysers() const override { return target.getGeysers(); }
        BWAPI::Unitset getNeutralUnits() const override { return target.getNeutralUnits(); }
        BWAPI::Unitset getStaticMinerals() const override { return target.getStaticMinerals(); }
        BWAPI::Unitset getStaticGeysers() const override { return target.getStaticGeysers(); }
        BWAPI::Unitset getStaticNeutralUnits() const override { return target.getStaticNeutralUnits(); }
        BWAPI::Unit getUnit(int id) const override { return target.getUnit(id); }
        BWAPI::Bulletset getBullets() const override { return target.getBullets(); }
        std::vector<BWAPI::Position> getNukeDots() const override { return target.getNukeDots(); }

    private:
        BWAPI::Game &target;
        int faultFrame;
        std::function<void()> fault;
    };

    // The module library loaded directly, its game handle pointing at a FaultingGame.
    class DirectlyLoadedModule
    {
    public:
        // RTLD_NOW resolves the library's functions at once, so a missing one fails here and not
        // in the middle of a game; RTLD_LOCAL keeps its symbols from being used by libraries
        // loaded later.
        explicit DirectlyLoadedModule(const std::filesystem::path &path)
            : handle(dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL))
        {
            if (!handle) throw std::runtime_error(dlerror());
            // dlsym returns an untyped pointer, so the signatures written here must match the
            // library's exports; the compiler cannot check them.
            gameInit = reinterpret_cast<void (*)(BWAPI::Game *)>(dlsym(handle, "gameInit"));
            auto newAIModule = reinterpret_cast<BWAPI::AIModule *(*)()>(dlsym(handle, "newAIModule"));
            if (!gameInit || !newAIModule) throw std::runtime_error("module exports missing");
            // Owned by this object and deleted in the destructor.
            module = newAIModule();
        }
        ~DirectlyLoadedModule()
        {
            // The module goes first: its destructor is code inside the library and would be gone
            // after dlclose.
            delete module;
            dlclose(handle);
        }

        // Plays frames 0 .. frameLimit - 1 of the game as player 0, the module seeing it through view.
        void play(host::HostGame &game, FaultingGame &view, int frameLimit)
        {
            // The module's own game handle must be set before onStart, which already queries the
            // game.
            gameInit(&view);
            // The test process has its own handle, which gets the plain view; queries made through
            // it are neither counted nor made to fail.
            BWAPI::BroodwarPtr = game.view(0);
            game.refresh();
            module->onStart();
            // The game advances after each onFrame whatever the module did in it, so a module that
            // has stopped running passes still reaches the frame limit and onEnd.
            while (game.frame() < frameLimit)
            {
                module->onFrame();
                game.advanceFrame();
            }
            module->onEnd(false);
            // The view belongs to the caller's game and may not outlive it, so no pointer to it is
            // left behind.
            BWAPI::BroodwarPtr = nullptr;
        }

    private:
        void *handle;
        void (*gameInit)(BWAPI::Game *) = nullptr;
        BWAPI::AIModule *module = nullptr;
    };

    // Raises a real memory fault. The page is mapped once without any access rights and reused in
    // later calls; the volatile write keeps the compiler from dropping the store.
    void writeToProtectedPage()
    {
        static void *page = mmap(nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        *static_cast<volatile int *>(page) = 1;
    }
}

// The first game fails in its 1000th pass, the second has no fault of its own. Once degraded, the
// module still writes its start lines but begins no further pass, in the rest of that game or in
// the next.
TEST(InHost, FailuresInsideAFrameDegradeTheModuleForTheRestOfTheProcess)
{
    struct Case
    {
        const char *name;
        std::function<void()> fault;
        const char *code;
    };
    // The expected codes are the ones Windows uses for the same kinds of failure: e06d7363 for a
    // C++ exception, c0000005 for an access violation.
    const Case cases[] = {
        {"C++ exception from the host", [] { throw std::runtime_error("host failure"); }, "e06d7363"},
        {"memory fault", &writeToProtectedPage, "c0000005"},
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.name);
        TempWorkDir dir;
        // Each case loads a fresh copy from its own folder, so the degraded state of one case is
        // not there when the next one starts.
        DirectlyLoadedModule library(copyModule(dir));

        // The failure in the 1000th pass: the crash line, then the report marked degraded.
        auto first = newGame(ridgeway());
        FaultingGame firstView(*first->view(0), 999, c.fault);
        // The game runs 200 frames past the failure, which gives further passes the chance to show
        // up in the count if the guard let them through.
        library.play(*first, firstView, 1200);

        // A later game of the process starts and writes its lines, but no pass runs again.
        auto second = newGame(ridgeway());
        FaultingGame secondView(*second->view(0), -1, [] {});
        // 1500 frames would fill another statistics window if the passes were still timed, so the
        // absence of a fifth line shows that they are not.
        library.play(*second, secondView, 1500);

        const auto lines = ShellTest::frameStatsLines();
        // In order: the first game's description, the crash line, the report of the window that
        // the failing pass completed, and the second game's description.
        ASSERT_EQ(lines.size(), 4u);
        EXPECT_EQ(lines[0], defaultDescription);
        EXPECT_EQ(lines[1], std::string("CRASH GUARD: SEH exception 0x") + c.code +
                                " at frame 999 (hit #1) - degrading to minimal mode");
        EXPECT_EQ(reportFrame(lines[2]), 999) << lines[2];
        EXPECT_NE(lines[2].find(" [DEGRADED]"), std::string::npos) << lines[2];
        EXPECT_EQ(lines[3], defaultDescription);
        EXPECT_EQ(ShellTest::htpipeLines().size(), 2u);
        // Passes 1 to 1000 at frames 0 to 999, and none in the 200 frames after them.
        EXPECT_EQ(firstView.passes, 1000);
        EXPECT_EQ(secondView.passes, 0);
        // Commands given before the failure remain and are of the usual kinds; the second game
        // gets none.
        EXPECT_TRUE(onlyOpeningCommands(first->commands()));
        EXPECT_TRUE(second->commands().empty());
    }
}

namespace
{
    // What a command-line run leaves behind: its exit status and all it wrote to the two streams.
    struct HostRun
    {
        int status;
        std::string out;
        std::string err;
    };

    // The host's command line in this process, the faulting copy of the module failing as asked.
    HostRun runHostWithFault(const TempWorkDir &dir, const std::string &fault, std::vector<std::string> args)
    {
        const auto module = copyModule(dir, KESTRIMBARD_FAULTING_MODULE_PATH);
        // The arguments are taken by value, so adding the module and the work directory does not
        // touch the caller's list.
        args.insert(args.end(), {"--module", module.string(), "--workdir", dir.path().string()});
        // Set before the host loads the module and kept for the whole run, because the injected
        // observer reads it at each step. It is removed afterwards so that later tests in this
        // process do not inherit the fault.
        setenv("KESTRIMBARD_TEST_FAULT", fault.c_str(), 1);
        std::ostringstream out, err;
        const int status = host::runCommandLine(args, out, err, "");
        unsetenv("KESTRIMBARD_TEST_FAULT");
        return {status, out.str(), err.str()};
    }

    // The text the guard writes to the log: code c0000005, frame 50 and hit 1 give "CRASH GUARD:
    // SEH exception 0xc0000005 at frame 50 (hit #1) - degrading to minimal mode".
    std::string guardLine(const char *code, int frame, int hit)
    {
        return std::string("CRASH GUARD: SEH exception 0x") + code + " at frame " + std::to_string(frame) + " (hit #" +
               std::to_string(hit) + ") - degrading to minimal mode";
    }

    std::vector<std::string> guardLines()
    {
        std::vector<std::string> found;
        // Matching at position 0 alone makes this a prefix test, so a line that mentions the guard
        // further on is left out.
        for (const std::string &line : ShellTest::frameStatsLines())
            if (line.rfind("CRASH GUARD: ", 0) == 0) found.push_back(line);
        return found;
    }
}

// The named step fails in both games, as the request stays set for the whole run. Start-up
// failures are reported at frame 0, those while the game ends at the frame limit of 120, and
// neither keeps a game from being played out.
TEST(InHost, FailuresAtTheStartOrTheEndOfAGameAreCaughtAndEveryGameGoesToItsEnd)
{
    struct Case
    {
        const char *name;
        const char *fault;
        const char *code;
        int frame; // of the failure in each game
    };
    // Abort and terminate share one code, while an exception thrown at the end of a game gets the
    // same code as one thrown inside a frame.
    const Case cases[] = {
        {"memory fault in the map's start-up", "Map::initialize=memory", "c0000005", 0},
        {"std::terminate in the director's start-up", "Strategist::initialize=terminate", "40000015", 0},
        {"abort while saving the opponent record", "Opponent::onGameEnd=abort", "40000015", 120},
        {"exception while saving the opponent record", "Opponent::onGameEnd=exception", "e06d7363", 120},
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.name);
        TempWorkDir dir;
        // Both games run in one process, which is what lets the hit number go from 1 to 2.
        const HostRun run = runHostWithFault(dir, c.fault, {"--map", "Ridgeway", "--frames", "120", "--games", "2"});
        // A caught module failure is not a failure of the host, so the exit status stays 0.
        ASSERT_EQ(run.status, 0) << run.err;

        // Both games are played to their frame limit; each game's line names the failures of that game.
        for (int game = 1; game <= 2; ++game)
        {
            // Games are numbered from 1 and seeds from 0, so game 2 is played with seed 1.
            const std::string line = "game " + std::to_string(game) + ": Ridgeway, seed " + std::to_string(game - 1) + ", passive: ";
            const std::size_t at = run.out.find(line);
            ASSERT_NE(at, std::string::npos) << run.out;
            // Cuts out this game's line alone, or the other game's text could satisfy the checks
            // below.
            const std::string text = run.out.substr(at, run.out.find('\n', at) - at);
            EXPECT_NE(text.find("winner none (draw) after 120 frames; "), std::string::npos) << text;
            // The fault strikes once in each game and the hit count runs on between them, so hit
            // and game number agree.
            EXPECT_NE(text.find(std::string("; module crash guard: SEH exception 0x") + c.code + " at frame " +
                                std::to_string(c.frame) + " (hit #" + std::to_string(game) + ")"),
                      std::string::npos)
                << text;
        }
        // The log holds one line for each failure and no others, in the order of the games.
        EXPECT_EQ(guardLines(), (std::vector<std::string>{guardLine(c.code, c.frame, 1), guardLine(c.code, c.frame, 2)}));
    }
}

// A single game is reported on separate lines, not on one line per game, so the guard's text is
// looked for as a line of its own.
TEST(InHost, TheReportOfASingleGameNamesTheGuardOnlyWhenItFired)
{
    {
        TempWorkDir dir;
        const HostRun run = runHostWithFault(dir, "", {"--map", "Ridgeway", "--frames", "50"});
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_NE(run.out.find("frames played: 50\n"), std::string::npos) << run.out;
        // Without a failure the report does not mention the guard at all, not even with a count of
        // zero.
        EXPECT_EQ(run.out.find("crash guard"), std::string::npos) << run.out;
        EXPECT_TRUE(guardLines().empty());
    }
    TempWorkDir dir;
    const HostRun run = runHostWithFault(dir, "Opponent::onGameEnd=memory", {"--map", "Ridgeway", "--frames", "50"});
    ASSERT_EQ(run.status, 0) << run.err;
    // Searching for both lines as one string also checks that the frame time directly follows the
    // number of frames.
    ASSERT_NE(run.out.find("frames played: 50\nmodule frame time: "), std::string::npos) << run.out;
    // One guard line in the report, and only this one.
    EXPECT_NE(run.out.find("\nmodule crash guard: SEH exception 0xc0000005 at frame 50 (hit #1)\n"), std::string::npos) << run.out;
    // The first and the last occurrence coincide only if the text appears exactly once.
    EXPECT_EQ(run.out.find("crash guard"), run.out.rfind("crash guard")) << run.out;
    EXPECT_EQ(guardLines(), std::vector<std::string>{guardLine("c0000005", 50, 1)});
}
