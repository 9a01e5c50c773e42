#include "host/CommandLine.h"

#include "host/HostGame.h"
#include "host/MapLoader.h"
#include "host/ModuleLibrary.h"
#include "host/ShippedMaps.h"

#include <BWAPI/Race.h>

#include <charconv>
#include <iomanip>
#include <optional>

namespace host
{
    namespace
    {
        constexpr const char *usage =
            "usage: kestrimbard-host [--map NAME|FOLDER] [--module LIBRARY] [--frames N] [--seed N]\n"
            "                        [--enemy-race protoss|terran|zerg|random|none] [--workdir DIR]\n"
            "  --map       a shipped map (Ridgeway, Crossroads) or a map folder; default Ridgeway\n"
            "  --module    the module library; default the Kestrimbard.so of this build\n"
            "  --frames    frame limit of the game; default 86400\n"
            "  --seed      seed of the game (start locations, random race); default 0\n"
            "  --enemy-race  the opponent's race, or none for a game without opponent; default random\n"
            "  --workdir   working directory of the game, holding bwapi-data/; default the current one\n";

        struct Options
        {
            std::string map = "Ridgeway";
            std::filesystem::path module;
            int frames = 86400;
            std::uint32_t seed = 0;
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
                if (arg == "--map") o.map = value();
                else if (arg == "--module") o.module = value();
                else if (arg == "--frames") o.frames = int(parseNumber(arg, value(), 1, 10'000'000));
                else if (arg == "--seed") o.seed = std::uint32_t(parseNumber(arg, value(), 0, 4294967295ll));
                else if (arg == "--enemy-race") o.enemyRace = parseRace(value());
                else if (arg == "--workdir") o.workdir = value();
                else throw UsageError{"unknown argument '" + arg + "'"};
            }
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
            MapData map = resolveMap(options.map);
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

            std::vector<PlayerSetup> players{PlayerSetup{"Kestrimbard", BWAPI::Races::Protoss, -1}};
            if (options.enemyRace) players.push_back(PlayerSetup{"Opponent", *options.enemyRace, -1});
            if (map.startLocations.size() < players.size())
            {
                err << "kestrimbard-host: " << map.name << " has " << map.startLocations.size() << " start locations, too few for "
                    << players.size() << " players\n";
                return 1;
            }
            HostGame game(std::move(map), players, options.seed);
            game.placeStartingUnits();
            const int frames = library.playGame(game, 0, options.frames);

            const MapData &m = game.map();
            const FrameTimes &times = library.frameTimes();
            out << "map: " << m.name << " (" << m.fileName << ", " << m.width << "x" << m.height << ", hash " << m.hash << ")\n";
            out << "players: " << describe(game.player(0));
            if (game.playerCount() > 1) out << " vs " << describe(game.player(1));
            else out << ", no opponent";
            out << "\n";
            out << "frames played: " << frames << "\n";
            out << std::fixed << std::setprecision(3) << "module frame time: mean " << times.meanMicros() / 1000.0 << " ms, max "
                << times.maxMicros / 1000.0 << " ms\n";
            return 0;
        }
        catch (const std::exception &e)
        {
            err << "kestrimbard-host: " << e.what() << "\n";
            return 1;
        }
    }
}
