// The mining observation keys, the files' binary coding (the hand-made vectors, plain and after
// zstd compression), the decompressing stream, the record queries and the loading at game start.
#include "ShellTestSupport.h"

#include "economy/MiningKeys.h"
#include "economy/ObservationCoding.h"
#include "economy/ObservationFiles.h"
#include "economy/WorkerMiningOptimization.h"
#include "economy/ZstdStream.h"
#include "host/HostGame.h"
#include "host/MapBuilder.h"
#include "shell/FrameCounter.h"
#include "units/ResourceImpl.h"

#include <BWAPI/Game.h>

#include <gtest/gtest.h>
#include <zstd.h>

#include <chrono>
#include <cmath>
#include <fstream>
#include <sstream>

using namespace WorkerMiningOptimization;

namespace
{
    // Turns blank-separated hex numbers into bytes; a token that does not start as a hex number
    // makes stoi throw.
    std::string hex(const std::string &text)
    {
        std::string bytes;
        std::istringstream in(text);
        std::string token;
        while (in >> token) bytes.push_back(char(std::stoi(token, nullptr, 16)));
        return bytes;
    }

    std::string compressed(const std::string &plain, int level = 4)
    {
        std::string out(ZSTD_compressBound(plain.size()), '\0');
        out.resize(ZSTD_compress(out.data(), out.size(), plain.data(), plain.size(), level));
        return out;
    }

    std::string written(const std::function<void(ObservationWriter &)> &write)
    {
        ObservationWriter writer;
        write(writer);
        return writer.out;
    }

    // Reads a file's bytes the way the loader does: through the decompressing stream.
    template <class Read> bool readThroughStream(const std::string &content, Read read)
    {
        ShellTest::TempWorkDir dir;
        dir.write("observations.bin.zstd", content);
        zstd::ifstream stream((dir.path() / "observations.bin.zstd").string());
        EXPECT_TRUE(stream.good());
        return read(*stream.rdbuf());
    }

    std::string readAll(const std::string &content)
    {
        ShellTest::TempWorkDir dir;
        dir.write("data", content);
        zstd::ifstream stream((dir.path() / "data").string());
        std::string out;
        char chunk[1000];
        // Chunks of 1000 bytes make longer content cross several reads, and a result of 0 ends the
        // loop. Calling sgetn on the buffer lets a zstd::exception reach the caller, whereas
        // istream::read would catch it and only set badbit.
        for (std::streamsize got; (got = stream.rdbuf()->sgetn(chunk, sizeof chunk)) > 0;) out.append(chunk, std::size_t(got));
        return out;
    }

    const PositionAndVelocity gatherKey(-2, 300, 0, 0, 128);

    // A game in a map of its own hash, with the module clock at 0 and a chosen latency.
    struct ObservationGame
    {
        explicit ObservationGame(const std::string &hash = std::string(40, 'a'), int latency = 3)
            : game(host::MapBuilder(64, 64).name("Observations").hash(hash).room(0, 0, 64, 64).startLocation({10, 10}).build(),
                   {{"Kestrimbard", BWAPI::Races::Protoss, -1}}, 0)
        {
            game.setLatencyFrames(latency);
            game.refresh();
            BWAPI::BroodwarPtr = game.view(0);
            currentFrame = 0;
        }
        // The destructor body runs before the game member is destroyed, so the global pointer is
        // cleared while the game it points to still exists.
        ~ObservationGame() { BWAPI::BroodwarPtr = nullptr; }
        host::HostGame game;
    };

    // Leftover entries from an earlier test could pass for loaded data, so the tables go together
    // with the hash that blocks a reread.
    void forgetLoadedMap()
    {
        loadedMapHash.clear();
        gatherObservations.clear();
        compactGatherObservations.clear();
        returnObservations.clear();
        compactReturnObservations.clear();
        tenDistancePositions.clear();
        resourceObservations.clear();
    }
}

TEST(MiningKeys, TileKeysAreBoundedAndOrdered)
{
    const std::string xMessage = "Failed to construct TilePosition from BWAPI::TilePosition: x out of bounds";
    const std::string yMessage = "Failed to construct TilePosition from BWAPI::TilePosition: y out of bounds";
    struct Case
    {
        int x, y;
        std::string error;
    };
    // 0 and 255 are accepted, -1 and 256 are not. x is checked first, so (-1, -1) reports x
    // although both are out of range.
    for (const Case &c : {Case{255, 0, ""}, Case{0, 255, ""}, Case{256, 0, xMessage}, Case{3, -1, yMessage}, Case{-1, -1, xMessage},
                          Case{3, 256, yMessage}})
    {
        try
        {
            const TilePosition tile = TilePosition::fromTile(c.x, c.y);
            EXPECT_EQ(c.error, "") << c.x << "," << c.y;
            EXPECT_EQ(tile.x, c.x);
            EXPECT_EQ(tile.y, c.y);
        }
        catch (const std::runtime_error &e)
        {
            EXPECT_EQ(e.what(), c.error) << c.x << "," << c.y;
        }
    }
    EXPECT_LT(TilePosition(1, 200), TilePosition(2, 0));
    EXPECT_LT(TilePosition(2, 0), TilePosition(2, 1));
}

