/*
 * Turns an argument list into Options, then lists the opponents, draws a map, or plays the module
 * through the combinations of map, opponent and seed. Usage errors end with status 2, failures
 * while drawing or playing with status 1. Maps and the main library's path are resolved against
 * the starting directory before the process moves to the working directory; the log, the snapshots
 * and the default opponent directory are resolved after the move. One loaded library serves the
 * whole run, while each game gets its own HostGame, whose result and frame times feed the summary,
 * the optional result file and the printed report.
 */
#include "host/CommandLine.h"

#include "host/DrawMap.h"
#include "host/Dynamics.h"
#include "host/GameResult.h"
#include "host/HostGame.h"
#include "host/Match.h"
#include "host/MapLoader.h"
#include "host/ModuleLibrary.h"
#include "host/ModuleLog.h"
#include "host/Opponents.h"
#include "host/RealMaps.h"
#include "host/ShippedMaps.h"

#include "QuotedToken.h"

#include <BWAPI/Race.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <chrono>
#include <iomanip>
#include <functional>
#include <optional>
#include <set>
#include <sstream>

namespace host
{
    namespace
    {
        // Ends right after "Opponents:" so that usage() can append the names. The defaults quoted
        // in the two texts are plain words, so a changed default in Options or parse() has to be
        // changed here as well.
        constexpr const char *usageHead =
            "usage: kestrimbard-host [--map NAME|FOLDER]... [--opponent NAME]... [--module LIBRARY] [--frames N]\n"
            "                        [--seed N] [--games N] [--enemy-race protoss|terran|zerg|random|none] [--workdir DIR]\n"
            "                        [--opponent-module LIBRARY] [--opponent-workdir DIR] [--snapshot FRAME]...\n"
            "                        [--result FILE]\n"
            "       kestrimbard-host --draw-map NAME|FOLDER OUT.png\n"
            "       kestrimbard-host --list-opponents\n"
            "  --map       a shipped map (Ridgeway, Crossroads), a real map of ../shared/maps by name (FightingSpirit)\n"
            "              or a map folder; names in any case; default Ridgeway; repeat for several\n"
            "  --opponent  the scripted opponent, in any case; default passive; repeat for several. Opponents:\n";

        // After the list of opponents, which comes from the registry so that it names every one.
        constexpr const char *usageTail =
            "  --module    the module library; default the Kestrimbard.so of this build\n"
            "  --opponent-module  a module library playing the other side (Protoss), the module itself for\n"
            "              a mirror game; one more opponent beside any --opponent\n"
            "  --opponent-workdir  working directory of the opponent module, holding its bwapi-data/;\n"
            "              default opponent/ in the games' working directory\n"
            "  --frames    frame limit of each game, after which nobody wins; default 86400\n"
            "  --seed      seed of the first game (start locations, random race, the game's chance); default 0\n"
            "  --games     games per map and opponent, with seeds counting up from --seed; default 1\n"
            "  --enemy-race  the passive opponent's race, or none for a game without opponent (then no other\n"
            "              --opponent than passive); default random\n"
            "  --workdir   working directory of the games, holding bwapi-data/; default the current one\n"
            "  --snapshot  writes a picture of each game at that frame into snapshots/ of the working\n"
            "              directory, named gameN-MAP-seedS-frameF.png; repeat for several\n"
            "  --draw-map  instead of playing, draws the map with the terrain analysis and the module's\n"
            "              building placement after its start-up into a PNG file\n"
            "  --result    appends one line of JSON per game to FILE: map, opponent, race, seed, winner, frames,\n"
            "              the module's frame times, start-up, crash-guard hits and the host's peak memory\n"
            "  --list-opponents  prints the scripted opponents' names, one a line\n"
            "More than one game is a batch: one line per game, then a summary.\n";

