/*
 * Loads a map from a folder of six text files and rejects malformed input with a MapLoadError that
 * names the file and, for content errors, the line. loadMapFolder reads the files into strings,
 * and parseMapFolder turns those strings into a MapData without touching the disk. The map size
 * from mapinfo.txt must be parsed first, because it fixes the grid dimensions and the bounds for
 * start locations and neutrals. The parsers share LineReader for line numbers and parseInts for
 * splitting and converting values.
 */
#include "host/MapLoader.h"

#include "QuotedToken.h"

#include <cerrno>
#include <charconv>
#include <fcntl.h>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace host
{
    namespace
    {
        // A unit's resource amount is held in 16 bits by the game, so a field or geyser holds at most
        // 65535; a larger amount in a map file could not have come from a real map.
        constexpr int maxResources = 65535;

        // The largest map's walk-tile grid takes about 2 MB; a map file far beyond that is not one.
        constexpr long long maxFileBytes = 16ll * 1024 * 1024;

        // The whole file. Only a regular file below the size limit is read: a pipe or device of that
        // name would block or never end, so it is refused before it is opened for good.
        std::string readMapFile(const std::filesystem::path &path)
        {
            const std::string name = path.string();
            struct stat info{};
            if (::stat(name.c_str(), &info) != 0) throw MapLoadError(name + ": cannot open file");
            if (!S_ISREG(info.st_mode)) throw MapLoadError(name + ": not a regular file");
            // The name may point to something else by now, so O_NONBLOCK keeps the open from
            // hanging on a pipe, and the type is checked again on the descriptor itself.
            const int fd = ::open(name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
            if (fd < 0) throw MapLoadError(name + ": cannot open file");
            std::string text;
            // The results are kept in flags rather than thrown at once, so that the descriptor is
            // closed before an error is reported.
            const bool regular = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
            const bool small = regular && info.st_size <= maxFileBytes;
            bool readError = false;
            if (small)
            {
                char buffer[65536];
                while (true)
                {
                    const ssize_t n = ::read(fd, buffer, sizeof(buffer));
                    // A signal may interrupt the read before any data arrives; that is no error,
                    // and the read is repeated.
                    if (n < 0 && errno == EINTR) continue;
                    if (n < 0) readError = true;
                    if (n <= 0) break;
                    text.append(buffer, std::size_t(n));
                    // The file can grow after its size was taken, so the limit is also applied to
                    // what was actually read. At most one buffer beyond the limit is held before
                    // the loop stops.
                    if (text.size() > std::size_t(maxFileBytes)) break;
                }
            }
            ::close(fd);
            if (!regular) throw MapLoadError(name + ": not a regular file");
            if (!small || text.size() > std::size_t(maxFileBytes)) throw MapLoadError(name + ": larger than 16 MB, not a map file");
            if (readError) throw MapLoadError(name + ": read error");
            return text;
        }

        // Reads a file's text line by line, keeping the line number for error messages.
        class LineReader
        {
        public:
            // The path serves only the error messages; the content comes from text, which the
            // stream copies.
            LineReader(const std::filesystem::path &path, const std::string &text) : path_(path), in_(text) {}

            // Next line without its line ending; false at the end of the file.
            bool next(std::string &line)
            {
                // A newline at the very end of the text doesn't produce an extra empty line, so "1
                // 0\n" counts as one line.
                if (!std::getline(in_, line)) return false;
                ++lineNumber_;
                // getline removes only the line feed, so files with Windows line endings would
                // otherwise keep a carriage return, which fails the hash check and the number
                // parser.
                if (!line.empty() && line.back() == '\r') line.pop_back();
                return true;
            }

            // Reports the line returned by the last next(), so it suits errors in a line that was
            // read, not a line that is missing.
            [[noreturn]] void fail(const std::string &reason) const
            {
                throw MapLoadError(path_.string() + ":" + std::to_string(lineNumber_) + ": " + reason);
            }

            // Expects that only blank lines remain.
            void expectEnd(const std::string &what)
            {
                std::string line;
                while (next(line))
                {
                    if (line.find_first_not_of(" \t") != std::string::npos) fail("unexpected line after " + what);
                }
            }

            // Number of the last line read, counting from 1, or 0 before the first.
            int lineNumber() const { return lineNumber_; }

        private:
            std::filesystem::path path_;
            std::istringstream in_;
            int lineNumber_ = 0;
        };

        // Splits a line at spaces and tabs and converts each piece to an int. A blank line gives
        // an empty vector, which callers treat either as a wrong count or as a line to skip. The
        // column in error messages counts values from 1, not characters.
        std::vector<int> parseInts(LineReader &reader, const std::string &line)
        {
            std::vector<int> values;
            std::size_t pos = 0;
            int column = 0;
            while (true)
            {
                pos = line.find_first_not_of(" \t", pos);
                if (pos == std::string::npos) break;
                std::size_t end = line.find_first_of(" \t", pos);
                if (end == std::string::npos) end = line.size();
                ++column;
                int value = 0;
                const char *first = line.data() + pos;
                const char *last = line.data() + end;
                // from_chars ignores the locale and doesn't throw. It accepts a minus sign but not
                // a plus sign, and stops at the first character that doesn't fit, so "12x" yields
                // 12 with ptr short of last and is rejected.
                auto [ptr, ec] = std::from_chars(first, last, value);
                if (ec != std::errc() || ptr != last)
                {
                    const std::string token = quotedToken(line.substr(pos, end - pos));
                    // Only a token that is a number throughout is called out of range: 99999999999
                    // gets this message, while 99999999999x is reported as non-numeric.
                    if (ec == std::errc::result_out_of_range && ptr == last)
                        reader.fail("value " + token + " in column " + std::to_string(column) + " is out of range");
                    reader.fail("non-numeric value " + token + " in column " + std::to_string(column));
                }
                values.push_back(value);
                pos = end;
            }
            return values;
        }

        // A grid file: exactly `rows` lines of `columns` values in [0, maxValue].
        void readGrid(const std::filesystem::path &path, const std::string &text, int columns, int rows, int maxValue,
                      std::vector<std::uint8_t> &out)
        {
            LineReader reader(path, text);
            out.assign(std::size_t(columns) * rows, 0);
            std::string line;
            for (int row = 0; row < rows; ++row)
            {
                if (!reader.next(line))
                {
                    throw MapLoadError(path.string() + ":" + std::to_string(reader.lineNumber() + 1) + ": expected " +
                                       std::to_string(rows) + " rows, the file ends after " + std::to_string(row));
                }
                std::vector<int> values = parseInts(reader, line);
                if (int(values.size()) != columns)
                {
                    reader.fail("expected " + std::to_string(columns) + " values, found " + std::to_string(values.size()));
                }
                for (int x = 0; x < columns; ++x)
                {
                    // The range check must precede the narrowing to eight bits, which would turn
                    // 256 into a valid-looking 0.
                    if (values[x] < 0 || values[x] > maxValue)
                    {
                        reader.fail("value " + std::to_string(values[x]) + " in column " + std::to_string(x + 1) +
                                    " is out of range 0.." + std::to_string(maxValue));
                    }
                    out[std::size_t(row) * columns + x] = std::uint8_t(values[x]);
                }
            }
            reader.expectEnd(std::to_string(rows) + " rows");
        }

        // True for exactly 40 characters from 0-9 and a-f, the form MapBuilder's content hash also
        // has. Upper-case digits and trailing blanks are refused.
        bool isLowerHex(const std::string &s)
        {
            if (s.size() != 40) return false;
            for (char c : s)
            {
                if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
            }
            return true;
        }

        // Expects the hash, the map file name and the size on three lines in that order. The
        // messages for missing lines carry fixed line numbers, because no line was read that
        // fail() could refer to.
        void readMapInfo(const std::filesystem::path &path, const std::string &text, MapData &map)
        {
            LineReader reader(path, text);
            std::string line;
            if (!reader.next(line)) throw MapLoadError(path.string() + ":1: missing map hash");
            if (!isLowerHex(line)) reader.fail("map hash must be 40 lower-case hexadecimal characters, not " + quotedToken(line));
            map.hash = line;
            if (!reader.next(line)) throw MapLoadError(path.string() + ":2: missing map file name");
            if (line.empty()) reader.fail("empty map file name");
            // Taken as it stands, inner and outer spaces included; only an empty line is refused.
            map.fileName = line;
            if (!reader.next(line)) throw MapLoadError(path.string() + ":3: missing map size");
            std::vector<int> size = parseInts(reader, line);
            if (size.size() != 2) reader.fail("expected width and height in tiles");
            // These bounds also cap the memory taken by the grids, whose sizes are computed from
            // width and height: at 256 x 256 the walk grid has 1024 x 1024 entries.
            if (size[0] < 1 || size[1] < 1 || size[0] > 256 || size[1] > 256)
            {
                reader.fail("map size " + std::to_string(size[0]) + " x " + std::to_string(size[1]) + " is out of range 1..256 tiles");
            }
            map.width = size[0];
            map.height = size[1];
            reader.expectEnd("the map size");
        }

        // One x and y pair per line, kept in file order. Blank lines are skipped anywhere, and an
        // empty file simply gives no start locations. The bounds check needs the map size to be
        // set already.
        void readStartLocations(const std::filesystem::path &path, const std::string &text, MapData &map)
        {
            LineReader reader(path, text);
            std::string line;
            while (reader.next(line))
            {
                std::vector<int> v = parseInts(reader, line);
                if (v.empty()) continue;
                if (v.size() != 2) reader.fail("expected tile x and y");
                if (!map.tileInside(v[0], v[1])) reader.fail("start location outside the map");
                map.startLocations.emplace_back(v[0], v[1]);
            }
        }

        // One unit per line, six values each, with blank lines skipped. The unit is added only
        // after every check has passed.
        void readNeutrals(const std::filesystem::path &path, const std::string &text, MapData &map)
        {
            LineReader reader(path, text);
            std::string line;
            while (reader.next(line))
            {
                std::vector<int> v = parseInts(reader, line);
                if (v.empty()) continue;
                if (v.size() != 6) reader.fail("expected type id, resources, tile x, tile y, width and height");
                NeutralData n;
                n.typeId = v[0];
                n.resources = v[1];
                n.topLeft = BWAPI::TilePosition(v[2], v[3]);
                n.tileWidth = v[4];
                n.tileHeight = v[5];
                if (n.typeId < 0 || n.typeId > 232) reader.fail("unit type id " + std::to_string(n.typeId) + " is out of range 0..232");
                if (n.resources < 0 || n.resources > maxResources)
                {
                    reader.fail("resources " + std::to_string(n.resources) + " are out of range 0.." + std::to_string(maxResources));
                }
                // Bounding the footprint here also keeps the edge sums below small.
                if (n.tileWidth < 1 || n.tileHeight < 1 || n.tileWidth > 8 || n.tileHeight > 8)
                {
                    reader.fail("footprint " + std::to_string(n.tileWidth) + " x " + std::to_string(n.tileHeight) +
                                " is out of range 1..8 tiles");
                }
                // The whole footprint must lie on the map, not only its corner: everything that marks
                // the ground under a neutral indexes the map's grids with it.
                const bool cornerInside = map.tileInside(n.topLeft.x, n.topLeft.y);
                // The corner test comes first, so the sums are formed only for positions on the
                // map and can't overflow. On a 128-tile-wide map a 4-wide unit at x = 124 ends at
                // 128 and passes; at 125 it reaches 129 and is refused.
                if (!cornerInside || n.topLeft.x + n.tileWidth > map.width || n.topLeft.y + n.tileHeight > map.height)
                {
                    reader.fail(std::string(cornerInside ? "footprint runs past the map edge" : "unit outside the map") + ": " +
                                std::to_string(n.tileWidth) + " x " + std::to_string(n.tileHeight) + " tiles at (" +
                                std::to_string(n.topLeft.x) + ", " + std::to_string(n.topLeft.y) + ") on a " +
                                std::to_string(map.width) + " x " + std::to_string(map.height) + " map");
                }
                map.neutrals.push_back(n);
            }
        }
    }

    // The folder supplies only the map's name and the paths shown in messages, so text from
    // another source can be parsed the same way.
    MapData parseMapFolder(const MapFolderText &files, const std::filesystem::path &folder)
    {
        MapData map;
        map.name = folder.filename().string();
        // A path with a trailing slash has an empty last component, so the name comes from its
        // parent: "maps/Test/" gives "Test".
        if (map.name.empty()) map.name = folder.parent_path().filename().string();
        readMapInfo(folder / "mapinfo.txt", files.mapInfo, map);
        // Each tile has 4 x 4 walk tiles, so this grid has four times the columns and rows of the
        // other two.
        readGrid(folder / "walkable.txt", files.walkable, map.width * 4, map.height * 4, 1, map.walkable);
        readGrid(folder / "buildable.txt", files.buildable, map.width, map.height, 1, map.buildable);
        readGrid(folder / "groundheight.txt", files.groundHeight, map.width, map.height, 5, map.groundHeight);
        readStartLocations(folder / "startlocations.txt", files.startLocations, map);
        readNeutrals(folder / "neutrals.txt", files.neutrals, map);
        return map;
    }

    // Reads all six files before parsing any, so a missing neutrals.txt is reported ahead of a
    // mistake in mapinfo.txt. Every file must exist, even if it has no entries.
    MapData loadMapFolder(const std::filesystem::path &folder)
    {
        std::error_code ec;
        // The overload with an error code doesn't throw, so a folder that can't be examined is
        // reported as a MapLoadError like other failures.
        if (!std::filesystem::is_directory(folder, ec)) throw MapLoadError(folder.string() + ": map folder not found");

        MapFolderText files;
        files.mapInfo = readMapFile(folder / "mapinfo.txt");
        files.walkable = readMapFile(folder / "walkable.txt");
        files.buildable = readMapFile(folder / "buildable.txt");
        files.groundHeight = readMapFile(folder / "groundheight.txt");
        files.startLocations = readMapFile(folder / "startlocations.txt");
        files.neutrals = readMapFile(folder / "neutrals.txt");
        return parseMapFolder(files, folder);
    }
}