TEST(MiningKeys, StateKeyHashIsTheCrcOfItsSevenBytes)
{
    const std::string check = "123456789";
    // 0x29B1 is the standard check value of CRC-16/CCITT-FALSE for these nine digits, so it pins
    // polynomial, start value and bit order at once.
    EXPECT_EQ(crc16CcittFalse(reinterpret_cast<const std::uint8_t *>(check.data()), check.size()), 0x29B1);

    const PositionAndVelocity key(100, 200, -5, 3, 250);
    // The seven bytes are x and y as 16-bit little-endian numbers, two signed velocity bytes and
    // one last byte: 100 is 64 00, 200 is C8 00, -5 is FB, 3 is 03 and 250 is FA. The hash is
    // taken over just these.
    EXPECT_EQ(written([&](ObservationWriter &w) { writePositionAndVelocity(w, key); }), hex("64 00 C8 00 FB 03 FA"));
    EXPECT_EQ(key.hash(), 0xBA22);
    EXPECT_EQ(PositionAndVelocity().hash(), 0xEF3E);

    // Only one of the two equal keys has its hash computed before the comparison, so a stored hash
    // must not take part in equality.
    const PositionAndVelocity cached(100, 200, -5, 3, 250), uncached(100, 200, -5, 3, 250);
    (void)cached.hash();
    EXPECT_EQ(cached, uncached);
    EXPECT_EQ(uncached.hash(), cached.hash());
    EXPECT_FALSE(key == PositionAndVelocity(100, 200, -5, 3, 251));
    EXPECT_TRUE(PositionAndVelocity(5, 0, 0, 0, 0).before(PositionAndVelocity(-1, 0, 0, 0, 0))) << "x compares unsigned";
    EXPECT_TRUE(PositionAndVelocity(5, 5, -1, 0, 0).before(PositionAndVelocity(5, 5, 0, 0, 0))) << "velocities compare signed";
}

TEST(ObservationCoder, CompactCountsTakeTheShortestFormAndReadAnyForm)
{
    struct Case
    {
        std::uint32_t n;
        std::string bytes;
    };
    // The top bits of the first byte choose the form: one byte up to 127, 10 for two bytes up to
    // 16383, 11 for four bytes. 258 is 0x0102 and becomes 81 02. 70196 is 0x11234: C0 holds the
    // topmost bits, 01 the next byte, and the low half 0x1234 follows with its low byte first as
    // 34 12.
    for (const Case &c : {Case{0, "00"}, Case{127, "7F"}, Case{128, "80 80"}, Case{258, "81 02"}, Case{16383, "BF FF"},
                          Case{16384, "C0 00 00 40"}, Case{70196, "C0 01 34 12"}, Case{1073741823, "FF FF FF FF"}})
    {
        EXPECT_EQ(written([&](ObservationWriter &w) { w.count(c.n); }), hex(c.bytes)) << c.n;
        const std::string bytes = hex(c.bytes);
        ObservationReader reader(bytes);
        EXPECT_EQ(reader.count(), c.n);
        EXPECT_FALSE(reader.failed());
    }
    // Four bytes leave 30 bits for the number, so 2 to the power of 30 is the first count that
    // does not fit.
    EXPECT_THROW(ObservationWriter().count(std::size_t(1) << 30), std::length_error);

    const std::string longFive = hex("80 05");
    EXPECT_EQ(ObservationReader(longFive).count(), 5u);

    // A count cut short reads as 0, and so does everything after it.
    const std::string cut = hex("81");
    ObservationReader reader(cut);
    EXPECT_EQ(reader.count(), 0u);
    EXPECT_TRUE(reader.failed());
    EXPECT_EQ(reader.u8(), 0);

    const std::string five = hex("05 07");
    ObservationReader limited(five);
    // The argument is an upper limit: 5 exceeds 4, so the count reads as 0 and the reader fails.
    // The 07 behind it then also reads as 0 although it is present.
    EXPECT_EQ(limited.count(4), 0u);
    EXPECT_TRUE(limited.failed());
    EXPECT_EQ(limited.u8(), 0) << "a failed reader consumes nothing more";
}

