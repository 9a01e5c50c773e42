/*
 * Turns the games of a batch into a list of pass or fail goals, each with the measured text that
 * backs it. The games are split into mirror and scripted ones and summed by totals; win rates and
 * memory are judged on the scripted games, counts and timings on all of them. A timing goal also
 * needs at least one game that did not crash, so it fails on an empty batch.
 */
#include "host/BatchReport.h"

#include <cstdio>

namespace host::batch
{
    namespace
    {
        std::string fixed(double value, int decimals)
        {
            // snprintf cuts the text at 63 characters instead of overrunning the buffer. As an
            // example, 3.14159 with two decimals becomes "3.14".
            char text[64];
            std::snprintf(text, sizeof text, "%.*f", decimals, value);
            return text;
        }
    }

    // The module's goals over a tournament batch. The win rates count the scripted opponents only: the
    // mirror plays the module against itself.
    std::vector<Goal> goals(const std::vector<Game> &games, bool recordsIntact)
    {
        std::vector<Game> scripted;
        std::vector<Game> mirrors;
        std::vector<std::string> opponents;
        for (const Game &g : games)
        {
            if (isMirror(g))
            {
                mirrors.push_back(g);
                continue;
            }
            scripted.push_back(g);
            // Opponents are kept in order of first appearance. That order settles ties for the
            // weakest one below, where a later opponent with an equal rate does not replace an
            // earlier one.
            bool seen = false;
            for (const std::string &o : opponents) seen = seen || o == g.opponent;
            if (!seen) opponents.push_back(g.opponent);
        }
        const Row all = totals("total", games);
        // Figures over no finished game prove nothing.
        const bool measured = all.games > all.crashed;
        const Row vsScripted = totals("scripted", scripted);
        // Without the games' histograms the worst game's percentile stands in: it bounds the pooled one
        // from above, since no game then has more than one frame in a hundred above it.
        const double p99OverAllFrames = all.allFramesP99Ms < 0 ? all.worstP99Ms : all.allFramesP99Ms;
        // A game at exactly 2.0 ms counts as over, in line with the goal, which passes strictly
        // below 2.0.
        int gamesOver2Ms = 0;
        for (const Game &g : games)
            if (!g.crashed && g.frameP99Ms >= 2.0) ++gamesOver2Ms;

        // The name "none" also marks that no opponent has been taken yet. Without that test an
        // opponent at 100% would never be picked, since 100 is not below the starting 100.
        std::string weakest = "none";
        double weakestPercent = 100.0;
        for (const std::string &o : opponents)
        {
            std::vector<Game> against;
            for (const Game &g : scripted)
                if (g.opponent == o) against.push_back(g);
            // Each opponent is rated on its own games, so one at 80% fails its goal even if the
            // others lift the pooled rate above 95%.
            const double percent = totals(o, against).winPercent();
            if (weakest == "none" || percent < weakestPercent)
            {
                weakest = o;
                weakestPercent = percent;
            }
        }

        // The tests for empty groups matter: without scripted games weakestPercent stays at 100
        // and would otherwise pass its goal.
        return {
            {"at least 200 games", all.games >= 200, std::to_string(all.games) + " games"},
            {"no crash", all.crashed == 0, std::to_string(all.crashed) + " crashed"},
            {"no crash-guard hit", all.guardHits == 0, std::to_string(all.guardHits) + " hits"},
            {"wins at least 95% against the scripted opponents", !scripted.empty() && vsScripted.winPercent() >= 95.0,
             fixed(vsScripted.winPercent(), 1) + "% of " + std::to_string(vsScripted.games)},
            {"wins at least 90% against each scripted opponent", !opponents.empty() && weakestPercent >= 90.0,
             "lowest " + fixed(weakestPercent, 1) + "% against " + weakest},
            {"worst frame under 10 ms", measured && all.maxMs < 10.0, fixed(all.maxMs, 3) + " ms"},
            {"99th percentile under 2 ms over all frames", measured && p99OverAllFrames < 2.0,
             (all.allFramesP99Ms < 0 ? "no histograms; worst game " + fixed(all.worstP99Ms, 3) + " ms"
                                     : fixed(all.allFramesP99Ms, 2) + " ms") +
                 "; per game: worst " + fixed(all.worstP99Ms, 3) + " ms, median " + fixed(all.medianP99Ms, 3) + " ms, " +
                 std::to_string(gamesOver2Ms) + " of " + std::to_string(all.games - all.crashed) + " games over 2 ms"},
            {"mean frame under 0.5 ms", measured && all.meanMs < 0.5, fixed(all.meanMs, 3) + " ms over " + std::to_string(all.frames) + " frames"},
            {"start-up under 150 ms", measured && all.startupMaxMs < 150.0, "max " + fixed(all.startupMaxMs, 1) + " ms"},
            // A mirror game's host holds two modules, so only the games against scripted opponents measure one.
            {"memory under 300 MB", vsScripted.games > vsScripted.crashed && vsScripted.memoryMaxMb < 300.0,
             "max " + fixed(vsScripted.memoryMaxMb, 1) + " MB, the host process's peak against scripted opponents (mirror games, two modules: " +
                 fixed(totals("mirror", mirrors).memoryMaxMb, 1) + " MB)"},
            {"history and observation records intact", measured && recordsIntact, recordsIntact ? "every game's record" : "see the records check"},
        };
    }
}
