// Fuzz target of the mining observation file reader: the first byte chooses the layout, the rest
// is the file as it lies on disk (zstd-compressed or plain). The harness reads it through the
// decompressing stream as a game start would, and holds the reader to what the bytes can carry:
// every record it keeps took at least one byte of the decompressed input.
#include "economy/ObservationCoding.h"
#include "economy/ObservationFiles.h"
#include "economy/ZstdStream.h"

#include <cstdio>
#include <cstdlib>
#include <sstream>

using namespace WorkerMiningOptimization;

namespace
{
    // abort() raises a signal that libFuzzer reports as a crash, keeping the input that caused it.
    [[noreturn]] void finding(const char *what, std::size_t records, std::size_t bytes)
    {
        std::fprintf(stderr, "finding: %s: %zu records from %zu bytes\n", what, records, bytes);
        std::abort();
    }

    // Counts the bytes the reader took from the decompressed stream.
    struct CountingBuffer : std::streambuf
    {
        explicit CountingBuffer(std::streambuf &source) : source(source) {}
        // Bytes are counted when the reader takes them through sgetn(), which lands here. No get
        // area is set, so single-character calls such as sbumpc() would reach the base class and
        // report end of file.
        std::streamsize xsgetn(char *out, std::streamsize n) override
        {
            const std::streamsize got = source.sgetn(out, n);
            // A negative result adds nothing; converted to std::size_t it would become a huge
            // count.
            taken += std::size_t(got > 0 ? got : 0);
            return got;
        }
        std::streambuf &source;
        std::size_t taken = 0;
    };

    // Counts the nodes at this level and below but not the entries they hold: a node with two leaf
    // children makes 3.
    template <class Node> std::size_t nodesBelow(const std::vector<Node> &nodes)
    {
        std::size_t n = nodes.size();
        for (const Node &node : nodes) n += nodesBelow(node.children);
        return n;
    }

    // A node counts 1 plus each entry of its arrival tables, so a leaf with two arrival frames and
    // nothing else counts 3. Second resends count as bare nodes, without their entries.
    std::size_t records(const GatherPositionObservations &node)
    {
        std::size_t n = 1 + node.arrivalFrames.size() + node.arrivalWeights.size() + node.resendArrival.arrivalWeights.size() +
                        node.resendArrival.arrivalFrames.size() + nodesBelow(node.secondResends);
        for (const auto &child : node.children) n += records(child);
        return n;
    }

    std::size_t records(const ReturnPositionObservations &node)
    {
        std::size_t n = 1 + node.arrival.arrivalWeights.size() + node.arrival.arrivalFrames.size() +
                        node.resendArrival.arrivalWeights.size() + node.resendArrival.arrivalFrames.size();
        for (const auto &child : node.children) n += records(child);
        return n;
    }

    // One record per tile plus what `count` finds in it: two tiles holding 3 records each make 8.
    template <class Table, class Count> std::size_t tableRecords(const Table &table, Count count)
    {
        std::size_t n = table.size();
        for (const auto &[tile, content] : table) n += count(content);
        return n;
    }
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size == 0) return 0;
    // The remainder gives each byte value a layout, so no input is wasted on a bad selector: 9
    // reads as layout 1.
    const int layout = data[0] % 8;
    std::stringbuf file(std::string(reinterpret_cast<const char *>(data + 1), size - 1), std::ios::in);
    // The buffers form a chain: `counted` pulls from `decompressed`, which pulls from `file`. Each
    // refers to the one before it, so they must be declared in this order. Counting comes after
    // decompression because a small compressed file may rightly expand into many records.
    zstd::istreambuf decompressed(&file);
    CountingBuffer counted(decompressed);

    std::size_t kept = 0;
    try
    {
        switch (layout)
        {
        case 0:
        case 1:
        {
            std::map<TilePosition, ByState<GatherPositionObservations>> table;
            ObservationDataFiles::readGatherFile(counted, layout == 0, table);
            kept = tableRecords(table, [](const auto &nodes) {
                std::size_t n = 0;
                for (const auto &[key, node] : nodes) n += records(node);
                return n;
            });
            break;
        }
        case 2:
        case 3:
        {
            std::map<TilePosition, ByState<ReturnPositionObservations>> table;
            ObservationDataFiles::readReturnFile(counted, layout == 2, table);
            kept = tableRecords(table, [](const auto &nodes) {
                std::size_t n = 0;
                for (const auto &[key, node] : nodes) n += records(node);
                return n;
            });
            break;
        }
        case 4:
        {
            std::map<TilePosition, ByState<std::string>> table;
            ObservationDataFiles::readCompactFile(counted, table);
            kept = tableRecords(table, [](const auto &entries) {
                std::size_t n = 0;
                // The stored bytes count as well as the entry, so a string longer than the input
                // could supply is also caught.
                for (const auto &[key, bytes] : entries) n += 1 + bytes.size();
                return n;
            });
            // The encoded roots are decoded on lookup in play: decode each as a lookup would.
            for (const auto &[tile, entries] : table)
                for (const auto &[key, bytes] : entries)
                {
                    // The bytes are arbitrary, so they are decoded as both kinds of node. Each
                    // decoding gets its own reader, since the first has already moved through the
                    // bytes.
                    GatherPositionObservations gather;
                    ObservationReader reader(bytes);
                    readGatherNode(reader, RecordForm::Compact, gather);
                    // The extra 1 is the root, which exists even when there are no bytes: an empty
                    // string gives 1 record against a limit of 1.
                    if (records(gather) > bytes.size() + 1) finding("decoded root beyond its bytes", records(gather), bytes.size());
                    ReturnPositionObservations back;
                    ObservationReader returnReader(bytes);
                    readReturnNode(returnReader, RecordForm::Compact, back);
                    if (records(back) > bytes.size() + 1) finding("decoded root beyond its bytes", records(back), bytes.size());
                }
            break;
        }
        case 5:
        {
            // decltype borrows the type of the global table; the run fills a local one, so nothing
            // carries over to the next input.
            decltype(tenDistancePositions) table;
            ObservationDataFiles::readTenDistanceFile(counted, table);
            kept = tableRecords(table, [](const auto &states) { return states.size(); });
            break;
        }
        default:
        {
            decltype(resourceObservations) table;
            ObservationDataFiles::readResourceFile(counted, layout == 6, table);
            kept = tableRecords(table, [](const auto &o) { return o.initialWorkers.size(); });
            break;
        }
        }
    }
    catch (const zstd::exception &)
    {
        // Damaged compressed data: the loader refuses the file.
        return 0;
    }
    // One record beyond the bytes taken is allowed: with 0 bytes, 1 record passes and 2 are a
    // finding. Damaged compressed data has returned before this check.
    if (kept > counted.taken + 1) finding("records beyond the input", kept, counted.taken);
    return 0;
}