TEST(ObservationFiles, HandMadeVectorsDecodePlainAndCompressedAndEncodeAlike)
{
    const std::string tenDistance = hex("01 05 07 01 64 00 C8 00 FB 03 FA");
    // Tile (10, 20), then timings of four bytes that begin with the frames: 2C 01 is 300 and 58 02
    // is 600. The 02 after them counts the starting-worker timings, 90 01 for 400 and 91 01 for
    // 401.
    const std::string compactResources = hex("01 0A 14 2C 01 05 00 58 02 0A 00 02 90 01 03 00 91 01 00 00");
    // The full form puts a 4-byte count and two 8-byte accumulators ahead of the same four bytes,
    // here 1, 2 and 3 for one worker. The closing 00 is an empty starting-worker list.
    const std::string fullResources =
        hex("01 0A 14 01 00 00 00 02 00 00 00 00 00 00 00 03 00 00 00 00 00 00 00 2C 01 05 00 00 00 00 00 00 00 00 00 00 00 00 00 "
            "00 00 00 00 00 00 00 00 58 02 0A 00 00");
    // After the 7-byte key comes probability C8 (200), one arrival frame entry (-3 with 7), one
    // weight entry (-3 with 255), no children, one resend weight entry (4 with 255), the resend's
    // late share 1E (30), an empty list and the node's late share 11 (17). That makes 24 bytes.
    const std::string compactNode = hex("FE FF 2C 01 00 00 80 C8 01 FD 07 00 00 00 01 FD FF 00 01 04 FF 1E 00 11");
    // The 18 ahead of the node is its length, 24 bytes, which lets the reader keep a node as raw
    // bytes without decoding it.
    const std::string compactGather = hex("01 03 04 01 FE FF 2C 01 00 00 80 18") + compactNode;
    const std::string fullGather = hex("01 03 04 01 FE FF 2C 01 00 00 80 09 00 00 00 FF 01 FD 07 00 00 00 01 FD FF 00 00 00 00 00 00 "
                                       "00 00 00 00 00 00 00 01 00 00 00 06 00 00 00 24");
    const std::string compactReturnNode = hex("32 00 3C 00 01 FF 40 FF 00 01 0C FF 4E 50 00 00 00");

    // Both passes expect the same results: content without the zstd magic number goes through the
    // stream unchanged, so plain files are read like compressed ones.
    for (const bool compress : {false, true})
    {
        SCOPED_TRACE(compress ? "compressed" : "plain");
        const auto file = [&](const std::string &plain) { return compress ? compressed(plain) : plain; };

        decltype(tenDistancePositions) ten;
        EXPECT_TRUE(readThroughStream(file(tenDistance), [&](std::streambuf &s) { return ObservationDataFiles::readTenDistanceFile(s, ten); }));
        ASSERT_EQ(ten.size(), 1u);
        EXPECT_EQ(ten.begin()->first, TilePosition(5, 7));
        EXPECT_EQ(ten.begin()->second.count(PositionAndVelocity(100, 200, -5, 3, 250)), 1u);

        decltype(resourceObservations) resources;
        EXPECT_TRUE(readThroughStream(file(compactResources),
                                      [&](std::streambuf &s) { return ObservationDataFiles::readResourceFile(s, false, resources); }));
        ASSERT_EQ(resources.count(TilePosition(10, 20)), 1u);
        ResourceObservations &r = resources[TilePosition(10, 20)];
        EXPECT_EQ(r.tile, TilePosition(10, 20));
        EXPECT_EQ(r.oneWorker.frames, 300);
        EXPECT_EQ(r.oneWorker.framesMargin, 5);
        EXPECT_EQ(r.twoWorkers.frames, 600);
        EXPECT_EQ(r.twoWorkers.framesMargin, 10);
        ASSERT_EQ(r.initialWorkers.size(), 2u);
        EXPECT_EQ(r.initialWorkers[0].frames, 400);
        EXPECT_EQ(r.initialWorkers[0].framesMargin, 3);
        EXPECT_EQ(r.initialWorkers[1].frames, 401);
        EXPECT_EQ(r.initialWorkerTiming(3).frames, 0) << "beyond the stored list: no data";

        resources.clear();
        EXPECT_TRUE(readThroughStream(file(fullResources),
                                      [&](std::streambuf &s) { return ObservationDataFiles::readResourceFile(s, true, resources); }));
        ResourceObservations &full = resources[TilePosition(10, 20)];
        EXPECT_EQ(full.oneWorker.count, 1u);
        EXPECT_EQ(full.oneWorker.accumulatorA, 2u);
        EXPECT_EQ(full.oneWorker.accumulatorB, 3u);
        EXPECT_EQ(full.oneWorker.frames, 300);
        EXPECT_EQ(full.twoWorkers.frames, 600);
        EXPECT_TRUE(full.initialWorkers.empty());
        // Asking for a missing timing gives zero frames and also lengthens the list, here from
        // empty to four entries, so a size check on the stored data has to come before the first
        // such query.
        EXPECT_EQ(full.initialWorkerTiming(2).frames, 0);
        EXPECT_EQ(full.initialWorkers.size(), 4u);

        std::map<TilePosition, ByState<std::string>> compact;
        EXPECT_TRUE(readThroughStream(file(compactGather), [&](std::streambuf &s) { return ObservationDataFiles::readCompactFile(s, compact); }));
        ASSERT_EQ(compact[TilePosition(3, 4)].count(gatherKey), 1u);
        EXPECT_EQ(compact[TilePosition(3, 4)][gatherKey], compactNode);

        std::map<TilePosition, ByState<GatherPositionObservations>> gather;
        EXPECT_TRUE(readThroughStream(file(fullGather), [&](std::streambuf &s) { return ObservationDataFiles::readGatherFile(s, true, gather); }));
        ASSERT_EQ(gather[TilePosition(3, 4)].count(gatherKey), 1u);
        const GatherPositionObservations &node = gather[TilePosition(3, 4)][gatherKey];
        EXPECT_EQ(node.count, 9u);
        EXPECT_EQ(node.probability, 255);
        ASSERT_EQ(node.arrivalFrames.size(), 1u);
        EXPECT_EQ(node.arrivalFrames.entries[0], std::make_pair(std::int8_t(-3), std::uint32_t(7)));
        EXPECT_EQ(node.arrivalWeights.entries[0], std::make_pair(std::int8_t(-3), std::uint8_t(255)));
        EXPECT_TRUE(node.children.empty());
        EXPECT_TRUE(node.resendArrival.arrivalWeights.empty());
        EXPECT_EQ(node.lateDepartures, 1u);
        EXPECT_EQ(node.onTimeDepartures, 6u);
        EXPECT_EQ(node.lateDepartureShare, 36);
        // The tile count, the tile and the state count are written by hand; the state key needs no
        // extra write because the node starts with it.
        EXPECT_EQ(written([&](ObservationWriter &w) {
                      w.count(1);
                      w.u8(3), w.u8(4), w.count(1);
                      writeGatherNode(w, RecordForm::Full, node);
                  }),
                  fullGather);
    }

    GatherPositionObservations node;
    ObservationReader reader(compactNode);
    readGatherNode(reader, RecordForm::Compact, node);
    EXPECT_FALSE(reader.failed());
    EXPECT_EQ(node.position, gatherKey);
    EXPECT_EQ(node.probability, 200);
    EXPECT_EQ(node.resendArrival.arrivalWeights.entries[0], std::make_pair(std::int8_t(4), std::uint8_t(255)));
    EXPECT_EQ(node.resendArrival.lateDepartureShare, 30);
    EXPECT_EQ(node.lateDepartureShare, 17);
    EXPECT_EQ(written([&](ObservationWriter &w) { writeGatherNode(w, RecordForm::Compact, node); }), compactNode);

    ReturnPositionObservations back;
    ObservationReader returnReader(compactReturnNode);
    readReturnNode(returnReader, RecordForm::Compact, back);
    EXPECT_FALSE(returnReader.failed());
    EXPECT_EQ(back.position, PositionAndVelocity(50, 60, 1, -1, 64));
    EXPECT_EQ(back.probability, 255);
    EXPECT_EQ(back.arrival.arrivalWeights.entries[0], std::make_pair(std::uint8_t(12), std::uint8_t(255)));
    EXPECT_EQ(back.arrival.departureSpeeds.extraFramesCode, 78);
    EXPECT_EQ(back.arrival.directDepartureSpeeds.extraFramesCode, 80);
    EXPECT_TRUE(back.resendArrival.arrivalWeights.empty());
    EXPECT_EQ(written([&](ObservationWriter &w) { writeReturnNode(w, RecordForm::Compact, back); }), compactReturnNode);
}

