#pragma once

#include <filesystem>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

// The report on a batch of games that scripts/batch.sh played: each (map, opponent) series ran in a
// working directory of its own under OUTDIR/series/, where results.jsonl holds one line per game (the
// host's --result line, or the script's line for a game that ended without one). The report tabulates
// the games, checks that each series' history files hold every game's record and that observation
// files are readable, and measures the batch against the module's goals.
namespace host::batch
{
    struct Game
    {
        std::string series; // the series' folder name
        std::string map, opponent, race;
        long long seed = 0;
        bool crashed = false;
        std::string crash;  // what went wrong, for a crashed game
        std::string winner; // "module", "opponent" or "draw"
        long long frames = 0, moduleFrames = 0, framesOver55Ms = 0;
        double frameMeanMs = 0, frameP99Ms = 0, frameMaxMs = 0, startupMs = 0, peakMemoryMb = 0;
        int crashGuardHits = 0;
        // The host's histogram of the frame times, (10-microsecond bin, frames); empty in records
        // written before the host kept it.
        std::vector<std::pair<long long, long long>> frameTimeBins;
    };

    // A mirror game is played against a module library, whose opponent name starts with "module ".
    bool isMirror(const Game &game);
    // "vs Protoss", "vs Terran", "vs Zerg", "mirror", or "vs Random" for an opponent of no fixed race.
    std::string matchup(const Game &game);

    // The games of one results file, in order. A line that is not a complete game record is a crashed
    // game: a result that cannot be read must not vanish from the batch.
    std::vector<Game> readResults(const std::filesystem::path &file, const std::string &series);

    // Totals over a set of games.
    struct Row
    {
        std::string label;
        int games = 0, won = 0, lost = 0, drawn = 0, crashed = 0, guardHits = 0;
        long long frames = 0, framesOver55Ms = 0;
        double meanMs = 0;        // over all the module's frames of the finished games
        double worstP99Ms = 0, medianP99Ms = 0, maxMs = 0;
        // The 99th percentile over all the frames of the games that have a histogram (the upper edge of
        // its bin); negative when none has.
        double allFramesP99Ms = -1;
        double startupMaxMs = 0, startupMedianMs = 0, memoryMaxMb = 0;
        double winPercent() const { return games ? 100.0 * won / games : 0.0; }
    };
    Row totals(const std::string &label, const std::vector<Game> &games);

    // One row per opponent (first played first), one per matchup, then the total, as a markdown table.
    std::string resultTable(const std::vector<Game> &games);

    // One finding of the records check.
    struct RecordCheck
    {
        bool ok = true;
        std::string text;
    };
    // Each history file of the series (its module's and, in a mirror series, the opponent module's)
    // holds one record per finished game with that game's result, its summary parses, and every
    // observation file decodes whole.
    std::vector<RecordCheck> checkSeriesRecords(const std::filesystem::path &seriesDir, const std::vector<Game> &games);

    struct Goal
    {
        std::string name;
        bool pass = false;
        std::string measured;
    };
    std::vector<Goal> goals(const std::vector<Game> &games, bool recordsIntact);

    // Reads OUTDIR/series/*/results.jsonl, prints the report and writes it to OUTDIR/summary.md.
    // Answers 0, or 1 when a game crashed, a record is missing or damaged, or nothing was played.
    int runReport(const std::filesystem::path &outdir, std::ostream &out, std::ostream &err);
}
