/*
 * Runs the host's command line inside the test process and checks its exit status, its output and
 * its error text. A helper passes an argument list and two string streams to runCommandLine, then
 * puts the working directory back, so tests can use --workdir freely. Most games run in a
 * temporary folder with a test module that does nothing, and the tests look for fragments of the
 * summary, the batch lines and the JSON results. Status 0 is success, 1 a map, file or library
 * that cannot be used, and 2 arguments that are wrong in themselves. Timings vary between runs, so
 * the tests match the text around them.
 */
#include "TestMaps.h"

#include "host/CommandLine.h"
#include "host/ModuleLog.h"
#include "host/Opponents.h"
#include "host/ShippedMaps.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <sstream>

using namespace host;

namespace
{
    // What one run left behind. The tests stream err into a failed status check and out into a
    // failed text check, so a failure shows what the host itself said.
    struct HostRun
    {
        int status;
        std::string out;
        std::string err;
    };

    // Runs the command line in this process, keeping the working directory it may change.
    HostRun run(const std::vector<std::string> &args)
    {
        // Taken before the run, because --workdir may move the process elsewhere. Without the
        // restore below, relative paths in later tests would resolve against the last work folder.
        const auto cwd = std::filesystem::current_path();
        std::ostringstream out, err;
        // The arguments begin with the first option, with no program name in front.
        // HOST_TEST_MODULE goes in beside them, so a test passes --module only when it wants
        // another library.
        const int status = runCommandLine(args, out, err, HOST_TEST_MODULE);
        std::filesystem::current_path(cwd);
        return {status, out.str(), err.str()};
    }
}