TEST(ObservationFiles, CutOrInvalidContentDecodesWhatCameBeforeAndFails)
{
    // A node cut after its probability: position and probability, everything else empty.
    const std::string cut = hex("FE FF 2C 01 00 00 80 C8");
    GatherPositionObservations node;
    ObservationReader reader(cut);
    // The reader runs out at the first list count. From then on it returns zeros, so the lists
    // stay empty and the late share is 0, while the fields read before the cut are kept.
    readGatherNode(reader, RecordForm::Compact, node);
    EXPECT_TRUE(reader.failed());
    EXPECT_EQ(node.position, gatherKey);
    EXPECT_EQ(node.probability, 200);
    EXPECT_TRUE(node.arrivalWeights.empty());
    EXPECT_TRUE(node.children.empty());
    EXPECT_EQ(node.lateDepartureShare, 0);

    // Five starting-worker timings are more than a field has.
    decltype(resourceObservations) resources;
    const std::string tooMany = hex("01 0A 14 2C 01 05 00 58 02 0A 00 05 90 01 03 00 91 01 00 00");
    EXPECT_FALSE(readThroughStream(tooMany, [&](std::streambuf &s) { return ObservationDataFiles::readResourceFile(s, false, resources); }));

    // A stored count far beyond the bytes present allocates no more than those bytes hold.
    const std::string huge = hex("FE FF 2C 01 00 00 80 C8 00 00 FF FF FF FF") + std::string(64, '\0');
    GatherPositionObservations greedy;
    ObservationReader hugeReader(huge);
    // The four FF bytes are a child count of 1073741823 with only 64 bytes behind them. A child
    // takes at least one byte, so no more than 64 may be built before the reader fails; reserving
    // by the count would ask for a huge block.
    readGatherNode(hugeReader, RecordForm::Compact, greedy);
    EXPECT_TRUE(hugeReader.failed());
    EXPECT_LE(greedy.children.size(), 64u);
    const std::string two = hex("01 02");
    ObservationReader shortString(two);
    EXPECT_EQ(shortString.bytes(0x3FFFFFFF).size(), 2u);
    EXPECT_TRUE(shortString.failed());

    // Children nested deeper than any approach lasts are refused rather than recursed into.
    std::string deep;
    // One record is 11 bytes: a zero key, probability 0, two empty lists and a child count of 1,
    // so the next record is its child and 5000 records nest 5000 deep. Reading them with one call
    // per level could exhaust the stack.
    for (int i = 0; i < 5000; ++i) deep += hex("00 00 00 00 00 00 00 00 00 00 01");
    GatherPositionObservations nested;
    ObservationReader deepReader(deep);
    readGatherNode(deepReader, RecordForm::Compact, nested);
    EXPECT_TRUE(deepReader.failed());
}

