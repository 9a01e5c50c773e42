/*
 * Reads a series' results, one JSON object per line, into games, and sorts games into matchups by
 * opponent and race. A line that cannot be understood is kept as a crashed game instead of being
 * dropped, so it counts in the batch and appears in its list of crashes.
 */
#include "host/BatchReport.h"

#include <nlohmann/json.hpp>

#include <fstream>

namespace host::batch
{
    namespace
    {
        // The trailing space is part of the prefix: "module x" is a mirror opponent, "modulex" is
        // not.
        const std::string modulePrefix = "module ";

        // The game a complete record describes; false when a field is missing or of the wrong kind.
        bool readGame(const nlohmann::json &j, Game &g)
        {
            // A missing key and a wrong type both throw exceptions derived from the one caught
            // below, so the fields need no checks of their own. On false the game may be partly
            // filled and the caller must reset it.
            try
            {
                g.map = j.at("map").get<std::string>();
                g.opponent = j.at("opponent").get<std::string>();
                g.seed = j.at("seed").get<long long>();
                g.race = j.value("race", std::string());
                // A crashed record needs just map, opponent and seed. The figures keep their
                // defaults, so users of a game must look at crashed before trusting them.
                if (j.value("crashed", false))
                {
                    g.crashed = true;
                    g.crash = j.value("reason", std::string("the game ended without a result"));
                    return true;
                }
                g.winner = j.at("winner").get<std::string>();
                // Other code compares the winner with these exact words, so any other value makes
                // the record invalid.
                if (g.winner != "module" && g.winner != "opponent" && g.winner != "draw") return false;
                g.frames = j.at("frames").get<long long>();
                g.moduleFrames = j.at("module_frames").get<long long>();
                g.frameMeanMs = j.at("frame_mean_ms").get<double>();
                g.frameP99Ms = j.at("frame_p99_ms").get<double>();
                g.frameMaxMs = j.at("frame_max_ms").get<double>();
                g.framesOver55Ms = j.at("frames_over_55ms").get<long long>();
                g.startupMs = j.at("startup_ms").get<double>();
                g.crashGuardHits = j.at("crash_guard_hits").get<int>();
                g.peakMemoryMb = j.at("peak_memory_mb").get<double>();
                if (j.contains("frame_10us_bins"))
                    g.frameTimeBins = j.at("frame_10us_bins").get<std::vector<std::pair<long long, long long>>>();
                // A record without bins passes, but a single negative bin or a bin with no frames,
                // such as [5, 0], rejects the whole record.
                for (const auto &[bin, frames] : g.frameTimeBins)
                    if (bin < 0 || frames < 1) return false;
                return true;
            }
            catch (const nlohmann::json::exception &)
            {
                return false;
            }
        }
    }

    bool isMirror(const Game &game) { return game.opponent.rfind(modulePrefix, 0) == 0; }

    std::string matchup(const Game &game)
    {
        // Mirrors are tested first because their records may name a race as well.
        if (isMirror(game)) return "mirror";
        if (game.race == "Protoss" || game.race == "Terran" || game.race == "Zerg") return "vs " + game.race;
        // A crashed game's line may not know the race: the scripted opponents' names begin with it.
        for (const char *race : {"Protoss", "Terran", "Zerg"})
        {
            std::string prefix = race;
            // Lowers the first letter, so "Protoss" becomes "protoss" and matches a name such as
            // "protoss-x". The hyphen keeps a longer word from matching.
            prefix[0] = char(prefix[0] - 'A' + 'a');
            if (game.opponent.rfind(prefix + "-", 0) == 0) return std::string("vs ") + race;
        }
        return "vs Random";
    }

    std::vector<Game> readResults(const std::filesystem::path &file, const std::string &series)
    {
        std::vector<Game> games;
        // A file that cannot be opened gives no games, which runReport records as a failed check.
        std::ifstream in(file, std::ios::binary);
        std::string line;
        int number = 0;
        while (std::getline(in, line))
        {
            // Blank lines are counted before they are skipped, so the number matches the file: a
            // bad third line is reported as "results.jsonl:3".
            ++number;
            if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
            Game g;
            g.series = series;
            const nlohmann::json j = nlohmann::json::parse(line, nullptr, false);
            if (j.is_discarded() || !j.is_object() || !readGame(j, g))
            {
                // Clears whatever readGame filled in before it failed, which is why the series is
                // set again. The name "unknown" is no mirror, so the game counts among the
                // scripted ones.
                g = Game{};
                g.series = series;
                g.opponent = "unknown";
                g.crashed = true;
                g.crash = file.filename().string() + ":" + std::to_string(number) + ": not a game record";
            }
            games.push_back(g);
        }
        return games;
    }
}