        // The opponents' names wrapped under the --opponent line.
        std::string usage()
        {
            // Matches the 14 columns at which the option descriptions start, so that the wrapped
            // names line up with them.
            const std::string indent(14, ' ');
            constexpr std::size_t width = 100;
            std::string text = usageHead, line = indent;
            const std::vector<std::string> names = opponentNames();
            for (std::size_t i = 0; i < names.size(); ++i)
            {
                // The comma belongs to the entry it follows, so it counts towards the width and a
                // wrapped line cannot begin with one.
                std::string entry = names[i] + (names[i] == "passive" ? " (only mines)" : "") + (i + 1 < names.size() ? "," : "");
                // The first test keeps an entry that is too long by itself from leaving an empty
                // line before it. The 1 is the joining space: with 90 characters in the line, an
                // entry of 9 makes exactly 100 and stays, while one of 10 moves to the next line.
                if (line.size() > indent.size() && line.size() + 1 + entry.size() > width)
                {
                    text += line + "\n";
                    line = indent;
                }
                line += (line.size() > indent.size() ? " " : "") + entry;
            }
            // The last line is still unfinished when the loop ends, so it is added here.
            return text + line + "\n" + usageTail;
        }

        // An opponent of the games: a scripted one by name, or a module library.
        struct OpponentChoice
        {
            // Lower-case for a scripted opponent, "module " plus the library's file name
            // otherwise. It labels reports and summaries and is compared with "passive", so its
            // case matters.
            std::string name;
            std::filesystem::path module; // empty for a scripted opponent
        };

        // What parse() hands to runCommandLine(). The initial values are the defaults of options
        // not given; the defaults for maps and opponents are filled in at the end of parse(),
        // because a repeated option adds to the list and must not add to a default.
        struct Options
        {
            std::vector<std::string> maps;
            std::vector<OpponentChoice> opponents;
            std::filesystem::path module;
            // Empty means not given; the default is then picked when the first module opponent is
            // loaded.
            std::filesystem::path opponentWorkdir;
            // A set, so a frame asked for twice yields one picture, and the frames not reached are
            // reported in ascending order.
            std::set<int> snapshots;
            int frames = 86400;
            std::uint32_t seed = 0;
            int games = 1;
            // Three cases: a fixed race, Random, which leaves the choice to the game, and no
            // value, which means a game without an opponent.
            std::optional<BWAPI::Race> enemyRace = BWAPI::Races::Random;
            std::filesystem::path workdir;
            std::filesystem::path resultFile; // --result, absolute
            bool listOpponents = false;
            // --draw-map: the map and the picture file.
            std::optional<std::pair<std::string, std::filesystem::path>> drawMap;
        };

        // Not derived from std::exception, so only the handler around parse() catches it. That
        // handler prints the usage text too, which a failure during a game does not.
        struct UsageError
        {
            std::string message;
        };

        std::string lower(std::string s)
        {
            // The parameter is unsigned char because std::tolower is undefined for negative values
            // other than EOF, which a plain char can hold for non-ASCII bytes.
            std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
            return s;
        }

        // Parses the entire text as a decimal number within min..max, both included, and throws
        // UsageError otherwise. Callers narrow the result to int or uint32, so the limits they
        // pass must fit the target type.
        long long parseNumber(const std::string &option, const std::string &text, long long min, long long max)
        {
            long long value = 0;
            const char *end = text.data() + text.size();
            auto [ptr, ec] = std::from_chars(text.data(), end, value);
            const std::string range = "a whole number from " + std::to_string(min) + " to " + std::to_string(max);
            // Overflow counts as a whole number because from_chars still consumes the digits. So
            // "99999999999999999999" is reported as out of range, while "12x" (stops at the x) and
            // an empty text (invalid_argument) are reported as not being a number.
            const bool whole = ptr == end && (ec == std::errc() || ec == std::errc::result_out_of_range);
            if (!whole) throw UsageError{option + " needs " + range + ", not " + quotedToken(text)};
            if (ec != std::errc() || value < min || value > max)
            {
                throw UsageError{option + " " + quotedToken(text) + " is out of range: it needs " + range};
            }
            return value;
        }

