#include "economy/ObservationFiles.h"

#include "economy/ObservationCoding.h"
#include "economy/ZstdStream.h"
#include "shell/DataFiles.h"

#include <BWAPI/Game.h>

#include <new>
#include <stdexcept>

using namespace WorkerMiningOptimization;

namespace ObservationDataFiles
{
    namespace
    {
        std::string parameterSuffix(const std::string &base)
        {
            if (base == "gatherpositions") return "_12_5";
            if (base == "returnpositions" || base == "resources") return "_15_5";
            return "";
        }

        // Tiles in any order; a repeated tile keeps its first content, the later one still read.
        template <class Table, class ReadContent> bool readTiles(ObservationReader &reader, Table &table, ReadContent readContent)
        {
            const std::uint32_t tiles = reader.count();
            for (std::uint32_t i = 0; i < tiles && !reader.failed(); ++i)
            {
                const std::uint8_t x = reader.u8();
                const std::uint8_t y = reader.u8();
                typename Table::mapped_type content{};
                readContent(content);
                if (reader.failed()) break;
                table.emplace_hint(table.end(), TilePosition(x, y), std::move(content));
            }
            return !reader.failed();
        }

        // Nodes of one tile, each keyed by its own state; a repeated state keeps the first node.
        template <class Node, class ReadNode> void readNodes(ObservationReader &reader, ByState<Node> &nodes, ReadNode readNode)
        {
            const std::uint32_t n = reader.count();
            for (std::uint32_t i = 0; i < n && !reader.failed(); ++i)
            {
                Node node;
                readNode(node);
                if (reader.failed()) break;
                const PositionAndVelocity key = node.position;
                nodes.try_emplace(key, std::move(node));
            }
        }
    }

    std::string baseFileName(const std::string &base, const std::string &mapHash, int latency, bool full)
    {
        return base + "_" + mapHash + "_lf" + std::to_string(latency) + parameterSuffix(base) + (full ? ".full" : "");
    }

    std::pair<std::string, bool> fileName(const std::string &base, bool preferFull)
    {
        const std::string hash = BWAPI::BroodwarPtr->mapHash();
        const int latency = BWAPI::BroodwarPtr->getLatencyFrames();
        const std::string compact = DataFiles::resolvePath(baseFileName(base, hash, latency, false), "bin.zstd", false);
        const std::string full = DataFiles::resolvePath(baseFileName(base, hash, latency, true), "bin.zstd", false);
        if (preferFull) return full.empty() ? std::make_pair(compact, false) : std::make_pair(full, true);
        return compact.empty() ? std::make_pair(full, !full.empty()) : std::make_pair(compact, false);
    }

    bool readGatherFile(std::streambuf &source, bool full, std::map<TilePosition, ByState<GatherPositionObservations>> &table)
    {
        ObservationReader reader(source);
        const RecordForm form = full ? RecordForm::Full : RecordForm::Compact;
        return readTiles(reader, table, [&](ByState<GatherPositionObservations> &nodes) {
            readNodes(reader, nodes, [&](GatherPositionObservations &node) { readGatherNode(reader, form, node); });
        });
    }

    bool readReturnFile(std::streambuf &source, bool full, std::map<TilePosition, ByState<ReturnPositionObservations>> &table)
    {
        ObservationReader reader(source);
        const RecordForm form = full ? RecordForm::Full : RecordForm::Compact;
        return readTiles(reader, table, [&](ByState<ReturnPositionObservations> &nodes) {
            readNodes(reader, nodes, [&](ReturnPositionObservations &node) { readReturnNode(reader, form, node); });
        });
    }

    bool readCompactFile(std::streambuf &source, std::map<TilePosition, ByState<std::string>> &table)
    {
        ObservationReader reader(source);
        return readTiles(reader, table, [&](ByState<std::string> &entries) {
            const std::uint32_t n = reader.count();
            for (std::uint32_t i = 0; i < n && !reader.failed(); ++i)
            {
                const PositionAndVelocity key = readPositionAndVelocity(reader);
                std::string encoded = reader.bytes(reader.count());
                if (reader.failed()) break;
                entries.try_emplace(key, std::move(encoded));
            }
        });
    }

    bool readTenDistanceFile(std::streambuf &source, decltype(tenDistancePositions) &table)
    {
        ObservationReader reader(source);
        return readTiles(reader, table, [&](auto &states) {
            const std::uint32_t n = reader.count();
            for (std::uint32_t i = 0; i < n && !reader.failed(); ++i)
            {
                const PositionAndVelocity key = readPositionAndVelocity(reader);
                if (!reader.failed()) states.insert(key);
            }
        });
    }

    bool readResourceFile(std::streambuf &source, bool full, decltype(resourceObservations) &table)
    {
        ObservationReader reader(source);
        const RecordForm form = full ? RecordForm::Full : RecordForm::Compact;
        const bool ok = readTiles(reader, table, [&](ResourceObservations &observations) {
            readResourceTiming(reader, form, observations.oneWorker);
            readResourceTiming(reader, form, observations.twoWorkers);
            const std::uint32_t n = reader.count(4);
            for (std::uint32_t i = 0; i < n && !reader.failed(); ++i) readResourceTiming(reader, form, observations.initialWorkers.emplace_back());
        });
        for (auto &[tile, observations] : table) observations.tile = tile;
        return ok;
    }

    template <class Table, class Read> bool loadFile(const std::string &path, Table &table, Read read)
    {
        table.clear();
        if (path.empty()) return false;
        bool ok = false;
        try
        {
            zstd::ifstream stream(path);
            if (stream.good()) ok = read(*stream.rdbuf(), table);
        }
        catch (const zstd::exception &)
        {
        }
        catch (const std::bad_alloc &)
        {
        }
        catch (const std::ios_base::failure &)
        {
        }
        // A damaged file is refused whole: play goes on as without it.
        if (!ok) table.clear();
        return ok;
    }
}

namespace WorkerMiningOptimization
{
    void initialize()
    {
        using namespace ObservationDataFiles;
        gatherTracking.clear();
        returnTracking.clear();

        const std::string hash = BWAPI::BroodwarPtr->mapHash();
        if (hash == loadedMapHash) return;

        const auto loadNodes = [](const std::pair<std::string, bool> &chosen, auto &table, auto read) {
            table.clear();
            if (chosen.second) loadFile(chosen.first, table, [&](std::streambuf &s, auto &t) { return read(s, true, t); });
        };
        const auto loadCompact = [](const std::pair<std::string, bool> &chosen, auto &table) {
            table.clear();
            if (!chosen.second && !chosen.first.empty()) loadFile(chosen.first, table, readCompactFile);
        };

        loadNodes(fileName("gatherpositions", true), gatherObservations, readGatherFile);
        if (gatherObservations.empty()) loadCompact(fileName("gatherpositions", false), compactGatherObservations);

        loadFile(fileName("10distance", false).first, tenDistancePositions, readTenDistanceFile);

        loadNodes(fileName("returnpositions", true), returnObservations, readReturnFile);
        if (returnObservations.empty()) loadCompact(fileName("returnpositions", false), compactReturnObservations);

        const auto resources = fileName("resources", false);
        loadFile(resources.first, resourceObservations,
                 [&](std::streambuf &s, auto &t) { return readResourceFile(s, resources.second, t); });

        loadedMapHash = hash;
    }
}
