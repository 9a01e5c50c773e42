// The layouts of the mining observation files, decoded into the tables' types.
#include "economy/ObservationCoding.h"
#include "economy/ObservationFiles.h"

using namespace WorkerMiningOptimization;

namespace ObservationDataFiles
{
    namespace
    {
        // Tiles in any order; a repeated tile keeps its first content, the later one still read.
        template <class Table, class ReadContent> bool readTiles(ObservationReader &reader, Table &table, ReadContent readContent)
        {
            const std::uint32_t tiles = reader.count();
            for (std::uint32_t i = 0; i < tiles && !reader.failed(); ++i)
            {
                const std::uint8_t x = reader.u8();
                const std::uint8_t y = reader.u8();
                // The content is decoded into a local and enters the table after the failure
                // check, so a tile cut off halfway leaves no partial entry while the tiles before
                // it stay.
                typename Table::mapped_type content{};
                readContent(content);
                if (reader.failed()) break;
                // The hint saves the search when tiles come in ascending order; otherwise this is
                // a normal insertion. Entries already present are not overwritten, so the table
                // has to come in empty for the file's content to win.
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
                // The key is copied out before the node is moved from. The node is read with all
                // its children by now, so the reader stands at the next node even when try_emplace
                // drops a repeated state.
                const PositionAndVelocity key = node.position;
                nodes.try_emplace(key, std::move(node));
            }
        }
    }

    bool readGatherFile(std::streambuf &source, bool full, std::map<TilePosition, ByState<GatherPositionObservations>> &table)
    {
        ObservationReader reader(source);
        // Both variants share the tile and node framing; they differ in the form handed down to
        // readGatherNode.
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
                // The length comes first, then that many bytes. They stay encoded here: lookUp
                // decodes a root when a query asks for its state.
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
                // Checked before the insert, so a key read past the end of the data does not
                // become a state of the set.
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
            // A record that breaks off is already appended by emplace_back, but readTiles then
            // discards the tile's whole content.
            for (std::uint32_t i = 0; i < n && !reader.failed(); ++i) readResourceTiming(reader, form, observations.initialWorkers.emplace_back());
        });
        // readTiles passes the tile to the map as key and not to the content, so the field is
        // filled in here. This runs after a failure too, because the tiles decoded before it stay
        // in the table.
        for (auto &[tile, observations] : table) observations.tile = tile;
        return ok;
    }

}
