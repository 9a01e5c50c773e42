/*
 * Loads shared libraries through ModuleLibrary, plays short games with them and checks what the
 * module was told, in which order, and which commands it gave. The test module reports its
 * callbacks as text through a sink, a plain function pointer that is looked up by symbol and must
 * be set before play. The sinks write to static vectors, which outlive the library, so the line
 * sent at its destruction is still caught. Further tests cover refused libraries, frame time
 * arithmetic and two copies of one library in one game.
 */
#include "TestMaps.h"

#include "host/HostGame.h"
#include "host/Match.h"
#include "host/ModuleLibrary.h"

#include <BWAPI/Game.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>

using namespace host;

namespace
{
    // Static, because the sink is a bare function pointer and cannot carry a reference to a local
    // list. Lines stay from test to test until cleared.
    std::vector<std::string> &callbacks()
    {
        static std::vector<std::string> lines;
        return lines;
    }

    // Stores a std::string, so the module's text need not outlive the call.
    void collect(const char *line) { callbacks().push_back(line); }

    using SinkSetter = void (*)(void (*)(const char *));

    // Construction does the whole load. A library that loads is released again at once and gives
    // an empty string.
    std::string loadError(const std::filesystem::path &path)
    {
        try
        {
            ModuleLibrary library(path);
        }
        catch (const ModuleLoadError &e)
        {
            return e.what();
        }
        return "";
    }
}

TEST(ModuleLibrary, DrivesTheModuleThroughTwoGamesInOrder)
{
    callbacks().clear();
    BWAPI::Game *before = BWAPI::BroodwarPtr;
    // Declared outside the block, since the game that owns the records is gone by the time they
    // are checked.
    std::vector<CommandRecord> firstGameCommands;
    {
        // The block ends the library's life before the expected lines are compared, which is what
        // brings in the final "destroyed".
        ModuleLibrary library(HOST_TEST_MODULE);
        // The symbol comes back untyped, so the cast has to match the signature of the exported
        // function.
        auto setSink = reinterpret_cast<SinkSetter>(library.symbol("setTestModuleSink"));
        ASSERT_NE(setSink, nullptr);
        setSink(&collect);

        HostGame first(hosttest::twoBaseMap(), {PlayerSetup{"Kestrimbard", BWAPI::Races::Protoss, 0}, PlayerSetup{"Opponent", BWAPI::Races::Zerg, 1}});
        first.placeStartingUnits();
        // Three frames is the limit, not the end of the game: the module is told "onEnd loss" when
        // play stops with no winner.
        EXPECT_EQ(library.playGame(first, 0, 3), 3);
        EXPECT_EQ(library.frameTimes().frames, 3);
        EXPECT_GE(library.frameTimes().maxMicros, library.frameTimes().meanMicros());
        EXPECT_GT(library.frameTimes().startMicros, 0.0) << "onStart is timed";
        firstGameCommands = first.commands();
        EXPECT_EQ(BWAPI::BroodwarPtr, before) << "restored after the game";

        HostGame second(hosttest::twoBaseMap(), {PlayerSetup{"Kestrimbard", BWAPI::Races::Protoss, 1}});
        second.placeStartingUnits();
        // Player 0 has won before play begins, so the module still gets its start and a win but no
        // frame between them.
        second.endGame(0);
        EXPECT_EQ(library.playGame(second, 0, 100), 0) << "a game that is over plays no frame";
    }
    // One gameInit and one newAIModule for two games: the same module object serves both. The
    // training line follows frame 1, which matches the frame in the command record below.
    const std::vector<std::string> expected = {
        "gameInit",
        "newAIModule",
        "onStart frame=0 map=TwoBases self=Kestrimbard enemy=Opponent sameHandle=1",
        "onFrame 0",
        "onFrame 1",
        "train accepted",
        "onFrame 2",
        "onEnd loss",
        "onStart frame=0 map=TwoBases self=Kestrimbard enemy=none sameHandle=1",
        "onEnd win",
        "destroyed",
    };
    EXPECT_EQ(callbacks(), expected);

    ASSERT_EQ(firstGameCommands.size(), 1u);
    EXPECT_EQ(firstGameCommands[0].frame, 1);
    EXPECT_TRUE(firstGameCommands[0].accepted);
    EXPECT_EQ(firstGameCommands[0].command.type, BWAPI::UnitCommandTypes::Train);
}

