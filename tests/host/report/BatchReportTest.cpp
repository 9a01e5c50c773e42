/*
 * Feeds made-up game records to the batch report and checks what it derives from them: totals for
 * a row, the result table, parsed result lines, checks of the history files and pass or fail
 * goals. The records are built in memory by the helpers or written as files into a temporary
 * directory. Crashed games count against the win rate but bring no timings. Mirror games, where
 * the module plays itself, are kept apart wherever winning is judged.
 */
#include "../TestMaps.h"

#include "host/BatchReport.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

using namespace host::batch;

namespace
{
    // A finished game on a fixed map. The frame histogram stays empty, so a test that needs a
    // percentile over pooled frames has to fill frameTimeBins itself.
    Game played(const std::string &opponent, const std::string &race, const std::string &winner, long long frames, double meanMs,
                double p99Ms, double maxMs, double startupMs, double memoryMb)
    {
        Game g;
        g.map = "Ridgeway";
        g.opponent = opponent;
        g.race = race;
        g.winner = winner;
        g.frames = g.moduleFrames = frames;
        g.frameMeanMs = meanMs;
        g.frameP99Ms = p99Ms;
        g.frameMaxMs = maxMs;
        g.startupMs = startupMs;
        g.peakMemoryMb = memoryMb;
        return g;
    }

    // A crash has no race, winner or figures, so its matchup can only come from the opponent's
    // name.
    Game crashed(const std::string &opponent)
    {
        Game g;
        g.opponent = opponent;
        g.crashed = true;
        g.crash = "host killed by signal 11";
        return g;
    }

    void write(const std::filesystem::path &file, const std::string &text)
    {
        std::filesystem::create_directories(file.parent_path());
        // Binary mode keeps the newlines as given on every platform, and the temporary stream
        // closes the file at the end of this statement, before anything reads it.
        std::ofstream(file, std::ios::binary) << text;
    }

    std::vector<std::string> tableLines(const std::string &table)
    {
        std::vector<std::string> lines;
        std::istringstream in(table);
        std::string line;
        while (std::getline(in, line)) lines.push_back(line);
        return lines;
    }
}

// The mean weighs each game by its frames; the p99 shows the worst game and the median game; a crash
// counts as a game not won and adds no frame times.
TEST(BatchReport, TotalsWeighFramesAndCountCrashes)
{
    const std::vector<Game> games = {
        played("zerg-rush", "Zerg", "module", 1000, 0.1, 0.5, 2.0, 80.0, 150.0),
        played("zerg-rush", "Zerg", "opponent", 3000, 0.5, 1.5, 9.0, 120.0, 210.0),
        played("zerg-rush", "Zerg", "draw", 1000, 0.2, 1.0, 3.0, 90.0, 190.0),
        played("zerg-rush", "Zerg", "module", 1000, 0.2, 0.9, 1.0, 100.0, 180.0),
        crashed("zerg-rush"),
    };
    const Row r = totals("zerg-rush", games);
    EXPECT_EQ(r.games, 5);
    EXPECT_EQ(r.won, 2);
    EXPECT_EQ(r.lost, 1);
    EXPECT_EQ(r.drawn, 1);
    EXPECT_EQ(r.crashed, 1);
    // Two wins out of all five games, the crash included; over the four finished games it would be
    // 50.
    EXPECT_DOUBLE_EQ(r.winPercent(), 40.0);
    // That is 2000 / 6000, about 0.333 ms. A plain average of the four means would be 0.25, since
    // the slow game has half of all the frames.
    EXPECT_DOUBLE_EQ(r.meanMs, (0.1 * 1000 + 0.5 * 3000 + 0.2 * 1000 + 0.2 * 1000) / 6000);
    EXPECT_DOUBLE_EQ(r.worstP99Ms, 1.5);
    // The sorted values are 0.5, 0.9, 1.0 and 1.5. With an even count the median is the mean of
    // the middle two, 0.95; the start-up median of 95 comes from 90 and 100 in the same way.
    EXPECT_DOUBLE_EQ(r.medianP99Ms, (0.9 + 1.0) / 2);
    EXPECT_DOUBLE_EQ(r.maxMs, 9.0);
    EXPECT_DOUBLE_EQ(r.startupMaxMs, 120.0);
    EXPECT_DOUBLE_EQ(r.startupMedianMs, 95.0);
    EXPECT_DOUBLE_EQ(r.memoryMaxMb, 210.0);

    // The first argument is only the row's label and filters nothing: the game counts although its
    // opponent has another name. With no frames at all the mean is 0 and not a division by zero.
    const Row none = totals("nothing", {crashed("zerg-rush")});
    EXPECT_EQ(none.games, 1);
    EXPECT_DOUBLE_EQ(none.meanMs, 0.0);
}

