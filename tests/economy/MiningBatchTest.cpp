// The observation files in play: a game start reads the map's files into the tables, a damaged
// file leaves them empty with the game going on, and a host batch plays through either.
#include "EconomyGame.h"

#include "economy/ObservationCoding.h"
#include "economy/WorkerMiningOptimization.h"
#include "economy/Workers.h"
#include "host/CommandLine.h"
#include "host/ShippedMaps.h"
#include "map/Base.h"
#include "map/Map.h"
#include "map/PlayerBases.h"
#include "units/ResourceImpl.h"

#include <BWAPI/Game.h>
#include <BWAPI/Player.h>

#include <gtest/gtest.h>
#include <zstd.h>

#include <regex>
#include <sstream>

using namespace WorkerMiningOptimization;

namespace
{
    std::string compressed(const std::string &plain)
    {
        std::string out(ZSTD_compressBound(plain.size()), '\0');
        out.resize(ZSTD_compress(out.data(), out.size(), plain.data(), plain.size(), 4));
        return out;
    }

    // Resource observations for the given field tiles: every timing 300 frames, margin 5.
    std::string resourceFile(const std::vector<TilePosition> &tiles)
    {
        ObservationWriter w;
        w.count(tiles.size());
        for (const TilePosition &tile : tiles)
        {
            w.u8(tile.x), w.u8(tile.y);
            ResourceTiming timing;
            // The tile's row goes into the frames, so a field at y 20 stores 320 and the test can
            // see that a timing came from a record of the right row.
            timing.frames = std::uint16_t(300 + tile.y);
            timing.framesMargin = 5;
            writeResourceTiming(w, RecordForm::Compact, timing);
            writeResourceTiming(w, RecordForm::Compact, timing);
            w.count(4);
            for (int k = 0; k < 4; ++k) writeResourceTiming(w, RecordForm::Compact, timing);
        }
        return compressed(w.out);
    }

    std::string tenDistanceFile(TilePosition tile)
    {
        ObservationWriter w;
        w.count(1);
        w.u8(tile.x), w.u8(tile.y);
        w.count(1);
        writePositionAndVelocity(w, PositionAndVelocity(100, 200, -5, 3, 250));
        return compressed(w.out);
    }

    // Overwrites everything from the seventh byte on. The zstd magic number in the first four
    // bytes stays, so the stream still takes the content for a compressed frame and has to fail on
    // it; without the magic it would pass the bytes through as plain content.
    std::string damaged(std::string file)
    {
        for (std::size_t i = 6; i < file.size(); ++i) file[i] = char(0xA5);
        return file;
    }

    // The name must match the one the loader builds from map hash and latency. Base resources,
    // latency 3 and suffix _15_5 give bwapi-data/read/resources_, the hash, then
    // _lf3_15_5.bin.zstd.
    std::string observationName(const std::string &base, const std::string &hash, int latency, const std::string &suffix)
    {
        return "bwapi-data/read/" + base + "_" + hash + "_lf" + std::to_string(latency) + suffix + ".bin.zstd";
    }

    // initialize() reads nothing while loadedMapHash equals the current map's hash, so the hash
    // has to be cleared along with the tables to force a fresh read.
    void forgetLoadedMap()
    {
        loadedMapHash.clear();
        resourceObservations.clear();
        tenDistancePositions.clear();
    }

    // Needs a running game, because it asks the map module for the player's main base. The tiles
    // keep the order of the base's minerals, so the first tile belongs to minerals.front(), which
    // the first test relies on.
    std::vector<TilePosition> mainFieldTiles()
    {
        std::vector<TilePosition> tiles;
        for (const auto &field : Map::getPlayerBases(BWAPI::BroodwarPtr->self()).main->minerals) tiles.push_back(tileOf(*field));
        return tiles;
    }

    // Gives one entry per score line, in the order of the output. Text without such a line gives
    // an empty list, so the caller checks the size before comparing.
    std::vector<int> gatheredPerGame(const std::string &text)
    {
        std::vector<int> gathered;
        const std::regex score(R"(score Kestrimbard: gathered (\d+) minerals)");
        for (auto it = std::sregex_iterator(text.begin(), text.end(), score); it != std::sregex_iterator(); ++it)
            gathered.push_back(std::stoi((*it)[1]));
        return gathered;
    }
}