TEST(ModuleLibrary, RefusesLibrariesThatAreNotModules)
{
    // Three stages of loading fail in turn: a real library without the two functions, a path with
    // no file, and a file that is no library.
    EXPECT_NE(loadError(HOST_TEST_NOEXPORTS).find("does not export gameInit and newAIModule"), std::string::npos);
    EXPECT_NE(loadError("/nonexistent/Kestrimbard.so").find("module library not found"), std::string::npos);
    hosttest::TempDir dir;
    const auto bogus = dir.path() / "bogus.so";
    // The temporary stream closes at the end of the statement, so the text is on disk before the
    // load.
    std::ofstream(bogus) << "not a library";
    EXPECT_NE(loadError(bogus).find("cannot load the module library"), std::string::npos);
}

TEST(FrameTimes, PercentileByNearestRankAndSlowFrames)
{
    host::FrameTimes t;
    // With no samples the percentile is 0.
    EXPECT_EQ(t.percentileMicros(99.0), 0.0);
    for (int i = 1; i <= 200; ++i)
    {
        t.samples.push_back(float(i * 1000));
        ++t.frames;
    }
    EXPECT_EQ(t.percentileMicros(99.0), 198000.0); // rank ceil(0.99 x 200) = 198
    EXPECT_EQ(t.percentileMicros(100.0), 200000.0);
    // Zero percent would give rank 0; the answer is the smallest sample.
    EXPECT_EQ(t.percentileMicros(0.0), 1000.0);
    // Samples of 56000 up to 200000 count, 200 - 55 = 145 of them. The one equal to the limit does
    // not.
    EXPECT_EQ(t.framesOver(55000.0), 145);
}

