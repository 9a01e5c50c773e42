/*
 * Gathers a batch's games and record checks from the folders under "series", then writes one
 * report to the terminal stream and a fuller one to summary.md. The result is 0 only if there are
 * games, none crashed, the records are intact and the summary was written. Other goals, such as
 * the win rate, are printed but do not change it.
 */
#include "host/BatchReport.h"

#include <algorithm>
#include <fstream>
#include <sstream>

namespace host::batch
{
    int runReport(const std::filesystem::path &outdir, std::ostream &out, std::ostream &err)
    {
        namespace fs = std::filesystem;
        const fs::path seriesRoot = outdir / "series";
        std::vector<fs::path> seriesDirs;
        std::error_code ec;
        for (fs::directory_iterator it(seriesRoot, ec), end; !ec && it != end; it.increment(ec))
            if (it->is_directory(ec)) seriesDirs.push_back(it->path());
        // The code is tested after the loop because it covers both opening the folder and stepping
        // through it. An empty folder is no error here and still gets a report.
        if (ec)
        {
            err << "kestrimbard-batch-report: " << seriesRoot.string() << ": " << ec.message() << "\n";
            return 1;
        }
        // Paths compare as text, so the order is stable but "s10" comes before "s2".
        std::sort(seriesDirs.begin(), seriesDirs.end());

        std::vector<Game> games;
        std::vector<RecordCheck> checks;
        for (const fs::path &dir : seriesDirs)
        {
            const std::vector<Game> series = readResults(dir / "results.jsonl", dir.filename().string());
            // A series without results becomes a failed check, which makes the whole batch not
            // intact, and its files are not examined.
            if (series.empty())
            {
                checks.push_back({false, dir.filename().string() + ": no game results"});
                continue;
            }
            games.insert(games.end(), series.begin(), series.end());
            const std::vector<RecordCheck> found = checkSeriesRecords(dir, series);
            checks.insert(checks.end(), found.begin(), found.end());
        }

        // all_of is true for an empty list, so a batch without any series counts as intact; the
        // return value tests for games separately.
        const bool intact = std::all_of(checks.begin(), checks.end(), [](const RecordCheck &c) { return c.ok; });
        // This text is shared by the terminal and summary.md, so it is built once and the two
        // differ just in the list of checks.
        std::ostringstream report;
        report << "## Tournament batch\n\n" << resultTable(games) << "\n";
        report << "Frame times are the module's own: the mean over all its frames, the 99th percentile over all its frames "
                  "(to 0.01 ms) and per game (worst and median game), memory the host process's peak resident set.\n\n";
        bool anyCrash = false;
        for (const Game &g : games)
        {
            if (!g.crashed) continue;
            // The heading waits for the first crashed game, so a batch without crashes has no
            // empty section.
            if (!anyCrash) report << "### Crashed games\n\n";
            anyCrash = true;
            report << "- " << g.series << ", seed " << g.seed << ": " << g.crash << "\n";
        }
        if (anyCrash) report << "\n";
        report << "### Records check\n\n";
        if (checks.empty()) report << "- no history or observation file: no game finished\n";
        const std::size_t passed = std::count_if(checks.begin(), checks.end(), [](const RecordCheck &c) { return c.ok; });
        if (!checks.empty()) report << "- " << passed << " of " << checks.size() << " files intact\n";
        // The terminal gets the failures only; summary.md lists every file checked.
        std::ostringstream everyCheck, failedChecks;
        for (const RecordCheck &c : checks)
        {
            const std::string line = std::string("- ") + (c.ok ? "ok" : "FAIL") + ": " + c.text + "\n";
            everyCheck << line;
            if (!c.ok) failedChecks << line;
        }
        std::ostringstream goalLines;
        goalLines << "\n### Goals\n\n";
        for (const Goal &goal : goals(games, intact))
            goalLines << "- " << (goal.pass ? "PASS" : "FAIL") << " " << goal.name << ": " << goal.measured << "\n";

        out << report.str() << failedChecks.str() << goalLines.str();
        std::ofstream file(outdir / "summary.md", std::ios::binary);
        file << report.str() << everyCheck.str() << goalLines.str();
        // Writes are buffered, so a full disk may not show until the flush. Without it the test
        // below could pass and the error would be lost when the file closes.
        file.flush();
        if (!file)
        {
            err << "kestrimbard-batch-report: " << (outdir / "summary.md").string() << ": cannot be written\n";
            return 1;
        }
        return !games.empty() && !anyCrash && intact ? 0 : 1;
    }
}
