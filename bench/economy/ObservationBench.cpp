// Reading the mining observation files: a full gather file of 48 fields, each with 40 root states
// whose tries run 60 frames deep with a branch every 10 frames, compressed as the files are, read
// through the decompressing stream; and the compact root decoded on a lookup.
#include "economy/ObservationCoding.h"
#include "economy/ObservationFiles.h"
#include "economy/ZstdStream.h"

#include <benchmark/benchmark.h>
#include <zstd.h>

#include <sstream>

using namespace WorkerMiningOptimization;

namespace
{
    // Builds the node and, by recursion, everything below it. Depths 60, 50 and so on down to 10
    // have two children, so a root of depth 60 ends in 2^6 = 64 leaves and holds 1 + 10 * (2 + 4 +
    // 8 + 16 + 32 + 64) = 1261 nodes.
    GatherPositionObservations trie(int depth, std::int16_t x)
    {
        GatherPositionObservations node;
        node.position = PositionAndVelocity(x, std::int16_t(depth), -20, 5, 100);
        node.count = 20;
        node.probability = 128;
        // In C++ the remainder takes the sign of the dividend, so the key runs from -19 to 0 and
        // fits the 8 bits: depth 59 gives -19, depth 60 gives 0.
        node.arrivalFrames.insert(std::int8_t(-depth % 20), 7);
        node.arrivalWeights.insert(std::int8_t(-depth % 20), 255);
        node.resendArrival.arrivalWeights.insert(4, 200);
        node.resendArrival.arrivalWeights.insert(7, 55);
        if (depth > 0)
        {
            node.children.push_back(trie(depth - 1, x));
            if (depth % 10 == 0) node.children.push_back(trie(depth - 1, std::int16_t(x + 1)));
        }
        return node;
    }

    std::string gatherFile(RecordForm form)
    {
        ObservationWriter w;
        w.count(48);
        for (int tile = 0; tile < 48; ++tile)
        {
            w.u8(std::uint8_t(tile)), w.u8(10);
            w.count(40);
            for (int root = 0; root < 40; ++root) writeGatherNode(w, form, trie(60, std::int16_t(root * 3)));
        }
        // Room for the worst case first, so that the compressor cannot run out of space; the
        // returned size then cuts off the unused tail.
        std::string out(ZSTD_compressBound(w.out.size()), '\0');
        out.resize(ZSTD_compress(out.data(), out.size(), w.out.data(), w.out.size(), 4));
        return out;
    }

    void BM_ReadFullGatherFile(benchmark::State &state)
    {
        const std::string file = gatherFile(RecordForm::Full);
        for (auto _ : state)
        {
            // Reading consumes the stream, so each pass needs a new one. Copying the compressed
            // bytes and destroying the filled table fall inside the timing too.
            std::stringbuf source(file, std::ios::in);
            zstd::istreambuf decompressed(&source);
            std::map<TilePosition, ByState<GatherPositionObservations>> table;
            benchmark::DoNotOptimize(ObservationDataFiles::readGatherFile(decompressed, true, table));
        }
        state.counters["compressed_kB"] = double(file.size()) / 1024;
    }
    BENCHMARK(BM_ReadFullGatherFile)->Unit(benchmark::kMillisecond);

    void BM_DecodeCompactRoot(benchmark::State &state)
    {
        ObservationWriter w;
        writeGatherNode(w, RecordForm::Compact, trie(60, 0));
        for (auto _ : state)
        {
            GatherPositionObservations node;
            // Starts again at the first byte; no decompression is part of this timing.
            ObservationReader reader(w.out);
            readGatherNode(reader, RecordForm::Compact, node);
            benchmark::DoNotOptimize(node.children.size());
        }
        state.counters["bytes"] = double(w.out.size());
    }
    BENCHMARK(BM_DecodeCompactRoot)->Unit(benchmark::kMicrosecond);
}

BENCHMARK_MAIN();