// The percentile over all frames pools the games' histograms: a long slow stretch in one game weighs by
// its frames, whatever the other games' own percentiles are. Nearest rank, as the host takes a game's.
TEST(BatchReport, PercentileOverAllFramesPoolsTheGamesHistograms)
{
    struct Case
    {
        long long fastFrames, slowFrames;
        double expectedMs;
    };
    // The rank is 99% of the pooled frames, rounded up. 990 + 10 frames give rank 990, the last
    // fast one; one more slow frame gives 1001 and rank 991, the first slow one. With 150 + 50 the
    // rank is 198, and with 7 slow frames alone it is 7.
    for (const Case &c : {Case{990, 10, 0.11}, Case{990, 11, 3.01}, Case{150, 50, 3.01}, Case{0, 7, 3.01}})
    {
        Game fast = played("zerg-rush", "Zerg", "module", c.fastFrames, 0.1, 0.11, 0.11, 50, 100);
        Game slow = played("zerg-rush", "Zerg", "module", c.slowFrames, 3.0, 3.01, 3.01, 50, 100);
        // A bin is 10 microseconds wide and its upper edge is reported, so bin 10 reads as 0.11 ms
        // and bin 300 as 3.01 ms.
        fast.frameTimeBins = {{10, c.fastFrames}};
        slow.frameTimeBins = {{300, c.slowFrames}};
        // A game without frames has no bins at all, rather than a bin with a count of zero.
        if (c.fastFrames == 0) fast.frameTimeBins.clear();
        // If its 5000 frames at 9 ms were pooled, they would outweigh the other two games and push
        // the result to 9.
        const Game old = played("zerg-rush", "Zerg", "module", 5000, 9.0, 9.0, 9.0, 50, 100); // no histogram: not counted
        EXPECT_DOUBLE_EQ(totals("zerg-rush", {fast, old, slow}).allFramesP99Ms, c.expectedMs) << c.fastFrames << " fast, " << c.slowFrames << " slow";
    }
    // A negative value means unknown, which keeps it apart from a real percentile of zero.
    EXPECT_LT(totals("zerg-rush", {played("zerg-rush", "Zerg", "module", 100, 0.1, 0.2, 0.3, 50, 100)}).allFramesP99Ms, 0.0);
}

TEST(BatchReport, TableHasARowPerOpponentPerMatchupAndATotal)
{
    // Nothing but the opponent's label sets this game apart from the other Protoss game.
    Game mirror = played("module Kestrimbard.so", "Protoss", "opponent", 100, 0.1, 0.2, 0.3, 50, 100);
    Game crash = crashed("terran-rush"); // the script's crash line knows no race
    const std::vector<Game> games = {
        played("zerg-rush", "Zerg", "module", 100, 0.1, 0.2, 0.3, 50, 100), crash,
        played("protoss-rush", "Protoss", "module", 100, 0.1, 0.2, 0.3, 50, 100), mirror,
        played("zerg-waves", "Zerg", "module", 100, 0.1, 0.2, 0.3, 50, 100),
    };
    const std::vector<std::string> lines = tableLines(resultTable(games));
    ASSERT_GT(lines.size(), 2u);
    std::vector<std::string> labels;
    // The first two lines are the header and its rule. The label starts after "| " and ends before
    // the next " |": in the terran-rush row that is at position 13, which leaves 13 - 2 = 11
    // characters.
    for (std::size_t i = 2; i < lines.size(); ++i) labels.push_back(lines[i].substr(2, lines[i].find(" |", 2) - 2));
    // Opponents keep the order of their first game, except that the mirror follows the scripted
    // ones although its game comes before zerg-waves. The Terran matchup row exists only because
    // of the crash, whose race is read from the opponent's name.
    EXPECT_EQ(labels, (std::vector<std::string>{"zerg-rush", "terran-rush", "protoss-rush", "zerg-waves", "module Kestrimbard.so",
                                                "**vs Protoss**", "**vs Terran**", "**vs Zerg**", "**mirror**", "**total**"}));
    // With no finished game the timings and memory are dashes, since zeros would read as measured
    // values.
    EXPECT_EQ(lines[3], "| terran-rush | 1 | 0/0/0 | 1 | 0.0 | - | - | - | - | - | 0 | - | - | - | 0 |");
    // Records without the frame histogram leave the percentile over all frames unknown.
    EXPECT_EQ(lines.back(), "| **total** | 5 | 3/1/0 | 1 | 60.0 | 0.100 | - | 0.200 | 0.200 | 0.300 | 0 | 50.0 | 50.0 | 100.0 | 0 |");
}