// Plays two short games, one with an opponent and one without, and checks the lines that describe
// the map, the players and the timing.
TEST(CommandLine, PlaysAGameAndPrintsTheSummary)
{
    hosttest::TempDir work;
    const HostRun r = run({"--map", "Ridgeway", "--frames", "5", "--seed", "3", "--enemy-race", "zerg", "--workdir", work.path().string()});
    ASSERT_EQ(r.status, 0) << r.err;
    // The hash comes from shippedMap instead of being written out, so an edited map does not break
    // this line. The name, file name and size are fixed text.
    EXPECT_NE(r.out.find("map: Ridgeway ((2)Ridgeway.scx, 128x128, hash " + shippedMap("Ridgeway")->hash + ")"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("players: Kestrimbard (Protoss) vs Opponent (Zerg)"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("frames played: 5\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("module frame time: mean "), std::string::npos) << r.out;
    EXPECT_NE(r.out.find(" ms, max "), std::string::npos) << r.out;
    // The leading newline checks that the start-up time begins a line of its own.
    EXPECT_NE(r.out.find("\nmodule start-up: "), std::string::npos) << r.out;
    // The work folder starts without this directory, so finding it afterwards shows that the run
    // created it.
    EXPECT_TRUE(std::filesystem::is_directory(work.path() / "bwapi-data" / "write"));

    // Uses the same work folder again, so a bwapi-data/write that already exists must not stop a
    // run. The map name is in lower case on purpose.
    const HostRun alone = run({"--map", "crossroads", "--frames", "2", "--enemy-race", "none", "--workdir", work.path().string()});
    ASSERT_EQ(alone.status, 0) << alone.err;
    EXPECT_NE(alone.out.find("players: Kestrimbard (Protoss), no opponent"), std::string::npos) << alone.out;
}

// --map also takes the path of a map folder. The printed name and the .scx file name both match
// the folder's name, TwoBases.
TEST(CommandLine, PlaysAMapFolder)
{
    hosttest::TempDir dir;
    hosttest::writeMapFolder(hosttest::twoBaseMap(), dir.path() / "TwoBases");
    const HostRun r = run({"--map", (dir.path() / "TwoBases").string(), "--frames", "1", "--workdir", dir.path().string()});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("map: TwoBases (TwoBases.scx, 64x64"), std::string::npos) << r.out;
}

// Each bad call must end with its own status, name its cause on the error stream and leave
// standard output empty.
TEST(CommandLine, ClearErrorsAndNonZeroExit)
{
    hosttest::TempDir dir;
    const auto damaged = dir.path() / "Damaged";
    hosttest::writeMapFolder(hosttest::twoBaseMap(), damaged);
    {
        std::ofstream(damaged / "buildable.txt", std::ios::app) << "1 1 1\n";
    }
    // A mineral field hanging over the right edge once corrupted the heap when the game started.
    const auto pastEdge = dir.path() / "PastEdge";
    hosttest::writeMapFolder(hosttest::twoBaseMap(), pastEdge);
    {
        // The last four numbers return in the expected message: 2 x 1 tiles at (63, 20). That
        // footprint needs columns 63 and 64, but a 64-wide map ends at column 63.
        std::ofstream(pastEdge / "neutrals.txt", std::ios::app) << "176 1500 63 20 2 1\n";
    }

    // The message is a fragment looked for anywhere in the error text, so a case need not spell
    // out temporary paths.
    struct Case
    {
        const char *name;
        std::vector<std::string> args;
        int status;
        std::string message;
    };
    // The status separates two stages. Unreadable or contradictory arguments give 2: --frames many
    // is no number, while -5 is a number out of range, and the two have different messages. Maps,
    // libraries, folders and result files that fail in use give 1. Long input is cut in the
    // message: of 5000 letters the first 80 are printed, followed by the full length. An opponent
    // typed as Zerg-Rush is reported in its listed spelling, zerg-rush.
    const Case cases[] = {
        // Only the message's end: a long temporary path is shortened in it.
        {"missing map folder", {"--map", (dir.path() / "absent").string()}, 1, ": map folder not found"},
        {"unknown map name", {"--map", "Atlantis"}, 1, "'Atlantis': map folder not found, and no shipped or real map has that name"},
        {"malformed map", {"--map", damaged.string()}, 1, "buildable.txt:65: unexpected line"},
        {"resource past the map edge", {"--map", pastEdge.string(), "--frames", "1", "--workdir", dir.path().string()}, 1,
         "footprint runs past the map edge: 2 x 1 tiles at (63, 20) on a 64 x 64 map"},
        {"library without exports", {"--module", HOST_TEST_NOEXPORTS, "--frames", "1", "--workdir", dir.path().string()}, 1,
         "does not export gameInit and newAIModule"},
        {"missing library", {"--module", (dir.path() / "none.so").string(), "--workdir", dir.path().string()}, 1, "module library not found"},
        {"missing opponent library", {"--opponent-module", (dir.path() / "none.so").string(), "--workdir", dir.path().string()}, 1,
         "none.so: module library not found"},
        {"missing working directory", {"--workdir", (dir.path() / "nowhere").string()}, 1, "working directory not found"},
        {"non-numeric frames", {"--frames", "many"}, 2, "--frames needs a whole number"},
        {"unknown race", {"--enemy-race", "elf"}, 2, "--enemy-race must be"},
        {"missing value", {"--seed"}, 2, "--seed needs a value"},
        {"unknown option", {"--fast"}, 2, "unknown argument '--fast'"},
        {"unknown opponent", {"--opponent", "elf-rush"}, 2, "no opponent called 'elf-rush'"},
        {"no games", {"--games", "0"}, 2, "--games '0' is out of range: it needs a whole number from 1 to 100000"},
        {"number past every integer", {"--seed", "99999999999999999999999"}, 2, "--seed '99999999999999999999999' is out of range"},
        {"negative frames", {"--frames", "-5"}, 2, "--frames '-5' is out of range"},
        {"long argument", {std::string(5000, 'x')}, 2, "unknown argument '" + std::string(80, 'x') + "'... (5000 characters)\n"},
        {"no opponent yet a scripted one", {"--enemy-race", "none", "--opponent", "Zerg-Rush"}, 2,
         "--enemy-race none plays without an opponent, so --opponent zerg-rush cannot play"},
        {"opponent list with a game", {"--list-opponents", "--map", "Ridgeway"}, 2, "--list-opponents takes no other option"},
        {"result without a file name", {"--result", ""}, 2, "--result needs a file name"},
        {"result file that cannot be written", {"--frames", "1", "--result", (dir.path() / "absent" / "r.jsonl").string(), "--workdir", dir.path().string()}, 1,
         "r.jsonl: cannot write the game's result"},
    };
    // The checks in the loop are EXPECTs, so one failing case does not hide the others, and the
    // trace adds the case's name to the failure.
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.name);
        const HostRun r = run(c.args);
        EXPECT_EQ(r.status, c.status);
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        // This also holds for cases that reach a game, such as the result file in an absent
        // folder: no summary may be printed before the run is known to have failed.
        EXPECT_TRUE(r.out.empty()) << r.out;
    }
}

// Map and opponent names match in any case but are printed in their listed spelling. The second
// half looks up maps in the shared folder of real maps.
TEST(CommandLine, NamesInAnyCaseAndRealMapsByName)
{
    hosttest::TempDir work;
    const HostRun r = run({"--map", "RIDGEWAY", "--opponent", "Terran-Rush", "--frames", "2", "--workdir", work.path().string()});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("map: Ridgeway ("), std::string::npos) << r.out;
    EXPECT_NE(r.out.find(", opponent terran-rush\n"), std::string::npos) << r.out;

    // Passive with no opponent is the plain game alone.
    const HostRun alone = run({"--opponent", "PASSIVE", "--enemy-race", "none", "--frames", "2", "--workdir", work.path().string()});
    ASSERT_EQ(alone.status, 0) << alone.err;
    EXPECT_NE(alone.out.find(", no opponent\n"), std::string::npos) << alone.out;

    // The skip comes after the checks on shipped maps, so those still run on a machine without the
    // real ones.
    if (hosttest::sharedMapsFolder().empty()) GTEST_SKIP() << "no real maps";
    const HostRun real = run({"--map", "fightingspirit", "--frames", "2", "--enemy-race", "none", "--workdir", work.path().string()});
    ASSERT_EQ(real.status, 0) << real.err;
    EXPECT_NE(real.out.find("map: FightingSpirit ((4)Fighting Spirit.scx, 128x128"), std::string::npos) << real.out;
    // Only the folder's own entries are names: a path through it is not looked up there.
    const HostRun outside = run({"--map", "FightingSpirit/..", "--frames", "2", "--workdir", work.path().string()});
    EXPECT_EQ(outside.status, 1) << outside.out;
    EXPECT_NE(outside.err.find("real maps in "), std::string::npos) << outside.err;
    EXPECT_NE(outside.err.find("FightingSpirit, "), std::string::npos) << outside.err;
}

