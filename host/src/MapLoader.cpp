#include "host/MapLoader.h"

#include <charconv>
#include <fstream>
#include <sstream>
#include <vector>

namespace host
{
    namespace
    {
        // Reads a text file line by line, keeping the line number for error messages.
        class LineReader
        {
        public:
            explicit LineReader(const std::filesystem::path &path) : path_(path), in_(path)
            {
                if (!in_) throw MapLoadError(path_.string() + ": cannot open file");
            }

            // Next line without its line ending; false at the end of the file.
            bool next(std::string &line)
            {
                if (!std::getline(in_, line))
                {
                    if (in_.bad()) throw MapLoadError(path_.string() + ": read error");
                    return false;
                }
                ++lineNumber_;
                if (!line.empty() && line.back() == '\r') line.pop_back();
                return true;
            }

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

            int lineNumber() const { return lineNumber_; }

        private:
            std::filesystem::path path_;
            std::ifstream in_;
            int lineNumber_ = 0;
        };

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
                auto [ptr, ec] = std::from_chars(first, last, value);
                if (ec != std::errc() || ptr != last)
                {
                    reader.fail("non-numeric value '" + line.substr(pos, end - pos) + "' in column " + std::to_string(column));
                }
                values.push_back(value);
                pos = end;
            }
            return values;
        }

        std::filesystem::path fileIn(const std::filesystem::path &folder, const char *name)
        {
            return folder / name;
        }

        // A grid file: exactly `rows` lines of `columns` values in [0, maxValue].
        void readGrid(const std::filesystem::path &path, int columns, int rows, int maxValue, std::vector<std::uint8_t> &out)
        {
            LineReader reader(path);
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
                    if (values[x] < 0 || values[x] > maxValue)
                    {
                        reader.fail("value " + std::to_string(values[x]) + " in column " + std::to_string(x + 1) +
                                    " is outside 0.." + std::to_string(maxValue));
                    }
                    out[std::size_t(row) * columns + x] = std::uint8_t(values[x]);
                }
            }
            reader.expectEnd(std::to_string(rows) + " rows");
        }

        bool isLowerHex(const std::string &s)
        {
            if (s.size() != 40) return false;
            for (char c : s)
            {
                if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
            }
            return true;
        }

        void readMapInfo(const std::filesystem::path &path, MapData &map)
        {
            LineReader reader(path);
            std::string line;
            if (!reader.next(line)) throw MapLoadError(path.string() + ":1: missing map hash");
            if (!isLowerHex(line)) reader.fail("map hash must be 40 lower-case hexadecimal characters");
            map.hash = line;
            if (!reader.next(line)) throw MapLoadError(path.string() + ":2: missing map file name");
            if (line.empty()) reader.fail("empty map file name");
            map.fileName = line;
            if (!reader.next(line)) throw MapLoadError(path.string() + ":3: missing map size");
            std::vector<int> size = parseInts(reader, line);
            if (size.size() != 2) reader.fail("expected width and height in tiles");
            if (size[0] < 1 || size[1] < 1 || size[0] > 256 || size[1] > 256) reader.fail("map size outside 1..256 tiles");
            map.width = size[0];
            map.height = size[1];
            reader.expectEnd("the map size");
        }

        void readStartLocations(const std::filesystem::path &path, MapData &map)
        {
            LineReader reader(path);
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

        void readNeutrals(const std::filesystem::path &path, MapData &map)
        {
            LineReader reader(path);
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
                if (n.typeId < 0 || n.typeId > 232) reader.fail("unknown unit type id " + std::to_string(n.typeId));
                if (n.resources < 0) reader.fail("negative resources");
                if (n.tileWidth < 1 || n.tileHeight < 1 || n.tileWidth > 8 || n.tileHeight > 8) reader.fail("bad footprint");
                if (!map.tileInside(n.topLeft.x, n.topLeft.y)) reader.fail("unit outside the map");
                map.neutrals.push_back(n);
            }
        }
    }

    MapData loadMapFolder(const std::filesystem::path &folder)
    {
        std::error_code ec;
        if (!std::filesystem::is_directory(folder, ec)) throw MapLoadError(folder.string() + ": map folder not found");

        MapData map;
        map.name = folder.filename().string();
        if (map.name.empty()) map.name = folder.parent_path().filename().string();
        readMapInfo(fileIn(folder, "mapinfo.txt"), map);
        readGrid(fileIn(folder, "walkable.txt"), map.width * 4, map.height * 4, 1, map.walkable);
        readGrid(fileIn(folder, "buildable.txt"), map.width, map.height, 1, map.buildable);
        readGrid(fileIn(folder, "groundheight.txt"), map.width, map.height, 5, map.groundHeight);
        readStartLocations(fileIn(folder, "startlocations.txt"), map);
        readNeutrals(fileIn(folder, "neutrals.txt"), map);
        return map;
    }
}
