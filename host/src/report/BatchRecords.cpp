/*
 * Checks that the files a series left behind agree with its game results. The finished games are
 * reduced to one list of wins per side, each side's history files are compared with its list, and
 * a walk over the series folder decodes the observation files. Findings are appended to one list
 * of checks, failures included, so a bad file does not stop the rest. Games must come in the order
 * they were played, because history records are matched to them by position.
 */
#include "host/BatchReport.h"

#include "economy/ObservationFiles.h"
#include "economy/ZstdStream.h"
#include "strategy/OpponentHistory.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <fstream>
#include <memory>
#include <sstream>

namespace host::batch
{
    namespace
    {
        namespace fs = std::filesystem;

        // The length is tested first because the subtraction is unsigned: for a name shorter than
        // the tail it would wrap to a huge position and compare would throw.
        bool endsWith(const std::string &s, const std::string &tail)
        {
            return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
        }

        std::string readWhole(const fs::path &file)
        {
            // A file that cannot be opened yields an empty string, which the callers see as zero
            // lines or as JSON that does not parse.
            std::ifstream in(file, std::ios::binary);
            std::ostringstream text;
            text << in.rdbuf();
            return text.str();
        }

        std::string records(std::size_t n) { return std::to_string(n) + (n == 1 ? " record" : " records"); }

        // Lines holding nothing but spaces, tabs or carriage returns are skipped, so
        // "a\r\n\r\nb\n" counts as 2 whatever the line endings.
        long long nonEmptyLines(const std::string &text)
        {
            long long count = 0;
            std::istringstream lines(text);
            std::string line;
            while (std::getline(lines, line))
                if (line.find_first_not_of(" \t\r") != std::string::npos) ++count;
            return count;
        }

        // The history files (and their summaries) the module of one side wrote, by name.
        std::vector<fs::path> filesIn(const fs::path &folder, bool summaries)
        {
            std::vector<fs::path> found;
            std::error_code ec;
            // A missing folder sets ec at once and gives an empty list instead of an exception;
            // checkSide then reports that there is no history file.
            for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
            {
                const std::string name = it->path().filename().string();
                if (!it->is_regular_file(ec) || name.find("kestrimbard_") == std::string::npos || !endsWith(name, ".json")) continue;
                // A summary's name also ends in ".json", so the longer ending "_agg.json" tells
                // the two kinds apart and each call returns just one of them.
                if (endsWith(name, "_agg.json") == summaries) found.push_back(it->path());
            }
            // Directory order is unspecified; sorting keeps the checks in the same order from run
            // to run.
            std::sort(found.begin(), found.end());
            return found;
        }

        // One side's history: a record per finished game, oldest first, each with the game's result
        // as that side saw it.
        void checkHistory(const fs::path &file, const std::string &shown, const std::vector<bool> &wins, std::vector<RecordCheck> &checks)
        {
            const OpponentHistory::FileContents contents = OpponentHistory::readFile(file.string());
            // A history holds at most maxRecords entries, so a longer series is expected to have
            // kept just that many.
            const std::size_t expected = std::min(wins.size(), OpponentHistory::maxRecords);
            // Lines are counted separately from the reader, so that a line it did not turn into a
            // record shows up: 10 lines with 9 records are reported as 1 of 10.
            const long long lines = nonEmptyLines(readWhole(file));
            if (contents.unreadable)
            {
                checks.push_back({false, shown + ": cannot be read"});
                return;
            }
            if (lines != (long long)contents.records.size())
            {
                checks.push_back({false, shown + ": " + std::to_string(lines - (long long)contents.records.size()) + " of " +
                                             std::to_string(lines) + " lines are not records"});
                return;
            }
            if (contents.records.size() != expected)
            {
                checks.push_back({false, shown + ": " + records(contents.records.size()) + " for " +
                                             std::to_string(wins.size()) + " games"});
                return;
            }
            // The history keeps the newest games, so the oldest ones are skipped. If the cap were
            // 100, a series of 120 finished games would give first = 20, and record 1 would be
            // compared with game 21.
            const std::size_t first = wins.size() - expected;
            for (std::size_t i = 0; i < expected; ++i)
            {
                const nlohmann::json &record = contents.records[i];
                // The order of the tests matters: reading a missing key from a const object is
                // undefined, and get throws on a value that is not a boolean. A draw is false in
                // both sides' lists, so its record must say it was not won.
                if (!record.is_object() || !record.contains("won") || !record["won"].is_boolean() || record["won"].get<bool>() != wins[first + i])
                {
                    checks.push_back({false, shown + ": record " + std::to_string(i + 1) + " does not match game " + std::to_string(first + i + 1) + "'s result"});
                    return;
                }
            }
            checks.push_back({true, shown + ": " + records(expected) + ", one per game, results matching"});
        }

