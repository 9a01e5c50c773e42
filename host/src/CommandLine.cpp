#include "host/CommandLine.h"

#include "host/Dynamics.h"
#include "host/HostGame.h"
#include "host/Match.h"
#include "host/MapLoader.h"
#include "host/ModuleLibrary.h"
#include "host/Opponents.h"
#include "host/ShippedMaps.h"

#include <BWAPI/Race.h>

#include <charconv>
#include <iomanip>
#include <optional>
#include <sstream>

namespace host
{
    namespace
    {
        constexpr const char *usage =
            "usage: kestrimbard-host [--map NAME|FOLDER]... [--opponent NAME]... [--module LIBRARY] [--frames N]\n"
            "                        [--seed N] [--games N] [--enemy-race protoss|terran|zerg|random|none] [--workdir DIR]\n"
            "  --map       a shipped map (Ridgeway, Crossroads) or a map folder; default Ridgeway; repeat for several\n"
            "  --opponent  the scripted opponent; default passive; repeat for several. Opponents:\n"
            "              protoss-rush, protoss-waves, protoss-expand, terran-rush, terran-waves, terran-expand,\n"
            "              zerg-rush, zerg-waves, zerg-expand, passive (only mines)\n"
            "  --module    the module library; default the Kestrimbard.so of this build\n"
            "  --frames    frame limit of each game, after which nobody wins; default 86400\n"
            "  --seed      seed of the first game (start locations, random race, the game's chance); default 0\n"
            "  --games     games per map and opponent, with seeds counting up from --seed; default 1\n"
            "  --enemy-race  the passive opponent's race, or none for a game without opponent; default random\n"
            "  --workdir   working directory of the games, holding bwapi-data/; default the current one\n"
            "More than one game is a batch: one line per game, then a summary.\n";

        struct Options
        {
            std::vector<std::string> maps;
            std::vector<std::string> opponents;
            std::filesystem::path module;
            int frames = 86400;
            std::uint32_t seed = 0;
            int games = 1;
            std::optional<BWAPI::Race> enemyRace = BWAPI::Races::Random;
            std::filesystem::path workdir;
        };

        struct UsageError
        {
            std::string message;
        };

        long long parseNumber(const std::string &option, const std::string &text, long long min, long long max)
        {
            long long value = 0;
            auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
            if (ec != std::errc() || ptr != text.data() + text.size() || value < min || value > max)
            {
                throw UsageError{option + " needs a whole number from " + std::to_string(min) + " to " + std::to_string(max) + ", not '" + text + "'"};
            }
            return value;
        }

        std::optional<BWAPI::Race> parseRace(const std::string &text)
        {
            if (text == "protoss") return BWAPI::Races::Protoss;
            if (text == "terran") return BWAPI::Races::Terran;
            if (text == "zerg") return BWAPI::Races::Zerg;
            if (text == "random") return BWAPI::Races::Random;
            if (text == "none") return std::nullopt;
            throw UsageError{"--enemy-race must be protoss, terran, zerg, random or none, not '" + text + "'"};
        }

        Options parse(const std::vector<std::string> &args, const std::filesystem::path &defaultModule)
        {
            Options o;
            o.module = defaultModule;
            for (std::size_t i = 0; i < args.size(); ++i)
            {
                const std::string &arg = args[i];
                auto value = [&]() -> const std::string & {
                    if (i + 1 >= args.size()) throw UsageError{arg + " needs a value"};
                    return args[++i];
                };
                if (arg == "--map") o.maps.push_back(value());
                else if (arg == "--opponent")
                {
                    const std::string &name = value();
                    if (!isOpponentName(name)) throw UsageError{"--opponent: no opponent called '" + name + "'; see --help"};
                    o.opponents.push_back(name);
                }
                else if (arg == "--games") o.games = int(parseNumber(arg, value(), 1, 100000));
                else if (arg == "--module") o.module = value();
                else if (arg == "--frames") o.frames = int(parseNumber(arg, value(), 1, 10'000'000));
                else if (arg == "--seed") o.seed = std::uint32_t(parseNumber(arg, value(), 0, 4294967295ll));
                else if (arg == "--enemy-race") o.enemyRace = parseRace(value());
                else if (arg == "--workdir") o.workdir = value();
                else throw UsageError{"unknown argument '" + arg + "'"};
            }
            if (o.maps.empty()) o.maps.push_back("Ridgeway");
            if (o.opponents.empty()) o.opponents.push_back("passive");
            return o;
        }

        // A folder that exists is loaded; otherwise the name must be a shipped map.
        MapData resolveMap(const std::string &name)
        {
            std::error_code ec;
            if (std::filesystem::is_directory(name, ec)) return loadMapFolder(name);
            if (auto shipped = shippedMap(name)) return *shipped;
            std::string known;
            for (const std::string &n : shippedMapNames()) known += (known.empty() ? "" : ", ") + n;
            throw MapLoadError(name + ": map folder not found, and no shipped map has that name (shipped maps: " + known + ")");
        }

        std::string describe(const PlayerState &p)
        {
            return p.name + " (" + p.race.getName() + ")";
        }

        constexpr double slowFrameMicros = 55'000.0;

        std::string millis(double micros)
        {
            std::ostringstream text;
            text << std::fixed << std::setprecision(3) << micros / 1000.0;
            return text.str();
        }

        std::string frameTimeText(const FrameTimes &t)
        {
            return "mean " + millis(t.meanMicros()) + " ms, 99th percentile " + millis(t.percentileMicros(99.0)) + " ms, max " +
                   millis(t.maxMicros) + " ms, frames over 55 ms: " + std::to_string(t.framesOver(slowFrameMicros));
        }