TEST(ObservationFiles, RepeatedTilesAndKeysKeepTheFirstAndStayAligned)
{
    // Tile (5,7) twice, then (6,7); the histogram of the node repeats key -3.
    const std::string ten = hex("03 05 07 01 01 00 01 00 00 00 00 05 07 01 02 00 02 00 00 00 00 06 07 01 03 00 03 00 00 00 00");
    decltype(tenDistancePositions) table;
    // Tile (5, 7) appears with state (1, 1) and again with (2, 2). The second group must still be
    // read to its end though it is dropped, otherwise (6, 7) would be looked for at the wrong
    // offset.
    EXPECT_TRUE(readThroughStream(ten, [&](std::streambuf &s) { return ObservationDataFiles::readTenDistanceFile(s, table); }));
    ASSERT_EQ(table.size(), 2u);
    EXPECT_EQ(table[TilePosition(5, 7)].count(PositionAndVelocity(1, 1, 0, 0, 0)), 1u);
    EXPECT_EQ(table[TilePosition(5, 7)].size(), 1u);
    EXPECT_EQ(table[TilePosition(6, 7)].count(PositionAndVelocity(3, 3, 0, 0, 0)), 1u);

    // The frame list holds FD with 7 and FD with 9, and the 7 stays. The closing 11 arrives in the
    // late share only if the dropped entry's bytes were consumed too.
    const std::string node = hex("00 00 00 00 00 00 00 C8 02 FD 07 00 00 00 FD 09 00 00 00 00 00 00 00 00 11");
    GatherPositionObservations decoded;
    ObservationReader reader(node);
    readGatherNode(reader, RecordForm::Compact, decoded);
    EXPECT_FALSE(reader.failed());
    ASSERT_EQ(decoded.arrivalFrames.size(), 1u);
    EXPECT_EQ(decoded.arrivalFrames.entries[0].second, 7u);
    EXPECT_EQ(decoded.lateDepartureShare, 0x11);
}