        // The side is a folder relative to the series folder, "." for the module itself. A missing
        // history counts as a failure only if it is required and at least one game finished.
        void checkSide(const fs::path &seriesDir, const fs::path &side, const std::vector<bool> &wins, bool required,
                       std::vector<RecordCheck> &checks)
        {
            const std::string series = seriesDir.filename().string();
            const fs::path folder = seriesDir / side / "bwapi-data" / "write";
            const std::vector<fs::path> histories = filesIn(folder, false);
            if (histories.empty() && required && !wins.empty())
                checks.push_back({false, series + "/" + (side / "bwapi-data/write").generic_string() + ": no history file"});
            for (const fs::path &file : histories) checkHistory(file, series + "/" + fs::relative(file, seriesDir).generic_string(), wins, checks);
            for (const fs::path &file : filesIn(folder, true))
            {
                const std::string shown = series + "/" + fs::relative(file, seriesDir).generic_string();
                // With exceptions turned off, a syntax error gives a discarded value. Just the
                // syntax of a summary is checked, not its figures.
                const bool parses = !nlohmann::json::parse(readWhole(file), nullptr, false).is_discarded();
                checks.push_back({parses, shown + (parses ? ": summary reads" : ": summary does not parse")});
            }
        }

        // The module's reader for an observation file, chosen by the file's name as the module names them;
        // a file of no known kind only has to decompress.
        bool readsAsObservations(std::streambuf &source, const std::string &name)
        {
            namespace W = WorkerMiningOptimization;
            using namespace ObservationDataFiles;
            // The full variant has to be tested before the compact one, since both share a prefix
            // and the compact test would match either.
            const bool full = name.find(".full.") != std::string::npos;
            const auto starts = [&](const char *prefix) { return name.rfind(prefix, 0) == 0; };
            // The data is decoded into a fresh heap object of the same type as the module's own
            // variable, which stays untouched. The temporary lives until the reader has returned.
            if (starts("gatherpositions_") && full) return readGatherFile(source, true, *std::make_unique<decltype(W::gatherObservations)>());
            if (starts("gatherpositions_")) return readCompactFile(source, *std::make_unique<decltype(W::compactGatherObservations)>());
            if (starts("returnpositions_") && full) return readReturnFile(source, true, *std::make_unique<decltype(W::returnObservations)>());
            if (starts("returnpositions_")) return readCompactFile(source, *std::make_unique<decltype(W::compactReturnObservations)>());
            if (starts("10distance_")) return readTenDistanceFile(source, *std::make_unique<decltype(W::tenDistancePositions)>());
            if (starts("resources_")) return readResourceFile(source, full, *std::make_unique<decltype(W::resourceObservations)>());
            // Draining the stream in blocks of 16384 bytes forces the whole file through
            // decompression; a std::exception thrown on the way is caught in decodesWhole and
            // fails the file.
            char buffer[1 << 14];
            while (source.sgetn(buffer, sizeof buffer) > 0)
            {
            }
            return true;
        }

        // An observation file decodes whole with the module's reader.
        bool decodesWhole(const fs::path &file)
        {
            try
            {
                zstd::ifstream in(file.string());
                return in.good() && readsAsObservations(*in.rdbuf(), file.filename().string());
            }
            catch (const std::exception &)
            {
                return false;
            }
        }
    }

    std::vector<RecordCheck> checkSeriesRecords(const fs::path &seriesDir, const std::vector<Game> &games)
    {
        std::vector<RecordCheck> checks;
        std::vector<bool> moduleWon, opponentWon;
        bool mirror = false;
        for (const Game &g : games)
        {
            // The mirror flag is taken before crashed games are skipped, so a series whose mirror
            // games all crashed still has its opponent folder looked at.
            mirror = mirror || isMirror(g);
            if (g.crashed) continue;
            // Both lists grow together, one entry per finished game, so an index means the same
            // game in either.
            moduleWon.push_back(g.winner == "module");
            opponentWon.push_back(g.winner == "opponent");
        }
        checkSide(seriesDir, ".", moduleWon, true, checks);
        // In a mirror the opponent is the module too and keeps a history of its own, with the
        // results seen from the other side.
        if (mirror) checkSide(seriesDir, "opponent", opponentWon, true, checks);

        std::error_code ec;
        // The walk starts at the series folder and so covers both sides at any depth. It judges
        // the files it finds; the absence of observation files is not a failure.
        for (fs::recursive_directory_iterator it(seriesDir, ec), end; !ec && it != end; it.increment(ec))
        {
            if (!it->is_regular_file(ec) || !endsWith(it->path().filename().string(), ".bin.zstd")) continue;
            const bool ok = decodesWhole(it->path());
            checks.push_back({ok, seriesDir.filename().string() + "/" + fs::relative(it->path(), seriesDir).generic_string() +
                                      (ok ? ": observation file reads" : ": observation file does not decode")});
        }
        return checks;
    }
}
