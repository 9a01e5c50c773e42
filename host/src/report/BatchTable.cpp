/*
 * Turns a list of played games into one Markdown table: a row per opponent, then a row per matchup
 * that has games, then a grand total. resultTable picks the games for a row, totals folds them
 * into a Row, and tableRow prints that Row. The same game is counted in several rows, so the rows
 * must not be added up. Crashed games are counted but give no timings.
 */
#include "host/BatchReport.h"

#include <algorithm>
#include <cstdio>
#include <map>

namespace host::batch
{
    namespace
    {
        // The middle value, the mean of the two middle ones for an even count; 0 for none.
        double median(std::vector<double> values)
        {
            // This check must come first: with n = 0 the unsigned n / 2 - 1 below would wrap
            // round.
            if (values.empty()) return 0.0;
            std::sort(values.begin(), values.end());
            const std::size_t n = values.size();
            // {1, 2, 4, 10} gives (2 + 4) / 2 = 3.
            return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2.0;
        }

        // The nearest-rank 99th percentile of the frames in `bins` (10-microsecond bin, frames), as the
        // upper edge of its bin in milliseconds; negative for no frames.
        double percentile99Ms(const std::map<long long, long long> &bins)
        {
            long long frames = 0;
            for (const auto &[bin, count] : bins) frames += count;
            if (frames == 0) return -1.0;
            // 200 frames give (19800 + 99) / 100 = 198; a single frame gives rank 1.
            const long long rank = (frames * 99 + 99) / 100; // ceil(0.99 x frames)
            long long seen = 0;
            // The running count relies on the map's ascending bin order. If the rank falls in bin
            // 4199, the answer is 4200 x 10 / 1000 = 42 ms.
            for (const auto &[bin, count] : bins)
                if ((seen += count) >= rank) return double(bin + 1) * 10.0 / 1000.0;
            return -1.0;
        }

        std::string fixed(double value, int decimals)
        {
            // snprintf cuts longer text at 63 characters instead of overrunning the buffer.
            char text[64];
            std::snprintf(text, sizeof text, "%.*f", decimals, value);
            return text;
        }

        std::string tableRow(const Row &r)
        {
            // With crashes alone there is nothing to time, so the row shows dashes and not a
            // misleading 0.000.
            const bool timed = r.games > r.crashed;
            const auto ms = [&](double v) { return timed ? fixed(v, 3) : std::string("-"); };
            return "| " + r.label + " | " + std::to_string(r.games) + " | " + std::to_string(r.won) + "/" + std::to_string(r.lost) + "/" +
                   std::to_string(r.drawn) + " | " + std::to_string(r.crashed) + " | " + fixed(r.winPercent(), 1) + " | " + ms(r.meanMs) +
                   " | " + (r.allFramesP99Ms < 0 ? std::string("-") : fixed(r.allFramesP99Ms, 2)) + " | " + ms(r.worstP99Ms) + " | " + ms(r.medianP99Ms) + " | " + ms(r.maxMs) + " | " + std::to_string(r.framesOver55Ms) +
                   " | " + (timed ? fixed(r.startupMaxMs, 1) : "-") + " | " + (timed ? fixed(r.startupMedianMs, 1) : "-") + " | " +
                   (timed ? fixed(r.memoryMaxMb, 1) : "-") + " | " + std::to_string(r.guardHits) + " |\n";
        }
    }

    Row totals(const std::string &label, const std::vector<Game> &games)
    {
        Row r;
        r.label = label;
        double weightedMs = 0;
        std::vector<double> p99s, startups;
        std::map<long long, long long> bins;
        for (const Game &g : games)
        {
            ++r.games;
            // A crashed game adds to these two counts and nothing else, which keeps games = won +
            // lost + drawn + crashed.
            if (g.crashed)
            {
                ++r.crashed;
                continue;
            }
            // Every other winner text, an empty one included, counts as a draw.
            ++(g.winner == "module" ? r.won : g.winner == "opponent" ? r.lost : r.drawn);
            r.guardHits += g.crashGuardHits;
            r.frames += g.moduleFrames;
            // Weighted by frames: 2 ms over 1000 frames and 4 ms over 3000 give 14000 / 4000 = 3.5
            // ms, not 3.
            weightedMs += g.frameMeanMs * double(g.moduleFrames);
            r.framesOver55Ms += g.framesOver55Ms;
            r.maxMs = std::max(r.maxMs, g.frameMaxMs);
            r.worstP99Ms = std::max(r.worstP99Ms, g.frameP99Ms);
            r.startupMaxMs = std::max(r.startupMaxMs, g.startupMs);
            r.memoryMaxMb = std::max(r.memoryMaxMb, g.peakMemoryMb);
            p99s.push_back(g.frameP99Ms);
            startups.push_back(g.startupMs);
            // Merged bins give a percentile over all frames, which can't be worked out from the
            // per-game percentiles.
            for (const auto &[bin, frames] : g.frameTimeBins) bins[bin] += frames;
        }
        r.allFramesP99Ms = percentile99Ms(bins);
        r.meanMs = r.frames ? weightedMs / double(r.frames) : 0.0;
        r.medianP99Ms = median(p99s);
        r.startupMedianMs = median(startups);
        return r;
    }

    std::string resultTable(const std::vector<Game> &games)
    {
        // Opponents keep the order in which they first appear in `games`.
        std::vector<std::string> opponents;
        for (const Game &g : games)
            if (std::find(opponents.begin(), opponents.end(), g.opponent) == opponents.end()) opponents.push_back(g.opponent);
        // The mirror's row after the scripted opponents'.
        std::stable_partition(opponents.begin(), opponents.end(), [](const std::string &o) {
            // isMirror takes a Game, so one is made with just the opponent filled in; the split
            // rests on that field.
            Game g;
            g.opponent = o;
            return !isMirror(g);
        });
        const auto where = [&](auto keep) {
            std::vector<Game> chosen;
            for (const Game &g : games)
                if (keep(g)) chosen.push_back(g);
            return chosen;
        };

        std::string text =
            "| | games | W/L/D | crashes | win % | frame mean ms | p99 all frames ms | p99 worst ms | p99 median ms | max ms | frames >55 ms | start-up max ms | "
            "start-up median ms | memory max MB | crash-guard hits |\n"
            "|---|---|---|---|---|---|---|---|---|---|---|---|---|---|---|\n";
        for (const std::string &o : opponents) text += tableRow(totals(o, where([&](const Game &g) { return g.opponent == o; })));
        // A matchup text outside this list gets no row here, though its games still count in the
        // total.
        for (const char *m : {"vs Protoss", "vs Terran", "vs Zerg", "vs Random", "mirror"})
        {
            const std::vector<Game> chosen = where([&](const Game &g) { return matchup(g) == m; });
            if (!chosen.empty()) text += tableRow(totals(std::string("**") + m + "**", chosen));
        }
        // Printed even for no games, with zero counts and dashes for the times.
        return text + tableRow(totals("**total**", games));
    }
}