        std::optional<BWAPI::Race> parseRace(const std::string &text)
        {
            if (text == "protoss") return BWAPI::Races::Protoss;
            if (text == "terran") return BWAPI::Races::Terran;
            if (text == "zerg") return BWAPI::Races::Zerg;
            if (text == "random") return BWAPI::Races::Random;
            // No value is a valid answer here, meaning no opponent; an unknown word throws
            // instead.
            if (text == "none") return std::nullopt;
            throw UsageError{"--enemy-race must be protoss, terran, zerg, random or none, not " + quotedToken(text)};
        }

        // Reads the arguments from left to right, then checks the combinations that no single
        // option can judge. A repeated --map, --opponent or --opponent-module adds an entry,
        // --snapshot adds a frame, and of the other single-valued options the last one given wins.
        Options parse(const std::vector<std::string> &args, const std::filesystem::path &defaultModule)
        {
            Options o;
            o.module = defaultModule;
            for (std::size_t i = 0; i < args.size(); ++i)
            {
                const std::string &arg = args[i];
                // Takes the argument after the option and moves i onto it, so the loop continues
                // behind the value. arg stays bound to the option itself, which is why messages
                // can still name it after i has moved.
                auto value = [&]() -> const std::string & {
                    if (i + 1 >= args.size()) throw UsageError{arg + " needs a value"};
                    return args[++i];
                };
                if (arg == "--map") o.maps.push_back(value());
                else if (arg == "--opponent")
                {
                    const std::string &name = value();
                    if (!isOpponentName(name)) throw UsageError{"--opponent: no opponent called " + quotedToken(name) + "; see --help"};
                    // Stored in lower case so that the later comparisons with "passive" hold
                    // however the user typed the name.
                    o.opponents.push_back({lower(name), {}});
                }
                else if (arg == "--opponent-module")
                {
                    const std::filesystem::path library = value();
                    // Scripted and module opponents share one list, so they play in the order in
                    // which they were given. The path is kept as typed and made absolute when the
                    // library is loaded.
                    o.opponents.push_back({"module " + library.filename().string(), library});
                }
                else if (arg == "--opponent-workdir") o.opponentWorkdir = value();
                else if (arg == "--snapshot") o.snapshots.insert(int(parseNumber(arg, value(), 0, 10'000'000)));
                else if (arg == "--games") o.games = int(parseNumber(arg, value(), 1, 100000));
                else if (arg == "--module") o.module = value();
                else if (arg == "--frames") o.frames = int(parseNumber(arg, value(), 1, 10'000'000));
                else if (arg == "--seed") o.seed = std::uint32_t(parseNumber(arg, value(), 0, 4294967295ll));
                else if (arg == "--enemy-race") o.enemyRace = parseRace(value());
                else if (arg == "--workdir") o.workdir = value();
                else if (arg == "--result")
                {
                    const std::string &file = value();
                    if (file.empty()) throw UsageError{"--result needs a file name"};
                    // Made absolute while the process is still in its starting directory; after
                    // the change to --workdir a relative name would point somewhere else.
                    o.resultFile = std::filesystem::absolute(file);
                }
                else if (arg == "--list-opponents") o.listOpponents = true;
                else if (arg == "--draw-map")
                {
                    // Read in a statement of its own because the order in which function arguments
                    // are evaluated is unspecified; two value() calls in one emplace could swap
                    // the map and the picture.
                    const std::string map = value();
                    o.drawMap.emplace(map, value());
                }
                else throw UsageError{"unknown argument " + quotedToken(arg)};
            }
            // Three arguments are the option and its two values, so any further option makes the
            // count differ.
            if (o.drawMap && args.size() != 3) throw UsageError{"--draw-map takes a map and a picture file and no other option"};
            if (o.listOpponents && args.size() != 1) throw UsageError{"--list-opponents takes no other option"};
            // Defaults come after the loop, so "--map Crossroads" plays Crossroads alone and not
            // Ridgeway as well.
            if (o.maps.empty()) o.maps.push_back("Ridgeway");
            if (o.opponents.empty()) o.opponents.push_back({"passive", {}});
            // A game without opponent cannot play a scripted one; passive stands for "nobody" here.
            if (!o.enemyRace)
            {
                for (const OpponentChoice &choice : o.opponents)
                {
                    // A module opponent is refused here too, since its name begins with "module ".
                    if (choice.name != "passive")
                        throw UsageError{"--enemy-race none plays without an opponent, so --opponent " + choice.name + " cannot play"};
                }
            }
            return o;
        }