TEST(ZstdStream, DecompressesFramesAndPassesOtherContentThrough)
{
    EXPECT_EQ(readAll(""), "");
    // These are shorter than the four-byte magic number, so the check for it must cope with
    // content that ends early and still hand out the bytes.
    for (const std::string small : {"a", "ab", "abc"}) EXPECT_EQ(readAll(small), small);

    std::string plain;
    for (int i = 0; i < 5000; ++i) plain += "observation " + std::to_string(i) + "\n";
    const std::string frame = compressed(plain);
    ASSERT_EQ(frame.substr(0, 4), hex("28 B5 2F FD"));
    EXPECT_EQ(readAll(frame), plain);
    std::string notMagic = frame;
    notMagic[0] = 0x29;
    EXPECT_EQ(readAll(notMagic), notMagic);

    EXPECT_EQ(readAll(compressed("first ") + compressed("second")), "first second");
    // 50 2A 4D 18 starts a skippable frame and 03 00 00 00 gives its length; the three bytes that
    // follow are passed over.
    EXPECT_EQ(readAll(hex("50 2A 4D 18 03 00 00 00 01 02 03")), "") << "a skippable frame holds nothing";

    // A frame cut short delivers what it decompressed so far.
    const std::string cut = frame.substr(0, frame.size() / 2);
    const std::string part = readAll(cut);
    EXPECT_EQ(plain.substr(0, part.size()), part);
    EXPECT_LT(part.size(), plain.size());

    try
    {
        // A valid magic number followed by broken content must throw, unlike the frame cut short
        // above, which just ends early.
        readAll(hex("28 B5 2F FD 08 00 00 00 00 00 00 00 00 00 00 00"));
        ADD_FAILURE() << "damaged data was read";
    }
    catch (const zstd::exception &e)
    {
        EXPECT_EQ(std::string(e.what()).rfind("zstd: ", 0), 0u) << e.what();
    }

    EXPECT_FALSE(zstd::ifstream("no/such/file.bin.zstd").good());
}

TEST(ObservationQueries, ArrivalKeysAndPlausibility)
{
    ObservationGame g("", 2);
    const auto node = [](std::vector<std::pair<int, int>> arrival, std::vector<std::pair<int, int>> resend = {}) {
        GatherPositionObservations n;
        for (auto [k, w] : arrival) n.arrivalWeights.insert(std::int8_t(k), std::uint8_t(w));
        for (auto [k, w] : resend) n.resendArrival.arrivalWeights.insert(std::int8_t(k), std::uint8_t(w));
        return n;
    };
    EXPECT_EQ(node({}).mostLikelyArrivalKey(), 100);
    EXPECT_EQ(node({{-3, 200}, {5, 200}}).mostLikelyArrivalKey(), -3);
    EXPECT_EQ(node({{-3, 100}, {5, 200}}).mostLikelyArrivalKey(), 5);
    // A single entry is returned whatever its weight. With two entries of weight 0 there is
    // nothing to choose by, and the result is 100 as for an empty node.
    EXPECT_EQ(node({{7, 0}}).mostLikelyArrivalKey(), 7);
    EXPECT_EQ(node({{7, 0}, {2, 0}}).mostLikelyArrivalKey(), 100);

    const int l = 2;
    struct Case
    {
        GatherPositionObservations n;
        bool plausible;
    };
    // With latency 2 a resend key of 2 * 25 = 50 is accepted and 2 * 26 = 52 is refused, as is a
    // negative one. For direct arrivals -12 passes and -13 does not, and two equally weighted keys
    // may lie 8 apart (-5 and 3) but not 9 (-6 and 3). A node without entries passes.
    for (const auto &[n, plausible] : {Case{node({{-12, 255}}), true}, Case{node({{-13, 255}}), false},
                                       Case{node({{-5, 100}, {3, 100}}), true}, Case{node({{-6, 100}, {3, 100}}), false},
                                       Case{node({}, {{2 * (l + 23), 255}}), true}, Case{node({}, {{2 * (l + 24), 255}}), false},
                                       Case{node({}, {{-1, 255}}), false}, Case{node({}), true}})
        EXPECT_EQ(n.isPlausible(), plausible) << n.mostLikelyArrivalKey();
}