TEST(ObservationFilesInPlay, AGameStartReadsTheMapsFilesAndADamagedOneLeavesNothing)
{
    EconomyGame g(economyMap());
    const std::string hash = BWAPI::BroodwarPtr->mapHash();
    const int latency = BWAPI::BroodwarPtr->getLatencyFrames();
    const auto tiles = mainFieldTiles();
    ASSERT_FALSE(tiles.empty());

    g.dir.write(observationName("resources", hash, latency, "_15_5"), resourceFile(tiles));
    g.dir.write(observationName("10distance", hash, latency, ""), tenDistanceFile(tiles.front()));
    forgetLoadedMap();
    initialize();
    EXPECT_EQ(loadedMapHash, hash);
    ASSERT_EQ(resourceObservations.size(), tiles.size());
    const auto field = Map::getPlayerBases(BWAPI::BroodwarPtr->self()).main->minerals.front();
    const Workers::PatchTimings timings = Workers::patchTimings(field);
    // For a first tile at y 20 these are 320 for one worker and 325 for the fourth starting
    // worker, whose value includes the stored margin of 5.
    EXPECT_EQ(timings.oneWorker, 300 + tiles.front().y);
    EXPECT_EQ(timings.startingWorker[3], 305 + tiles.front().y);
    EXPECT_EQ(getTenDistancePositions(*field).size(), 1u);

    // The next start on the same map keeps what was loaded and learned.
    getTenDistancePositions(*field).insert(PositionAndVelocity(1, 2, 3, 4, 5));
    // The hash is unchanged, so this call must leave the tables alone: one state from the file and
    // one inserted by hand make 2.
    initialize();
    EXPECT_EQ(getTenDistancePositions(*field).size(), 2u);

    // A damaged file is refused whole and the game goes on without it.
    g.dir.write(observationName("resources", hash, latency, "_15_5"), damaged(resourceFile(tiles)));
    // Without this the second read would be skipped and the good table from before would still be
    // there.
    forgetLoadedMap();
    initialize();
    EXPECT_TRUE(resourceObservations.empty());
    EXPECT_EQ(getTenDistancePositions(*field).size(), 1u) << "the other files still load";
    g.run(600);
    EXPECT_GT(BWAPI::BroodwarPtr->self()->gatheredMinerals(), 0);
    forgetLoadedMap();
}

TEST(ObservationFilesInPlay, AHostBatchOfTenGamesPlaysWithTheFilesAndWithDamagedOnes)
{
    const auto map = host::shippedMap("Ridgeway");
    ASSERT_TRUE(map);
    // The latency is part of the file names, so a short-lived game is built just to ask for it
    // before any file is written.
    const int latency = host::HostGame(*map, {{"Kestrimbard", BWAPI::Races::Protoss, -1}}, 0).latencyFrames();
    std::vector<TilePosition> tiles;
    // No game is running here, so the mineral tiles come from the map's own neutral units and
    // cover the fields of the whole map, not just one main.
    for (const auto &n : map->neutrals)
        if (BWAPI::UnitType(n.typeId).isMineralField()) tiles.emplace_back(std::uint8_t(n.topLeft.x), std::uint8_t(n.topLeft.y));

    // Each batch gets its own working directory, with the resource file given (none when empty) and,
    // when asked, a valid ten-distance file beside it.
    const auto batch = [&](const std::string &resources, bool tenDistance) {
        ShellTest::TempWorkDir dir;
        if (!resources.empty()) dir.write(observationName("resources", map->hash, latency, "_15_5"), resources);
        if (tenDistance) dir.write(observationName("10distance", map->hash, latency, ""), tenDistanceFile(tiles.front()));
        std::ostringstream out, err;
        const int status = host::runCommandLine({"--map", "Ridgeway", "--enemy-race", "none", "--games", "10", "--frames", "1500",
                                                 "--workdir", dir.path().string()},
                                                out, err, KESTRIMBARD_MODULE_PATH);
        EXPECT_EQ(status, 0) << err.str();
        return gatheredPerGame(out.str());
    };
    const auto without = batch("", true);
    const auto with = batch(resourceFile(tiles), true);
    const auto broken = batch(damaged(resourceFile(tiles)), true);
    // Equal lists prove nothing if both are empty, so the batches must first have reported ten
    // games.
    ASSERT_EQ(without.size(), 10u);
    ASSERT_EQ(with.size(), 10u);
    ASSERT_EQ(broken.size(), 10u);
    // The ten-distance file beside it still loads, so the damaged batch plays as one without a
    // resource file but with that file.
    EXPECT_EQ(broken, without) << "a refused file plays as no file";
    for (std::size_t i = 0; i < with.size(); ++i) EXPECT_GT(with[i], 0) << "game " << i + 1;
}