        std::string joined(const std::vector<std::string> &names)
        {
            std::string text;
            for (const std::string &n : names) text += (text.empty() ? "" : ", ") + n;
            return text;
        }

        // A folder that exists is loaded; otherwise the name must be a shipped map or a real map.
        MapData resolveMap(const std::string &name)
        {
            std::error_code ec;
            // The error_code overload makes an unreadable or odd path count as "no folder" instead
            // of throwing, so the name is still tried as a map name. A folder wins over a shipped
            // map of the same name, and a shipped map over a real one.
            if (std::filesystem::is_directory(name, ec)) return loadMapFolder(name);
            if (auto shipped = shippedMap(name)) return *shipped;
            if (auto real = realMapFolder(name)) return loadMapFolder(*real);
            const std::vector<std::string> real = realMapNames();
            throw MapLoadError(quotedToken(name) + ": map folder not found, and no shipped or real map has that name (shipped maps: " +
                               joined(shippedMapNames()) + "; real maps in " + realMapsFolder().string() + ": " +
                               (real.empty() ? std::string("none") : joined(real)) + ")");
        }

        std::string describe(const PlayerState &p)
        {
            return p.name + " (" + p.race.getName() + ")";
        }

        // Compared with times in microseconds. The printed texts and the field framesOver55Ms
        // spell out 55 ms themselves, so they must change along with this value.
        constexpr double slowFrameMicros = 55'000.0;

        // Microseconds as milliseconds with three decimals: 41500 gives "41.500".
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

        // The module's crash-guard lines of one game, joined; empty when the guard did not fire.
        std::string crashGuardText(const std::vector<std::string> &lines)
        {
            std::string text;
            for (const std::string &line : lines) text += (text.empty() ? "" : ", ") + line;
            return text;
        }

        void printScores(std::ostream &out, const HostGame &game, const MatchResult &result)
        {
            // Scores are indexed by player, so the position in the vector also finds the name.
            for (std::size_t p = 0; p < result.scores.size(); ++p) out << scoreLine(game.player(int(p)).name, result.scores[p]) << "\n";
        }

        std::string winnerName(const HostGame &game, const MatchResult &result)
        {
            // The negative winner must be sorted out first, as it is not a valid player index.
            return result.winner < 0 ? std::string("none (draw)") : describe(game.player(result.winner));
        }

        // snapshots/gameN-MAP-seedS-frameF.png, the map's name kept to letters, digits, '-' and '_'.
        std::filesystem::path snapshotFile(int game, const std::string &map, std::uint32_t seed, int frame)
        {
            // Works on a copy, so reports keep the map's real name. A name such as "Big Map 1.2"
            // becomes "Big_Map_1_2", and a path separator in it cannot create a further folder.
            std::string name = map;
            for (char &c : name)
                if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '_') c = '_';
            // absolute() uses the current directory, which is the games' working directory by the
            // time this is called.
            return std::filesystem::absolute("snapshots") /
                   ("game" + std::to_string(game) + "-" + name + "-seed" + std::to_string(seed) + "-frame" + std::to_string(frame) + ".png");
        }

        // The snapshots of one game: where they went, and the frames the game did not reach.
        std::string snapshotText(const std::vector<std::filesystem::path> &written, const std::set<int> &wanted, int framesPlayed)
        {
            std::string text;
            for (const auto &file : written) text += (text.empty() ? "" : ", ") + file.string();
            // The watcher sees a game at the start of a frame, before it advances. After 100
            // played frames, frame 99 counts as reached and frame 100 is listed as not reached.
            for (int frame : wanted)
                if (frame >= framesPlayed) text += (text.empty() ? "" : ", ") + ("frame " + std::to_string(frame) + " not reached");
            return text;
        }

        // Frames played per second of wall time, module and host together.
        std::string speedText(long long frames, double seconds)
        {
            // The fraction is cut off: 1000 frames in 3 seconds print 333. A time of zero or less
            // gives 0 instead of a division by zero.
            return std::to_string(seconds > 0 ? (long long)(double(frames) / seconds) : 0) + " frames per second";
        }