// A line that is not a complete record is a crashed game rather than a game that never was.
TEST(BatchReport, UnreadableResultLinesAreCrashes)
{
    hosttest::TempDir dir;
    const std::string complete =
        R"({"map":"Ridgeway","opponent":"zerg-rush","race":"Zerg","seed":0,"winner":"module","frames":9000,"module_frames":9000,)"
        R"("frame_mean_ms":0.2,"frame_p99_ms":0.9,"frame_max_ms":4.5,"frames_over_55ms":0,"startup_ms":90.5,"crash_guard_hits":1,"peak_memory_mb":120.5})";
    std::string binned = complete;
    // Inserts before the closing brace, so the new field becomes the last one in the object.
    binned.insert(binned.size() - 1, R"(,"frame_10us_bins":[[3,8999],[450,1]])");
    std::string badBins = complete;
    badBins.insert(badBins.size() - 1, R"(,"frame_10us_bins":[[3,-1]])");
    write(dir.path() / "results.jsonl",
          complete + "\n" + R"({"map":"Ridgeway","opponent":"zerg-rush","seed":1,"crashed":true,"reason":"host exit status 1"})" + "\n" +
              R"({"map":"Ridgeway","opponent":"zerg-rush","seed":2,"winner":"module"})" + "\n\n" + R"({"map":"Ridge)" + "\n" + binned + "\n" +
              badBins + "\n");
    const std::vector<Game> games = readResults(dir.path() / "results.jsonl", "Ridgeway__zerg-rush");
    // Seven lines were written. The empty fourth one is skipped, and the other six each give a
    // game, readable or not.
    ASSERT_EQ(games.size(), 6u);
    EXPECT_TRUE(games[0].frameTimeBins.empty()) << "a record from before the histogram still reads";
    EXPECT_FALSE(games[4].crashed);
    EXPECT_EQ(games[4].frameTimeBins, (std::vector<std::pair<long long, long long>>{{3, 8999}, {450, 1}}));
    EXPECT_TRUE(games[5].crashed) << "a histogram with a negative count";
    EXPECT_FALSE(games[0].crashed);
    EXPECT_EQ(games[0].winner, "module");
    EXPECT_EQ(games[0].crashGuardHits, 1);
    EXPECT_DOUBLE_EQ(games[0].peakMemoryMb, 120.5);
    EXPECT_EQ(matchup(games[0]), "vs Zerg");
    EXPECT_TRUE(games[1].crashed);
    EXPECT_EQ(games[1].crash, "host exit status 1");
    // This line has no race field, so the matchup again comes from the opponent's name.
    EXPECT_EQ(matchup(games[1]), "vs Zerg");
    EXPECT_TRUE(games[2].crashed) << "a record without its figures";
    EXPECT_TRUE(games[3].crashed) << "a cut line";
    EXPECT_EQ(games[3].crash, "results.jsonl:5: not a game record");
}