        std::string winnerName(const HostGame &game, const MatchResult &result)
        {
            return result.winner < 0 ? std::string("none (draw)") : describe(game.player(result.winner));
        }

        // Totals over a batch; the module is always player 0.
        struct BatchSummary
        {
            int games = 0, won = 0, lost = 0, drawn = 0;
            long long frames = 0, slowFrames = 0;
            double totalMicros = 0.0, maxMicros = 0.0;

            void add(const MatchResult &r, const FrameTimes &t)
            {
                ++games;
                if (r.winner == 0) ++won;
                else if (r.winner < 0) ++drawn;
                else ++lost;
                frames += t.frames;
                totalMicros += t.totalMicros;
                maxMicros = std::max(maxMicros, t.maxMicros);
                slowFrames += t.framesOver(slowFrameMicros);
            }

            std::string text() const
            {
                return std::to_string(games) + " games, module won " + std::to_string(won) + ", lost " + std::to_string(lost) + ", drawn " +
                       std::to_string(drawn) + "; module frame time mean " + millis(frames ? totalMicros / double(frames) : 0.0) + " ms, max " +
                       millis(maxMicros) + " ms, frames over 55 ms: " + std::to_string(slowFrames);
            }
        };
    }

    int runCommandLine(const std::vector<std::string> &args, std::ostream &out, std::ostream &err,
                       const std::filesystem::path &defaultModule)
    {
        Options options;
        try
        {
            for (const std::string &arg : args)
            {
                if (arg == "--help" || arg == "-h")
                {
                    out << usage;
                    return 0;
                }
            }
            options = parse(args, defaultModule);
        }
        catch (const UsageError &e)
        {
            err << "kestrimbard-host: " << e.message << "\n" << usage;
            return 2;
        }
        if (options.module.empty())
        {
            err << "kestrimbard-host: no module library given and none was built with this host; use --module\n";
            return 2;
        }

        try
        {
            // Paths given on the command line are relative to where the host was started.
            std::vector<MapData> maps;
            for (const std::string &name : options.maps) maps.push_back(resolveMap(name));
            const std::filesystem::path module = std::filesystem::absolute(options.module);
            if (!options.workdir.empty())
            {
                std::error_code ec;
                if (!std::filesystem::is_directory(options.workdir, ec))
                {
                    err << "kestrimbard-host: " << options.workdir.string() << ": working directory not found\n";
                    return 1;
                }
                std::filesystem::current_path(options.workdir);
            }
            // The module reads from bwapi-data/read and writes to bwapi-data/write, as in a tournament set-up.
            std::filesystem::create_directories("bwapi-data/read");
            std::filesystem::create_directories("bwapi-data/write");

            ModuleLibrary library(module);

            const bool batch = maps.size() * options.opponents.size() * std::size_t(options.games) > 1;
            BatchSummary summary;
            int index = 0;
            for (const MapData &map : maps)
            {
                for (const std::string &opponent : options.opponents)
                {
                    for (int g = 0; g < options.games; ++g)
                    {
                        const std::uint32_t seed = options.seed + std::uint32_t(g);
                        std::optional<BWAPI::Race> race = options.enemyRace;
                        if (race && opponentRace(opponent) != BWAPI::Races::Random) race = opponentRace(opponent);
                        std::vector<PlayerSetup> players{PlayerSetup{"Kestrimbard", BWAPI::Races::Protoss, -1}};
                        if (race) players.push_back(PlayerSetup{"Opponent", *race, -1});
                        if (map.startLocations.size() < players.size())
                        {
                            err << "kestrimbard-host: " << map.name << " has " << map.startLocations.size() << " start locations, too few for "
                                << players.size() << " players\n";
                            return 1;
                        }
                        HostGame game(map, players, seed);
                        game.placeStartingUnits();
                        installDynamics(game, options.frames);
                        std::vector<std::unique_ptr<BWAPI::AIModule>> opponents;
                        if (race) opponents.push_back(makeOpponent(opponent, *game.view(1)));
                        const MatchResult result = playMatch(game, &library, opponents, options.frames);
                        const FrameTimes &times = library.frameTimes();
                        summary.add(result, times);
                        ++index;
                        if (batch)
                        {
                            out << "game " << index << ": " << map.name << ", seed " << seed << ", " << (race ? opponent : "no opponent")
                                << ": winner " << winnerName(game, result) << " after " << result.frames << " frames; " << frameTimeText(times)
                                << "; start-up " << millis(times.startMicros) << " ms\n";
                            continue;
                        }
                        const MapData &m = game.map();
                        out << "map: " << m.name << " (" << m.fileName << ", " << m.width << "x" << m.height << ", hash " << m.hash << ")\n";
                        out << "players: " << describe(game.player(0));
                        if (game.playerCount() > 1) out << " vs " << describe(game.player(1)) << ", opponent " << opponent;
                        else out << ", no opponent";
                        out << "\n";
                        out << "winner: " << winnerName(game, result) << "\n";
                        out << "frames played: " << result.frames << "\n";
                        out << "module frame time: " << frameTimeText(times) << "\n";
                        out << "module start-up: " << millis(times.startMicros) << " ms\n";
                    }
                }
            }
            if (batch) out << "summary: " << summary.text() << "\n";
            return 0;
        }
        catch (const std::exception &e)
        {
            err << "kestrimbard-host: " << e.what() << "\n";
            return 1;
        }
    }
}