        // Won, lost and drawn games of the module, player 0.
        struct Results
        {
            int won = 0, lost = 0, drawn = 0;
            // The conditional picks the counter itself, which is then incremented: 0 adds to won,
            // a negative index to drawn, and any other player to lost.
            void add(int winner) { ++(winner == 0 ? won : winner < 0 ? drawn : lost); }
            std::string text() const
            {
                return "won " + std::to_string(won) + ", lost " + std::to_string(lost) + ", drawn " + std::to_string(drawn);
            }
        };

        // `race`: the opponent's race as the game settled it (a random one resolved), none without opponent.
        GameResult gameResult(const std::string &map, const std::string &opponent, std::optional<BWAPI::Race> race, std::uint32_t seed,
                              const MatchResult &result, const FrameTimes &times, int crashGuardHits)
        {
            // Collects one game's record for the result file. Times arrive in microseconds and are
            // stored in milliseconds, except the histogram, whose bins stay in microseconds.
            GameResult r;
            r.map = map;
            r.opponent = opponent;
            r.race = race ? race->getName() : "None";
            r.seed = seed;
            // Told from the module's side, which is player 0; every other index is its opponent.
            r.winner = result.winner < 0 ? "draw" : result.winner == 0 ? "module" : "opponent";
            r.frames = result.frames;
            r.moduleFrames = times.frames;
            r.frameMeanMs = times.meanMicros() / 1000.0;
            r.frameP99Ms = times.percentileMicros(99.0) / 1000.0;
            r.frameMaxMs = times.maxMicros / 1000.0;
            r.framesOver55Ms = times.framesOver(slowFrameMicros);
            // Bins 10 microseconds wide, so a frame of 25 microseconds is counted in bin 2.
            r.frameTimeBins = times.histogram(10.0);
            r.startupMs = times.startMicros / 1000.0;
            r.crashGuardHits = crashGuardHits;
            r.peakMemoryMb = peakResidentMegabytes();
            return r;
        }

        // Totals over a batch, and the results by opponent and map in the order first played.
        struct BatchSummary
        {
            int games = 0;
            Results results;
            // frames counts the module's timed calls and divides the frame time; playedFrames
            // counts the games' frames and gives the speed.
            long long frames = 0, slowFrames = 0, playedFrames = 0;
            double totalMicros = 0.0, maxMicros = 0.0, seconds = 0.0;
            // Negative until the first game is added, since 0 is a speed that a game can really
            // have.
            double slowestSpeed = -1.0;
            std::vector<std::pair<std::string, Results>> byOpponent, byMap, byBoth;

            // Finds the results under key, or appends empty ones. A linear search over a vector
            // keeps the order of first play, which a map would sort away. Appending may move the
            // elements, so use the returned reference at once and do not keep it across another
            // call.
            static Results &entry(std::vector<std::pair<std::string, Results>> &list, const std::string &key)
            {
                for (auto &[k, r] : list)
                    if (k == key) return r;
                return list.emplace_back(key, Results{}).second;
            }

            void add(const std::string &map, const std::string &opponent, const MatchResult &r, const FrameTimes &t, double gameSeconds)
            {
                ++games;
                results.add(r.winner);
                entry(byOpponent, opponent).add(r.winner);
                entry(byMap, map).add(r.winner);
                entry(byBoth, map + ", " + opponent).add(r.winner);
                frames += t.frames;
                // Sums instead of averages, so long games weigh more: 100 frames at 1 ms and 300
                // at 3 ms give a mean of 2.5 ms, not 2 ms.
                totalMicros += t.totalMicros;
                maxMicros = std::max(maxMicros, t.maxMicros);
                slowFrames += t.framesOver(slowFrameMicros);
                playedFrames += r.frames;
                seconds += gameSeconds;
                const double speed = gameSeconds > 0 ? double(r.frames) / gameSeconds : 0.0;
                // The first test lets the first game set the value whatever its speed.
                if (slowestSpeed < 0 || speed < slowestSpeed) slowestSpeed = speed;
            }