// Each side's history holds one record per finished game, in order, with that game's result.
TEST(BatchReport, RecordsCheckFindsMissingDamagedAndMismatchedRecords)
{
    const std::vector<Game> games = {
        played("module Kestrimbard.so", "Protoss", "module", 100, 0.1, 0.2, 0.3, 50, 100),
        played("module Kestrimbard.so", "Protoss", "opponent", 100, 0.1, 0.2, 0.3, 50, 100),
    };
    // Each side records the result as it saw it, so the game the module won is a "won" line in its
    // own history and a "lost" line in the opponent's.
    const std::string won = R"({"won":true,"mapHash":"x"})", lost = R"({"won":false,"mapHash":"x"})";
    struct Case
    {
        const char *name;
        std::string own, opponent; // the two sides' history files; "-" for none
        // One entry for each side, the module's own history first.
        std::vector<bool> ok;
        std::string message;
    };
    // Apart from the intact case, each case spoils one side only and expects the other side's
    // check to pass, so a fault is reported where it lies. The damaged history still holds both
    // good records; its broken middle line alone fails it.
    const Case cases[] = {
        {"intact", won + "\n" + lost, lost + "\n" + won, {true, true}, "2 records, one per game, results matching"},
        {"a game's record missing", won, lost + "\n" + won, {false, true}, "1 record for 2 games"},
        {"results swapped", lost + "\n" + won, lost + "\n" + won, {false, true}, "record 1 does not match game 1's result"},
        {"a damaged line", won + "\n{\"won\":tr\n" + lost, lost + "\n" + won, {false, true}, "1 of 3 lines are not records"},
        {"the opponent's history missing", won + "\n" + lost, "-", {true, false}, "opponent/bwapi-data/write: no history file"},
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.name);
        hosttest::TempDir dir;
        const auto series = dir.path() / "Ridgeway__mirror";
        write(series / "bwapi-data/write/kestrimbard_opponent.json", c.own);
        // No file is written for "-", yet two checks are still expected: a mirror game must have a
        // history on both sides, and a missing one is reported rather than passed over.
        if (c.opponent != "-") write(series / "opponent/bwapi-data/write/kestrimbard_kestrimbard.json", c.opponent);
        const std::vector<RecordCheck> checks = checkSeriesRecords(series, games);
        ASSERT_EQ(checks.size(), c.ok.size());
        std::string all;
        for (std::size_t i = 0; i < checks.size(); ++i)
        {
            EXPECT_EQ(checks[i].ok, c.ok[i]) << checks[i].text;
            all += checks[i].text + "\n";
        }
        // The message may belong to either side's check, so the texts are joined and searched
        // together.
        EXPECT_NE(all.find(c.message), std::string::npos) << all;
    }
}

TEST(BatchReport, RecordsCheckReadsSummariesAndObservationFiles)
{
    hosttest::TempDir dir;
    const auto series = dir.path() / "Ridgeway__zerg-rush";
    write(series / "bwapi-data/write/kestrimbard_opponent.json", R"({"won":true})");
    // The summary is cut off inside its array, so it is not complete JSON.
    write(series / "bwapi-data/write/kestrimbard_opponent_agg.json", "{\"openings\": [\n");
    write(series / "bwapi-data/write/resources_abc_lf2_15_5.bin.zstd", "not compressed at all");
    const std::vector<RecordCheck> checks =
        checkSeriesRecords(series, {played("zerg-rush", "Zerg", "module", 100, 0.1, 0.2, 0.3, 50, 100)});
    // One check per file written. Unlike in the mirror, a scripted opponent is not expected to
    // have a history, so its absence adds no fourth check.
    ASSERT_EQ(checks.size(), 3u);
    EXPECT_TRUE(checks[0].ok) << checks[0].text;
    EXPECT_FALSE(checks[1].ok) << checks[1].text;
    EXPECT_NE(checks[1].text.find("summary does not parse"), std::string::npos) << checks[1].text;
    EXPECT_FALSE(checks[2].ok) << checks[2].text;
    EXPECT_NE(checks[2].text.find("observation file does not decode"), std::string::npos) << checks[2].text;
}