// Plays one full game through to a winner, with the default map and with the enemy race left to
// the opponent: zerg-rush alone makes the enemy Zerg.
TEST(CommandLine, PlaysAWholeGameAgainstAScriptedOpponent)
{
    hosttest::TempDir work;
    // The test module does nothing, so the rush wins well before the frame limit.
    const HostRun r = run({"--opponent", "zerg-rush", "--frames", "20000", "--workdir", work.path().string()});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("players: Kestrimbard (Protoss) vs Opponent (Zerg), opponent zerg-rush\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("winner: Opponent (Zerg)\n"), std::string::npos) << r.out;
    // The limit must not appear as the length of the game. Together with the winner line this
    // shows that the game ended by a result and not by running out of frames.
    EXPECT_EQ(r.out.find("frames played: 20000"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("module frame time: mean "), std::string::npos) << r.out;
    EXPECT_NE(r.out.find(" ms, 99th percentile "), std::string::npos) << r.out;
    EXPECT_NE(r.out.find(" ms, frames over 55 ms: 0\n"), std::string::npos) << r.out;
}

// Repeated --map and --opponent options multiply: 2 maps x 2 opponents x 2 games make 8 lines. The
// seed starts at --seed and rises by one for each further game of a pairing, here 5 and then 6.
TEST(CommandLine, BatchPrintsOneLinePerGameAndASummary)
{
    hosttest::TempDir work;
    const HostRun r = run({"--map", "Ridgeway", "--map", "Crossroads", "--opponent", "passive", "--opponent", "terran-rush", "--games", "2",
                           "--seed", "5", "--frames", "300", "--workdir", work.path().string()});
    ASSERT_EQ(r.status, 0) << r.err;
    std::istringstream lines(r.out);
    std::vector<std::string> games;
    std::string line, summary;
    while (std::getline(lines, line))
    {
        // rfind with position 0 can match only at the start of the line, which makes it a prefix
        // test. Other output lines are passed over.
        if (line.rfind("game ", 0) == 0) games.push_back(line);
        if (line.rfind("summary: ", 0) == 0) summary = line;
    }
    ASSERT_EQ(games.size(), 8u) << r.out;
    // Games 1, 4 and 8 fix the order of the maps: games 1 to 4 are on Ridgeway and the last is on
    // Crossroads. Whether seed or opponent changes first within a map is left open.
    EXPECT_EQ(games[0].rfind("game 1: Ridgeway, seed 5, passive: winner none (draw) after 300 frames; mean ", 0), 0u) << games[0];
    EXPECT_EQ(games[3].rfind("game 4: Ridgeway, seed 6, terran-rush: ", 0), 0u) << games[3];
    EXPECT_EQ(games[7].rfind("game 8: Crossroads, seed 6, terran-rush: ", 0), 0u) << games[7];
    for (const std::string &game : games)
    {
        // The start-up time, then the game's speed, end the line.
        EXPECT_NE(game.find("; start-up "), std::string::npos) << game;
        // The second search starts where the start-up text was found, so an earlier " ms; " in the
        // line cannot satisfy it.
        EXPECT_NE(game.find(" ms; ", game.find("; start-up ")), std::string::npos) << game;
        // The compared ending is 18 characters long, the space in front included, so nothing may
        // follow the speed. If the text changes, both numbers must change with it.
        EXPECT_EQ(game.compare(game.size() - 18, 18, " frames per second"), 0) << game;
    }
    // 300 frames are too few for the rush to win, so the games that reach the limit count as
    // draws, 8 in all.
    EXPECT_EQ(summary.rfind("summary: 8 games, module won 0, lost 0, drawn 8; module frame time mean ", 0), 0u) << summary;
}

// A module opponent plays the other side; the batch counts results by opponent, by map and by both,
// and gives every game's speed and the batch's.
TEST(CommandLine, BatchWithAModuleOpponentCountsResultsByOpponentAndMap)
{
    hosttest::TempDir work;
    // A module opponent is labelled with its library's file name only, so the folder it was built
    // in does not show in the results.
    const std::string opponent = "module " + std::filesystem::path(HOST_TEST_MODULE).filename().string();
    const HostRun r = run({"--map", "Ridgeway", "--map", "Crossroads", "--opponent", "passive", "--opponent-module", HOST_TEST_MODULE,
                           "--frames", "200", "--workdir", work.path().string()});
    ASSERT_EQ(r.status, 0) << r.err;
    // The opposing module gets a folder of its own below the work folder. Both sides load the same
    // library here, and one shared folder would mix their files.
    EXPECT_TRUE(std::filesystem::is_directory(work.path() / "opponent" / "bwapi-data" / "write"));
    std::istringstream lines(r.out);
    std::vector<std::string> games, summary;
    std::string line;
    while (std::getline(lines, line))
    {
        if (line.rfind("game ", 0) == 0) games.push_back(line);
        // The prefix has no colon here, unlike in the batch test above, because the lines that
        // break the total down begin with "summary against" or "summary on".
        if (line.rfind("summary", 0) == 0) summary.push_back(line);
    }
    ASSERT_EQ(games.size(), 4u) << r.out;
    // No --seed is given, so the line also shows that the default seed is 0.
    EXPECT_EQ(games[1].rfind("game 2: Ridgeway, seed 0, " + opponent + ": winner none (draw) after 200 frames; mean ", 0), 0u) << games[1];
    // Time spent in the opposing module is reported only where there is one: game 2 has it, game 1
    // against the passive opponent does not.
    EXPECT_NE(games[1].find("; opponent module mean "), std::string::npos) << games[1];
    EXPECT_EQ(games[0].find("opponent module"), std::string::npos) << games[0];
    for (const std::string &g : games) EXPECT_NE(g.find(" frames per second"), std::string::npos) << g;
    // The first summary line is the batch total with its timings and is checked separately; the
    // rest hold plain counts and can be compared exactly.
    const std::vector<std::string> counts(summary.begin() + 1, summary.end());
    // Two maps x two opponents give four drawn games. Counting by opponent or by map puts 2 in
    // each line, and counting by both puts 1 in each. The order is checked too: opponents, then
    // maps, then pairs, in the order of the arguments.
    EXPECT_EQ(counts, (std::vector<std::string>{
                          "summary against passive: won 0, lost 0, drawn 2",
                          "summary against " + opponent + ": won 0, lost 0, drawn 2",
                          "summary on Ridgeway: won 0, lost 0, drawn 2",
                          "summary on Crossroads: won 0, lost 0, drawn 2",
                          "summary on Ridgeway, passive: won 0, lost 0, drawn 1",
                          "summary on Ridgeway, " + opponent + ": won 0, lost 0, drawn 1",
                          "summary on Crossroads, passive: won 0, lost 0, drawn 1",
                          "summary on Crossroads, " + opponent + ": won 0, lost 0, drawn 1",
                      }));
    EXPECT_NE(summary[0].find(" frames per second, slowest game "), std::string::npos) << summary[0];
}

// The usage text names every opponent the host can play.
TEST(CommandLine, HelpNamesEveryOpponent)
{
    const HostRun r = run({"--help"});
    ASSERT_EQ(r.status, 0) << r.err;
    // Both streams are joined because the test is about the names, not about where the help text
    // goes.
    const std::string text = r.out + r.err;
    for (const std::string &name : opponentNames()) EXPECT_NE(text.find(name), std::string::npos) << name;
}

// The opponent list is the registry's, one name a line, for scripts that play every opponent.
TEST(CommandLine, ListsEveryOpponent)
{
    const HostRun r = run({"--list-opponents"});
    ASSERT_EQ(r.status, 0) << r.err;
    std::string expected;
    for (const std::string &name : opponentNames()) expected += name + "\n";
    // An exact comparison: a heading, a different order or a missing last newline would fail, and
    // any of these could upset a script that reads the list.
    EXPECT_EQ(r.out, expected);
}

// --result appends one JSON line per game, so that the games of a series played one process at a
// time collect in one file.
TEST(CommandLine, ResultFileGetsOneLinePerGame)
{
    hosttest::TempDir work;
    const auto file = work.path() / "results.jsonl";
    // Writes the first line of the file, from a game that is won. The batch below adds one line
    // for each of its two opponents, making three.
    const HostRun first = run({"--opponent", "zerg-rush", "--frames", "20000", "--seed", "4", "--result", file.string(), "--workdir",
                               work.path().string()});
    ASSERT_EQ(first.status, 0) << first.err;
    const HostRun batch = run({"--map", "Crossroads", "--opponent", "passive", "--enemy-race", "terran", "--opponent-module", HOST_TEST_MODULE,
                               "--frames", "50", "--result", file.string(), "--workdir", work.path().string()});
    ASSERT_EQ(batch.status, 0) << batch.err;

    std::ifstream in(file);
    std::vector<nlohmann::json> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(nlohmann::json::parse(line));
    // Must stop the test on a wrong count, because the lines are read by index from here on.
    ASSERT_EQ(lines.size(), 3u);
    const nlohmann::json &rush = lines[0];
    EXPECT_EQ(rush["map"], "Ridgeway");
    EXPECT_EQ(rush["opponent"], "zerg-rush");
    EXPECT_EQ(rush["race"], "Zerg");
    EXPECT_EQ(rush["seed"], 4);
    // The test module does nothing, so the rush wins before the limit.
    EXPECT_EQ(rush["winner"], "opponent");
    EXPECT_LT(rush["frames"].get<int>(), 20000);
    EXPECT_EQ(rush["module_frames"], rush["frames"]);
    // The slowest frame can equal the 99th percentile but cannot lie below it.
    EXPECT_GE(rush["frame_max_ms"].get<double>(), rush["frame_p99_ms"].get<double>());
    EXPECT_GE(rush["frame_p99_ms"].get<double>(), 0.0);
    long long binnedFrames = 0;
    // A bin is an array whose element 1 is the number of frames in it. The counts must add up to
    // module_frames, so a frame that was timed but not binned would show here.
    for (const auto &bin : rush["frame_10us_bins"]) binnedFrames += bin[1].get<long long>();
    EXPECT_EQ(binnedFrames, rush["module_frames"].get<long long>()) << "every timed frame is in the histogram";
    EXPECT_EQ(rush["frames_over_55ms"], 0);
    EXPECT_GE(rush["startup_ms"].get<double>(), 0.0);
    EXPECT_EQ(rush["crash_guard_hits"], 0);
    EXPECT_GT(rush["peak_memory_mb"].get<double>(), 1.0);

    EXPECT_EQ(lines[1]["map"], "Crossroads");
    EXPECT_EQ(lines[1]["race"], "Terran");
    EXPECT_EQ(lines[1]["winner"], "draw");
    EXPECT_EQ(lines[1]["frames"], 50);
    EXPECT_EQ(lines[2]["opponent"], "module " + std::filesystem::path(HOST_TEST_MODULE).filename().string());
    // The batch asked for --enemy-race terran, which holds for the passive opponent, but the
    // module opponent is still recorded as Protoss.
    EXPECT_EQ(lines[2]["race"], "Protoss");

    // A random race is written as the game settled it.
    const HostRun random = run({"--frames", "5", "--result", file.string(), "--workdir", work.path().string()});
    ASSERT_EQ(random.status, 0) << random.err;
    std::ifstream again(file);
    std::string line;
    for (int i = 0; i < 4; ++i) ASSERT_TRUE(std::getline(again, line));
    // The result must be one of the three playable races and not the word for a random choice. The
    // loop above leaves the fourth line in the variable.
    const std::string race = nlohmann::json::parse(line)["race"];
    EXPECT_TRUE(race == "Protoss" || race == "Terran" || race == "Zerg") << race;
}

// The crash-guard count comes from the guard's lines the module logged during the game.
TEST(CommandLine, ResultCountsTheGamesCrashGuardLines)
{
    hosttest::TempDir work;
    // The log is planted before the run, and an output stream does not create missing folders, so
    // the test makes them itself.
    std::filesystem::create_directories(work.path() / "bwapi-data/write");
    // Lines of an earlier game stay out of the count.
    std::ofstream(work.path() / moduleFrameStatsLog) << "CRASH GUARD: onFrame threw - degrading to minimal mode\n";
    const auto file = work.path() / "results.jsonl";
    const HostRun r = run({"--frames", "5", "--result", file.string(), "--workdir", work.path().string()});
    ASSERT_EQ(r.status, 0) << r.err;
    std::ifstream in(file);
    std::string line;
    ASSERT_TRUE(std::getline(in, line));
    // The planted line has the guard's wording, so a count over the whole log would give 1. Zero
    // shows that only lines from this game are counted.
    EXPECT_EQ(nlohmann::json::parse(line)["crash_guard_hits"], 0);
}