TEST(ObservationQueries, ExpectedFramesFollowTheOrderTimerCycle)
{
    ObservationGame g("", 2);
    // With the game and module clocks together, t = (150 - ((a + L - 7) mod 150)) mod 150.
    const auto atT = [](int t) { return 157 - t - 2; };
    struct Case
    {
        int t;
        double key20;
    };
    // atT turns the wanted t into the frames to pass: t = 10 gives 145, and 150 - (145 + 2 - 7) =
    // 10. The expected value drops from 14 to 13.5 at t = 21, climbs to 20.5 at 28, and is 18 at
    // 29 and at 100.
    for (const Case &c : {Case{10, 14}, Case{20, 14}, Case{21, 13.5}, Case{25, 17.5}, Case{28, 20.5}, Case{29, 18}, Case{100, 18}})
    {
        EXPECT_DOUBLE_EQ(resendArrivalFrames(20, atT(c.t)), c.key20) << c.t;
        EXPECT_DOUBLE_EQ(resendArrivalFrames(21, atT(c.t)), c.key20 + 9) << c.t;
    }

    ReturnArrivalObservations arrival;
    arrival.departureSpeeds.extraFramesCode = 78;
    arrival.directDepartureSpeeds.extraFramesCode = 78;
    const double a = 78 / 19.615 - 4;
    // An unknown countdown (-1) with a reset between: the cycle start at b (m = 0) or elsewhere.
    EXPECT_NEAR(arrival.expectedArrivalFrames(10, 158, -1, 0), 10 + (8 * a + 28) / 8, 1e-9);
    // 28 is the sum of 0 to 7 and 36 the sum of 0 to 8, so the expected values are means over 8
    // and over 9 cases: 10 + a + 3.5, about 13.48, and 10 + a + 4, about 13.98.
    EXPECT_NEAR(arrival.expectedArrivalFrames(10, 160, -1, 0), 10 + (9 * a + 36) / 9, 1e-9);
    EXPECT_NEAR(arrival.expectedArrivalFrames(10, 158, -1, 0), 13.4765, 1e-3);
}

TEST(ObservationQueries, CursorsFollowChildrenAndSecondResends)
{
    auto root = std::make_shared<GatherPositionObservations>();
    root->position = PositionAndVelocity(1, 1, 0, 0, 0);
    root->children.emplace_back().position = PositionAndVelocity(2, 2, 0, 0, 0);
    root->secondResends.emplace_back().position = PositionAndVelocity(3, 3, 0, 0, 0);
    root->secondResends[0].children.emplace_back().position = PositionAndVelocity(4, 4, 0, 0, 0);

    // A cursor holds shared ownership of the root and a plain pointer to the node it stands on.
    // The third member points to a second resend and is null here.
    const GatherObservationCursor start{root, root.get(), nullptr};
    const auto child = start.advance(PositionAndVelocity(2, 2, 0, 0, 0), nullptr);
    ASSERT_TRUE(child);
    EXPECT_EQ(child->gather, &root->children[0]);
    EXPECT_FALSE(start.advance(PositionAndVelocity(3, 3, 0, 0, 0), nullptr));

    const auto second = start.advance(PositionAndVelocity(3, 3, 0, 0, 0), &root->position);
    ASSERT_TRUE(second);
    EXPECT_EQ(second->secondResend, &root->secondResends[0]);
    const auto deeper = second->advance(PositionAndVelocity(4, 4, 0, 0, 0), &root->position);
    ASSERT_TRUE(deeper);
    EXPECT_EQ(deeper->position(), PositionAndVelocity(4, 4, 0, 0, 0));

    // The cursor keeps its decoded root alive after the holder moved on.
    const GatherPositionObservations *kept = root->children.data();
    // The cursors still share ownership, so the tree and the address saved before the reset stay
    // valid. A cursor with only the plain pointer would dangle here.
    root.reset();
    EXPECT_EQ(child->gather, kept);
    EXPECT_EQ(child->position(), PositionAndVelocity(2, 2, 0, 0, 0));
}