            void print(std::ostream &out) const
            {
                // The overall speed is the total of frames over the total of seconds, not the
                // average of the games' speeds. The check on frames avoids dividing by zero.
                out << "summary: " << games << " games, module " << results.text() << "; module frame time mean "
                    << millis(frames ? totalMicros / double(frames) : 0.0) << " ms, max " << millis(maxMicros)
                    << " ms, frames over 55 ms: " << slowFrames << "; " << speedText(playedFrames, seconds) << ", slowest game "
                    << (long long)slowestSpeed << "\n";
                for (const auto &[opponent, r] : byOpponent) out << "summary against " << opponent << ": " << r.text() << "\n";
                for (const auto &[map, r] : byMap) out << "summary on " << map << ": " << r.text() << "\n";
                for (const auto &[both, r] : byBoth) out << "summary on " << both << ": " << r.text() << "\n";
            }
        };
    }

    // Answers the process's exit status: 0 when the request was carried out, 1 when a map,
    // library, file or game setup failed, 2 for a bad command line or when no module library is
    // known. Reports go to out, complaints to err. May change the process's current directory and
    // does not restore it.
    int runCommandLine(const std::vector<std::string> &args, std::ostream &out, std::ostream &err,
                       const std::filesystem::path &defaultModule)
    {
        Options options;
        try
        {
            // Help is looked for before parsing, so it is shown even when other arguments are
            // wrong.
            for (const std::string &arg : args)
            {
                if (arg == "--help" || arg == "-h")
                {
                    out << usage();
                    return 0;
                }
            }
            options = parse(args, defaultModule);
        }
        catch (const UsageError &e)
        {
            err << "kestrimbard-host: " << e.message << "\n" << usage();
            return 2;
        }
        // Listing and drawing come before the check for a module library, so both work in a host
        // that has none.
        if (options.listOpponents)
        {
            for (const std::string &name : opponentNames()) out << name << "\n";
            return 0;
        }
        if (options.drawMap)
        {
            try
            {
                const auto &[map, picture] = *options.drawMap;
                drawMap(resolveMap(map), picture);
                out << "drew " << map << " to " << picture.string() << "\n";
                return 0;
            }
            catch (const std::exception &e)
            {
                err << "kestrimbard-host: " << e.what() << "\n";
                return 1;
            }
        }
        // Empty when --module was not given and the caller had no default to pass.
        if (options.module.empty())
        {
            err << "kestrimbard-host: no module library given and none was built with this host; use --module\n";
            return 2;
        }

        try
        {
            // Paths given on the command line are relative to where the host was started.
            std::vector<MapData> maps;
            // Loads all maps up front, so a misspelt name fails before the first game and not in
            // the middle of a batch. This must also stay ahead of the directory change, as map
            // folders may be given as relative paths.
            for (const std::string &name : options.maps) maps.push_back(resolveMap(name));
            const std::filesystem::path module = std::filesystem::absolute(options.module);
            // Kept because the opponents' library paths are resolved later, when the current
            // directory may be a different one.
            const std::filesystem::path startDir = std::filesystem::current_path();
            // Stays empty when not given, to mark that the default is still to be chosen.
            std::filesystem::path opponentWorkdir = options.opponentWorkdir.empty() ? std::filesystem::path() : std::filesystem::absolute(options.opponentWorkdir);
            if (!options.workdir.empty())
            {
                std::error_code ec;
                if (!std::filesystem::is_directory(options.workdir, ec))
                {
                    err << "kestrimbard-host: " << options.workdir.string() << ": working directory not found\n";
                    return 1;
                }
                // From here on relative paths mean the games' directory: bwapi-data, the module's
                // log, snapshots and the default opponent directory depend on it.
                std::filesystem::current_path(options.workdir);
            }
            // The module reads from bwapi-data/read and writes to bwapi-data/write, as in a tournament set-up.
            std::filesystem::create_directories("bwapi-data/read");
            std::filesystem::create_directories("bwapi-data/write");

            // Loaded once for all games, so the module and its globals live on from one game to
            // the next.
            ModuleLibrary library(module);
            // Each module opponent is a copy of its library of its own, working in its own directory.
            std::vector<std::unique_ptr<ModuleLibrary>> opponentModules;
            // Runs parallel to options.opponents: both vectors must have the same length, because
            // the game loop uses one index for both.
            for (const OpponentChoice &choice : options.opponents)
            {
                if (choice.module.empty())
                {
                    // A null entry keeps the indices aligned and tells the game loop that this
                    // opponent is scripted.
                    opponentModules.emplace_back();
                    continue;
                }
                // Chosen on first need, after the directory change, so it lies inside the games'
                // directory. Further module opponents use the same one.
                if (opponentWorkdir.empty()) opponentWorkdir = std::filesystem::absolute("opponent");
                std::filesystem::create_directories(opponentWorkdir / "bwapi-data/read");
                std::filesystem::create_directories(opponentWorkdir / "bwapi-data/write");
                // Joining with startDir undoes the directory change for a relative path, while an
                // absolute one replaces startDir. The true asks for a private copy; without it, a
                // mirror game would have both sides share one set of globals.
                opponentModules.push_back(std::make_unique<ModuleLibrary>(std::filesystem::absolute(startDir / choice.module),
                                                                          ModuleSetup{true, opponentWorkdir}));
            }

            // Two maps, one opponent and three games make 6, a batch. The cast keeps the product
            // in size_t.
            const bool batch = maps.size() * options.opponents.size() * std::size_t(options.games) > 1;
            BatchSummary summary;
            // Counts finished games over the whole run. It grows only after a game, so the
            // snapshots taken during one use index + 1.
            int index = 0;
            for (const MapData &map : maps)
            {
                for (std::size_t o = 0; o < options.opponents.size(); ++o)
                {
                    const std::string &opponent = options.opponents[o].name;
                    ModuleLibrary *opponentModule = opponentModules[o].get();
                    for (int g = 0; g < options.games; ++g)
                    {
                        // Started before the game is set up, so the reported speed includes
                        // placing units and creating the opponent.
                        const auto gameStart = std::chrono::steady_clock::now();
                        // Counts up from the same start for each map and opponent, so all pairings
                        // meet the same seeds. Unsigned arithmetic wraps: after 4294967295 comes
                        // 0.
                        const std::uint32_t seed = options.seed + std::uint32_t(g);
                        std::optional<BWAPI::Race> race = options.enemyRace;
                        // A module opponent is Protoss whatever --enemy-race says. A scripted one
                        // with a race of its own overrides the option as well; "passive" answers
                        // Random and so leaves the option's race in place.
                        if (opponentModule) race = BWAPI::Races::Protoss;
                        else if (race && opponentRace(opponent) != BWAPI::Races::Random) race = opponentRace(opponent);
                        // The order fixes the player numbers: the module is player 0, which the
                        // results rely on, and the opponent is player 1.
                        std::vector<PlayerSetup> players{PlayerSetup{"Kestrimbard", BWAPI::Races::Protoss, -1}};
                        if (race) players.push_back(PlayerSetup{"Opponent", *race, -1});
                        // Checked per game because the number of players depends on the opponent's
                        // race. A failure ends the whole run, without a summary of the games
                        // already played.
                        if (map.startLocations.size() < players.size())
                        {
                            err << "kestrimbard-host: " << map.name << " has " << map.startLocations.size() << " start locations, too few for "
                                << players.size() << " players\n";
                            return 1;
                        }
                        HostGame game(map, players, seed);
                        game.keepCommandHistory(false);
                        game.placeStartingUnits();
                        // playMatch needs the dynamics installed beforehand. Both receive the same
                        // frame limit and should stay in step.
                        installDynamics(game, options.frames);
                        std::vector<std::unique_ptr<BWAPI::AIModule>> opponents;
                        // The first entry plays as player 1, hence view(1). The vector stays empty
                        // without an opponent or with a module one, which playMatch takes
                        // separately. Being declared after game, it is destroyed first, while the
                        // view it plays through still exists.
                        if (race && !opponentModule) opponents.push_back(makeOpponent(opponent, *game.view(1)));
                        // Must be taken before the game starts: what the log holds beyond this
                        // mark afterwards is counted as this game's.
                        const std::uintmax_t logStart = logMark(moduleFrameStatsLog);
                        std::vector<std::filesystem::path> snapshots;
                        double snapshotSeconds = 0.0;
                        // Runs at the start of each frame and returns at once unless a picture was
                        // asked for. The parameter g hides the loop counter of the same name.
                        // Drawing time is added up so that it can be taken off the game's time.
                        const auto watch = [&](const HostGame &g) {
                            if (!options.snapshots.count(g.frame())) return;
                            const auto start = std::chrono::steady_clock::now();
                            snapshots.push_back(snapshotFile(index + 1, map.name, seed, g.frame()));
                            std::filesystem::create_directories(snapshots.back().parent_path());
                            drawGame(g, snapshots.back());
                            snapshotSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
                        };
                        // Without snapshots an empty function is passed, which spares the game a
                        // call on every frame.
                        const MatchResult result = playMatch(game, &library, opponents, options.frames, opponentModule,
                                                             options.snapshots.empty() ? std::function<void(const HostGame &)>() : watch);
                        const std::vector<std::string> guardLines = crashGuardLinesSince(moduleFrameStatsLog, logStart);
                        const std::string crashGuard = crashGuardText(guardLines);
                        // Pictures are not the game's own time.
                        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - gameStart).count() - snapshotSeconds;
                        const std::string pictures = snapshotText(snapshots, options.snapshots, result.frames);
                        // A reference to the library's times for this one game, so everything
                        // taken from it has to be used before the next game starts.
                        const FrameTimes &times = library.frameTimes();
                        const std::string opponentTimes = opponentModule ? frameTimeText(opponentModule->frameTimes()) : std::string();
                        // Filled for a single game too, but printed only for a batch.
                        summary.add(map.name, race ? opponent : "no opponent", result, times, seconds);
                        ++index;
                        if (!options.resultFile.empty())
                        {
                            // Asks the game and not the local race, which may still be Random; the
                            // record needs the race that was really played.
                            const std::optional<BWAPI::Race> played =
                                game.playerCount() > 1 ? std::optional(game.player(1).race) : std::nullopt;
                            const GameResult record =
                                gameResult(map.name, race ? opponent : "no opponent", played, seed, result, times, int(guardLines.size()));
                            // Written after each game, so the lines of finished games are already
                            // in the file if a later one fails.
                            if (!appendResultLine(options.resultFile, record))
                            {
                                err << "kestrimbard-host: " << options.resultFile.string() << ": cannot write the game's result\n";
                                return 1;
                            }
                        }
                        if (batch)
                        {
                            out << "game " << index << ": " << map.name << ", seed " << seed << ", " << (race ? opponent : "no opponent")
                                << ": winner " << winnerName(game, result) << " after " << result.frames << " frames; " << frameTimeText(times)
                                << "; start-up " << millis(times.startMicros) << " ms"
                                << (opponentModule ? "; opponent module " + opponentTimes : "") << "; " << speedText(result.frames, seconds)
                                << (pictures.empty() ? "" : "; snapshots: " + pictures)
                                << (crashGuard.empty() ? "" : "; module crash guard: " + crashGuard) << "\n";
                            printScores(out, game, result);
                            // A batch prints its line and scores only; the longer report below is
                            // for a single game.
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
                        if (!crashGuard.empty()) out << "module crash guard: " << crashGuard << "\n";
                        if (opponentModule) out << "opponent module frame time: " << opponentTimes << "\n";
                        out << "game speed: " << speedText(result.frames, seconds) << "\n";
                        if (!pictures.empty()) out << "snapshots: " << pictures << "\n";
                        printScores(out, game, result);
                    }
                }
            }
            if (batch) summary.print(out);
            return 0;
        }
        catch (const std::exception &e)
        {
            // Receives the errors of loading maps and libraries as well as those of the file
            // system; their messages already name the cause.
            err << "kestrimbard-host: " << e.what() << "\n";
            return 1;
        }
    }
}