TEST(BatchReport, GoalsMeasureTheScriptedOpponentsApartFromTheMirror)
{
    std::vector<Game> games;
    // 19 wins and one loss make exactly 95%, and with the ten Terran wins the scripted total is 29
    // of 30. Both win goals are therefore met, the second also at its weakest opponent.
    for (int i = 0; i < 19; ++i) games.push_back(played("zerg-rush", "Zerg", "module", 100, 0.1, 0.5, 3.0, 80, 200));
    games.push_back(played("zerg-rush", "Zerg", "opponent", 100, 0.1, 0.5, 3.0, 80, 200));
    for (int i = 0; i < 10; ++i) games.push_back(played("terran-rush", "Terran", "module", 100, 0.1, 0.5, 3.0, 80, 200));
    // The mirror loses half its games and that is no fault.
    games.push_back(played("module Kestrimbard.so", "Protoss", "opponent", 100, 0.1, 0.5, 3.0, 80, 200));
    // Carries the figures that break the timing goals: 2.5 ms, 12 ms and a start-up of 160 ms. The
    // mirror is left out of the win and memory goals but not of these.
    games.push_back(played("module Kestrimbard.so", "Protoss", "module", 100, 0.1, 2.5, 12.0, 160, 320));
    games.back().crashGuardHits = 2;

    std::vector<std::string> failed;
    for (const Goal &g : goals(games, true))
        if (!g.pass) failed.push_back(g.name);
    // There are 32 games, short of 200. No game has a histogram, so the percentile goal falls back
    // on the worst game's 2.5 ms. The memory goal is absent from the list although the mirror used
    // 320 MB.
    EXPECT_EQ(failed, (std::vector<std::string>{"at least 200 games", "no crash-guard hit", "worst frame under 10 ms",
                                                "99th percentile under 2 ms over all frames", "start-up under 150 ms"}));
    // The mirror's host holds two modules: its memory is shown beside the goal, not measured against it.
    for (const Goal &g : goals(games, true))
    {
        if (g.name == "memory under 300 MB")
        {
            EXPECT_EQ(g.measured, "max 200.0 MB, the host process's peak against scripted opponents (mirror games, two modules: 320.0 MB)");
        }
    }

    // The loss and the crash bring the scripted games to 29 wins of 32, or 90.6%, and terran-rush
    // to 10 of 12, or 83.3%. The crash counts as a game not won here too.
    games.push_back(played("terran-rush", "Terran", "opponent", 100, 0.1, 0.5, 3.0, 80, 200));
    games.push_back(crashed("terran-rush"));
    failed.clear();
    for (const Goal &g : goals(games, false))
        if (!g.pass && g.name.find("wins") != std::string::npos) failed.push_back(g.name + ": " + g.measured);
    EXPECT_EQ(failed, (std::vector<std::string>{"wins at least 95% against the scripted opponents: 90.6% of 32",
                                                "wins at least 90% against each scripted opponent: lowest 83.3% against terran-rush"}));

    // Without a finished game no figure is met.
    std::vector<std::string> passed;
    for (const Goal &g : goals({crashed("zerg-rush")}, true))
        if (g.pass) passed.push_back(g.name);
    // Counting no hits is met by a batch with no finished game. The other goals need a figure or a
    // number of games, and missing data counts as a failure.
    EXPECT_EQ(passed, (std::vector<std::string>{"no crash-guard hit"}));
}

// The percentile goal is over all the batch's frames, as the mean is: one long slow game does not fail
// it alone, yet it is named beside the goal; without histograms the worst game's percentile stands in.
TEST(BatchReport, PercentileGoalPoolsTheFramesAndNamesTheGamesOverIt)
{
    struct Case
    {
        const char *name;
        bool histograms;
        long long slowFrames;
        bool pass;
        std::string measured;
    };
    // Three games of 1000 frames put the percentile at rank 2970. Five slow frames leave 2995 fast
    // ones, so the rank falls on 0.11 ms; 40 leave only 2960, so it falls on 3.01 ms. The figures
    // per game come from each record's own percentile, which is why they are the same in all three
    // cases.
    const Case cases[] = {
        {"one slow game among fast ones", true, 5, true,
         "0.11 ms; per game: worst 3.010 ms, median 0.110 ms, 1 of 3 games over 2 ms"},
        {"slow frames past one in a hundred", true, 40, false,
         "3.01 ms; per game: worst 3.010 ms, median 0.110 ms, 1 of 3 games over 2 ms"},
        {"no histograms", false, 5, false, "no histograms; worst game 3.010 ms; per game: worst 3.010 ms, median 0.110 ms, 1 of 3 games over 2 ms"},
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.name);
        std::vector<Game> games;
        for (int i = 0; i < 2; ++i)
        {
            games.push_back(played("zerg-rush", "Zerg", "module", 1000, 0.1, 0.11, 0.11, 50, 100));
            if (c.histograms) games.back().frameTimeBins = {{10, 1000}};
        }
        games.push_back(played("terran-two-factory", "Terran", "module", 1000, 0.2, 3.01, 3.01, 50, 100));
        // The slow frames replace fast ones, so the game keeps its 1000 frames and the rank stays
        // the same in both histogram cases.
        if (c.histograms) games.back().frameTimeBins = {{10, 1000 - c.slowFrames}, {300, c.slowFrames}};
        bool found = false;
        for (const Goal &g : goals(games, true))
        {
            if (g.name != "99th percentile under 2 ms over all frames") continue;
            found = true;
            EXPECT_EQ(g.pass, c.pass);
            EXPECT_EQ(g.measured, c.measured);
        }
        // The loop skips goals with other names. Without this check a renamed or dropped goal
        // would let the test pass with nothing compared.
        EXPECT_TRUE(found);
    }
}