TEST(ObservationLoading, ChoosesVariantsAndLoadsOncePerMap)
{
    ShellTest::TempWorkDir dir;
    const std::string hash(40, 'c');
    ObservationGame g(hash, 3);
    forgetLoadedMap();

    const std::string fullGather = hex("01 03 04 01 FE FF 2C 01 00 00 80 09 00 00 00 FF 01 FD 07 00 00 00 01 FD FF 00 00 00 00 00 00 "
                                       "00 00 00 00 00 00 00 01 00 00 00 06 00 00 00 24");
    const std::string compactNode = hex("FE FF 2C 01 00 00 80 C8 01 FD 07 00 00 00 01 FD FF 00 01 04 FF 1E 00 11");
    const std::string compactGather = hex("01 03 04 01 FE FF 2C 01 00 00 80 18") + compactNode;
    const std::string fullName = "bwapi-data/read/gatherpositions_" + hash + "_lf3_12_5.full.bin.zstd";
    const std::string compactName = "bwapi-data/read/gatherpositions_" + hash + "_lf3_12_5.bin.zstd";
    EXPECT_EQ(ObservationDataFiles::baseFileName("10distance", hash, 3, false), "10distance_" + hash + "_lf3");
    EXPECT_EQ(ObservationDataFiles::baseFileName("resources", hash, 2, true), "resources_" + hash + "_lf2_15_5.full");

    dir.write(fullName, compressed(fullGather));
    initialize();
    EXPECT_EQ(gatherObservations.size(), 1u);
    EXPECT_TRUE(compactGatherObservations.empty());

    // Both variants: the full one is read and the compact one is not.
    forgetLoadedMap();
    dir.write(compactName, compressed(compactGather));
    initialize();
    EXPECT_EQ(gatherObservations.size(), 1u);
    EXPECT_TRUE(compactGatherObservations.empty());

    // A full file without tiles lets the compact one in.
    forgetLoadedMap();
    // Byte 00 is a count of zero tiles: the file fills nothing, and that is what makes the loader
    // go on to the compact variant.
    dir.write(fullName, hex("00"));
    initialize();
    EXPECT_TRUE(gatherObservations.empty());
    EXPECT_EQ(compactGatherObservations.size(), 1u);

    const std::string ten = hex("01 03 04 01 64 00 C8 00 FB 03 FA");
    // Plain bytes under a .zstd name, in the write directory. The file is picked up only at the
    // last load below, when the read directory is gone.
    dir.write("bwapi-data/write/10distance_" + hash + "_lf3.bin.zstd", ten);

    // Same map again: nothing is read, even with the files gone.
    std::filesystem::remove_all(dir.path() / "bwapi-data/read");
    // The hash still matches, so this start keeps the compact table though its file is gone, and
    // ignores the ten-distance file that has appeared since.
    initialize();
    EXPECT_EQ(compactGatherObservations.size(), 1u);
    EXPECT_TRUE(tenDistancePositions.empty()) << "not reread on the same map";

    // Another map: all tables replaced; the other latency finds no file.
    forgetLoadedMap();
    // The latency is part of the file name, so at latency 2 the loader looks for _lf2 files and
    // finds none. The map hash is the same as before; clearing the remembered one is what lets the
    // load run.
    g.game.setLatencyFrames(2);
    initialize();
    EXPECT_TRUE(compactGatherObservations.empty());
    EXPECT_TRUE(tenDistancePositions.empty());
    forgetLoadedMap();
    g.game.setLatencyFrames(3);
    initialize();
    EXPECT_EQ(tenDistancePositions[TilePosition(3, 4)].size(), 1u);
    forgetLoadedMap();
}

TEST(ObservationLoading, DamagedFilesAreRefusedAndTheGameGoesOn)
{
    ShellTest::TempWorkDir dir;
    const std::string hash(40, 'd');
    ObservationGame g(hash, 3);
    forgetLoadedMap();

    const std::string fullGather = hex("01 03 04 01 FE FF 2C 01 00 00 80 09 00 00 00 FF 01 FD 07 00 00 00 01 FD FF 00 00 00 00 00 00 "
                                       "00 00 00 00 00 00 00 01 00 00 00 06 00 00 00 24");
    std::string damaged = compressed(fullGather);
    for (std::size_t i = 4; i < damaged.size(); ++i) damaged[i] = char(0xFF);
    dir.write("bwapi-data/read/gatherpositions_" + hash + "_lf3_12_5.full.bin.zstd", damaged);
    dir.write("bwapi-data/read/resources_" + hash + "_lf3_15_5.bin.zstd", hex("01 0A 14 2C 01 05"));
    dir.write("bwapi-data/read/returnpositions_" + hash + "_lf3_15_5.full.bin.zstd", fullGather.substr(0, fullGather.size() - 3));

    // A damaged zstd frame makes the stream throw, so the exception has to be handled inside
    // initialize() for the game to go on.
    EXPECT_NO_THROW(initialize());
    EXPECT_TRUE(gatherObservations.empty());
    EXPECT_TRUE(compactGatherObservations.empty());
    EXPECT_TRUE(resourceObservations.empty());
    EXPECT_TRUE(returnObservations.empty());
    // The hash is recorded even though the files were refused, so a further start on this map does
    // not try them again.
    EXPECT_EQ(loadedMapHash, hash);
    forgetLoadedMap();
}