// Both sides of a game played by one library: each side its own copy with its own globals, the
// second in its own working directory, and no copy left on disk.
TEST(ModuleLibrary, ALibraryPlaysBothSidesOfAGameFromTwoCopies)
{
    hosttest::TempDir dir;
    // rfind with start position 0 can match only at the front of the name, which makes it a prefix
    // test.
    const auto copiesOnDisk = [] {
        int n = 0;
        for (const auto &entry : std::filesystem::directory_iterator(std::filesystem::temp_directory_path()))
            n += entry.path().filename().string().rfind("kestrimbard-module-", 0) == 0 ? 1 : 0;
        return n;
    };
    const int copiesBefore = copiesOnDisk();
    // A lambda without captures converts to a function pointer, and such a lambda can reach these
    // lists only because they are static.
    static std::vector<std::string> first, second;
    first.clear();
    second.clear();
    {
        ModuleLibrary a(HOST_TEST_MODULE);
        ModuleLibrary b(HOST_TEST_MODULE, ModuleSetup{true, dir.path()});
        EXPECT_EQ(copiesOnDisk(), copiesBefore);
        // Loading the same file twice would normally give the same addresses. Different ones show
        // two images in memory, each with its own globals.
        ASSERT_NE(a.symbol("gameInit"), b.symbol("gameInit")) << "two loaded copies";
        reinterpret_cast<SinkSetter>(a.symbol("setTestModuleSink"))([](const char *line) { first.push_back(line); });
        reinterpret_cast<SinkSetter>(b.symbol("setTestModuleSink"))([](const char *line) { second.push_back(line); });

        HostGame game(hosttest::twoBaseMap(), {PlayerSetup{"Us", BWAPI::Races::Protoss, 0}, PlayerSetup{"Them", BWAPI::Races::Protoss, 1}});
        game.placeStartingUnits();
        std::vector<std::unique_ptr<BWAPI::AIModule>> none;
        // Side b runs in another directory, so the match has to put the process back where it was.
        const auto cwd = std::filesystem::current_path();
        const MatchResult r = playMatch(game, &a, none, 3, &b);
        EXPECT_EQ(r.frames, 3);
        EXPECT_EQ(std::filesystem::current_path(), cwd);
        EXPECT_EQ(a.frameTimes().frames, 3);
        EXPECT_EQ(b.frameTimes().frames, 3);
        using StartDir = const char *(*)();
        EXPECT_EQ(std::string(reinterpret_cast<StartDir>(a.symbol("testModuleStartDir"))()), cwd.string());
        EXPECT_EQ(std::filesystem::path(reinterpret_cast<StartDir>(b.symbol("testModuleStartDir"))()), std::filesystem::absolute(dir.path()));
        int trained = 0;
        // Each accepted command adds 1 for player 0 or 2 for player 1, so one from each side gives
        // 3.
        for (const CommandRecord &c : game.commands()) trained += c.accepted ? 1 << c.player : 0;
        EXPECT_EQ(trained, 3) << "each side trained its worker";
    }
    const auto has = [](const std::vector<std::string> &lines, const std::string &line) {
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    };
    EXPECT_TRUE(has(first, "onStart frame=0 map=TwoBases self=Us enemy=Them sameHandle=1"));
    EXPECT_TRUE(has(second, "onStart frame=0 map=TwoBases self=Them enemy=Us sameHandle=1"));
    // With shared globals the second sink would replace the first and both sides' lines would end
    // up in one list.
    EXPECT_FALSE(has(first, "onStart frame=0 map=TwoBases self=Them enemy=Us sameHandle=1"));
    EXPECT_EQ(std::count(second.begin(), second.end(), "onFrame 2"), 1);
    EXPECT_EQ(first.back(), "destroyed");
    EXPECT_EQ(second.back(), "destroyed");
}

// Each of the module's calls is a player's call of its own: what the game kept for one call is gone
// by the next, even within a frame, so the frame step's writes to the units count in the next call.
TEST(ModuleLibrary, EachCallOfTheModuleStartsFromTheGameAsItIs)
{
    callbacks().clear();
    ModuleLibrary library(HOST_TEST_MODULE);
    reinterpret_cast<SinkSetter>(library.symbol("setTestModuleSink"))(&collect);
    HostGame game(hosttest::twoBaseMap(), {PlayerSetup{"Kestrimbard", BWAPI::Races::Protoss, 0}, PlayerSetup{"Opponent", BWAPI::Races::Zerg, 1}});
    game.placeStartingUnits();
    library.startGame(game, 0);
    // Moves to frame 1 without calling the module, so its first onFrame is already the one that
    // trains.
    game.advanceFrame(); // the test module trains a worker on frame 1
    library.runFrame();
    EXPECT_FALSE(game.inPlayerCall()) << "the call ends with the module's onFrame";
    for (const HostUnit &u : game.units())
    {
        // The type is written straight into the unit, as a frame step would. Four Probes use 8 of
        // the 18 supply; as Archons they use 32. No unit is added or removed, so the loop's
        // iteration stays valid.
        if (u.owner == 0 && u.type == BWAPI::UnitTypes::Protoss_Probe) game.unit(u.id).type = BWAPI::UnitTypes::Protoss_Archon;
    }
    // The frame has not advanced, so the module asks for the same worker again. Supply kept from
    // the first call would let it be accepted a second time.
    library.runFrame(); // frame 1 again, with the supply now taken
    library.endGame(false);
    std::vector<std::string> trains;
    std::copy_if(callbacks().begin(), callbacks().end(), std::back_inserter(trains), [](const std::string &line) { return line.rfind("train", 0) == 0; });
    EXPECT_EQ(trains, (std::vector<std::string>{"train accepted", "train refused"}));
}
