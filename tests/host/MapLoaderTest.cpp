/*
 * Loads map folders of text files with loadMapFolder and checks both outcomes: the MapData of an
 * intact folder and the MapLoadError text of a damaged one. Folders come from the shared real maps
 * where these exist, or are written by hosttest::writeMapFolder from a synthetic two-base map. The
 * refusal tests follow one path: put a folder in a TempDir, spoil one entry, pass the folder
 * through loadError() and search the message for the expected part.
 */
#include "TestMaps.h"

#include "host/HostGame.h"
#include "host/MapLoader.h"

#include <BWAPI/Game.h>
#include <BWAPI/Unit.h>

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <sstream>
#include <sys/stat.h>

using namespace host;
using hosttest::TempDir;

namespace
{
    // Gives the lines without their newlines. A file that cannot be opened gives an empty list, so
    // a caller's at(0) throws.
    std::vector<std::string> readLines(const std::filesystem::path &path)
    {
        std::vector<std::string> lines;
        std::ifstream in(path);
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }

    // Replaces the whole file and ends each line with a newline, the last one too.
    void writeLines(const std::filesystem::path &path, const std::vector<std::string> &lines)
    {
        std::ofstream out(path);
        for (const auto &line : lines) out << line << "\n";
    }

    // Turns a refusal into text that can be searched. An empty result means the folder loaded; an
    // exception of another type passes through and fails the test.
    std::string loadError(const std::filesystem::path &folder)
    {
        try
        {
            loadMapFolder(folder);
        }
        catch (const MapLoadError &e)
        {
            return e.what();
        }
        return "";
    }
}

TEST(MapLoader, RealMapsLoadWithTheirSizeHashStartsAndResources)
{
    const auto shared = hosttest::sharedMapsFolder();
    // GTEST_SKIP leaves the test, so a machine without the maps reports a skip and not a failure.
    if (shared.empty()) GTEST_SKIP() << "no real maps";

    struct Known
    {
        const char *folder;
        const char *hash;
        int width, height;
        std::vector<BWAPI::TilePosition> starts;
        std::size_t neutrals;
    };
    const Known known[] = {
        {"FightingSpirit", "d2f5633cc4bb0fca13cd1250729d5530c82c7451", 128, 128, {{117, 7}, {7, 6}, {7, 116}, {117, 117}}, 122},
        {"Destination", "4e24f217d2fe4dbfa6799bc57f74d8dc939d425b", 96, 128, {{31, 7}, {64, 118}}, 144},
        {"HeartbreakRidge", "6f8da3c3cc8d08d9cf882700efa049280aedca8c", 128, 96, {{7, 37}, {117, 56}}, 144},
    };
    for (const Known &k : known)
    {
        SCOPED_TRACE(k.folder);
        const MapData map = loadMapFolder(shared / k.folder);
        EXPECT_EQ(map.hash, k.hash);
        EXPECT_EQ(map.width, k.width);
        EXPECT_EQ(map.height, k.height);
        // Vectors compare in order, so the sequence of the start locations counts as well as their
        // tiles.
        EXPECT_EQ(map.startLocations, k.starts);
        EXPECT_EQ(map.neutrals.size(), k.neutrals);
    }

    // Every folder loads, and a game on it reports the files' resources through the host interface.
    int folders = 0;
    for (const auto &entry : std::filesystem::directory_iterator(shared))
    {
        if (!entry.is_directory()) continue;
        ++folders;
        SCOPED_TRACE(entry.path().string());
        const MapData map = loadMapFolder(entry.path());
        // Each tile holds 4 x 4 = 16 walk cells: a 128 x 128 map needs 262144 entries.
        ASSERT_EQ(map.walkable.size(), std::size_t(map.width) * map.height * 16);
        // The game below has two players. A failed ASSERT leaves the test before that game is
        // built.
        ASSERT_GE(map.startLocations.size(), 2u);

        // These sums come straight from the text, past the loader, so a loader that misreads an
        // amount cannot agree with itself.
        long long fileMinerals = 0, fileGas = 0;
        std::size_t mineralLines = 0, geyserLines = 0;
        for (const std::string &line : readLines(entry.path() / "neutrals.txt"))
        {
            std::istringstream in(line);
            // A blank line leaves the type at 0, which matches neither range below and is not
            // counted.
            int type = 0, amount = 0;
            in >> type >> amount;
            // The comma keeps the count and the sum in one statement, so both depend on the if.
            if (type >= 176 && type <= 178) ++mineralLines, fileMinerals += amount;
            if (type == 188) ++geyserLines, fileGas += amount;
        }

        HostGame game(map, {PlayerSetup{"a"}, PlayerSetup{"b"}});
        BWAPI::Game *view = game.view(0);
        EXPECT_EQ(view->mapHash(), readLines(entry.path() / "mapinfo.txt").at(0));
        // The file has one start location to a line, so its line count is the number the game must
        // report.
        EXPECT_EQ(view->getStartLocations().size(), readLines(entry.path() / "startlocations.txt").size());
        long long minerals = 0, gas = 0;
        for (BWAPI::Unit u : view->getStaticMinerals()) minerals += u->getInitialResources();
        for (BWAPI::Unit u : view->getStaticGeysers()) gas += u->getInitialResources();
        EXPECT_EQ(view->getStaticMinerals().size(), mineralLines);
        EXPECT_EQ(view->getStaticGeysers().size(), geyserLines);
        EXPECT_EQ(minerals, fileMinerals);
        EXPECT_EQ(gas, fileGas);
    }
    // Adding or removing a shared map folder changes this count, so the number has to move with
    // the folder's content.
    EXPECT_EQ(folders, 10);
}

TEST(MapLoader, DamagedCopyIsRefusedNamingFileAndLine)
{
    // A copy of a real map when there is one, else a synthetic map written in the same format.
    TempDir source;
    const auto shared = hosttest::sharedMapsFolder();
    // Neither copy() nor the writer finds this folder in place: the path is only a name until one
    // of them creates it.
    std::filesystem::path original = source.path() / "map";
    if (!shared.empty()) std::filesystem::copy(shared / "FightingSpirit", original);
    else hosttest::writeMapFolder(hosttest::twoBaseMap(), original);
    // Loading the intact folder first shows that each later refusal comes from the damage. Its
    // size also supplies the numbers in the expected messages.
    const MapData intact = loadMapFolder(original);
    const int walkRows = intact.walkHeight();

    using Lines = std::vector<std::string>;
    struct Case
    {
        const char *name;
        const char *file; // empty: the file is removed
        // Edits the file's lines in place. A null function stands for removing the file.
        std::function<void(Lines &)> damage;
        // Searched for as part of the message, so a case can stop before wording that it does not
        // test.
        std::string expected;
    };
    const Case cases[] = {
        {"row missing", "walkable.txt", [](Lines &l) { l.pop_back(); },
         "walkable.txt:" + std::to_string(walkRows) + ": expected " + std::to_string(walkRows) + " rows"},
        {"row too many", "walkable.txt", [](Lines &l) { l.push_back(l.back()); }, "walkable.txt:" + std::to_string(walkRows + 1) + ":"},
        {"non-numeric cell", "buildable.txt", [](Lines &l) { l[4].replace(2, 1, "x"); }, "buildable.txt:5: non-numeric value 'x'"},
        {"row too long", "groundheight.txt", [](Lines &l) { l[2] += " 0"; }, "groundheight.txt:3: expected"},
        {"height out of range", "groundheight.txt", [](Lines &l) { l[9].replace(0, 1, "7"); }, "groundheight.txt:10: value 7"},
        {"walkability not 0 or 1", "walkable.txt", [](Lines &l) { l[0].replace(0, 1, "2"); }, "walkable.txt:1: value 2"},
        {"neutral cell", "neutrals.txt", [](Lines &l) { l[1] = "176 1500 abc 3 2 1"; }, "neutrals.txt:2: non-numeric value 'abc'"},
        {"neutral short", "neutrals.txt", [](Lines &l) { l[0] = "176 1500 3"; }, "neutrals.txt:1: expected"},
        {"start location short", "startlocations.txt", [](Lines &l) { l[0] = "117"; }, "startlocations.txt:1: expected tile x and y"},
        {"start outside", "startlocations.txt", [](Lines &l) { l[1] = "500 7"; }, "startlocations.txt:2: start location outside the map"},
        {"upper-case hash", "mapinfo.txt", [](Lines &l) { l[0][0] = 'D'; }, "mapinfo.txt:1:"},
        {"size not numeric", "mapinfo.txt", [](Lines &l) { l[2] = "128 wide"; }, "mapinfo.txt:3: non-numeric value 'wide'"},
        {"size disagrees with grid", "mapinfo.txt", [](Lines &l) { l[2] = "120 128"; }, "walkable.txt:1: expected 480 values"},
        {"file missing", "buildable.txt", nullptr, "buildable.txt: cannot open file"},
        {"number too large", "buildable.txt", [](Lines &l) { l[0].replace(0, 1, "99999999999"); },
         "buildable.txt:1: value '99999999999' in column 1 is out of range"},
        {"neutral past the right edge", "neutrals.txt", [&](Lines &l) { l[0] = "176 1500 " + std::to_string(intact.width - 1) + " 3 2 1"; },
         "neutrals.txt:1: footprint runs past the map edge: 2 x 1 tiles at (" + std::to_string(intact.width - 1) + ", 3)"},
        {"neutral past the bottom edge", "neutrals.txt", [&](Lines &l) { l[1] = "188 5000 3 " + std::to_string(intact.height - 1) + " 4 2"; },
         "neutrals.txt:2: footprint runs past the map edge: 4 x 2 tiles at (3, " + std::to_string(intact.height - 1) + ")"},
        {"neutral corner outside", "neutrals.txt", [](Lines &l) { l[0] = "176 1500 -1 3 2 1"; }, "neutrals.txt:1: unit outside the map"},
        {"resources past the game's limit", "neutrals.txt", [](Lines &l) { l[0] = "176 65536 3 3 2 1"; },
         "neutrals.txt:1: resources 65536 are out of range 0..65535"},
        {"negative resources", "neutrals.txt", [](Lines &l) { l[0] = "188 -1 3 3 4 2"; }, "neutrals.txt:1: resources -1 are out of range"},
        {"unknown unit type", "neutrals.txt", [](Lines &l) { l[0] = "233 0 3 3 1 1"; }, "neutrals.txt:1: unit type id 233 is out of range"},
        {"map too large", "mapinfo.txt", [](Lines &l) { l[2] = "512 128"; }, "mapinfo.txt:3: map size 512 x 128 is out of range"},
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.name);
        // A fresh copy for each case keeps one damage from hiding behind another.
        TempDir copy;
        const auto folder = copy.path() / "map";
        std::filesystem::copy(original, folder);
        if (c.damage)
        {
            // Reading, editing and rewriting by line leaves the other rows as they were, so the
            // reported line number depends on the damage alone.
            Lines lines = readLines(folder / c.file);
            c.damage(lines);
            writeLines(folder / c.file, lines);
        }
        else
        {
            std::filesystem::remove(folder / c.file);
        }
        const std::string error = loadError(folder);
        EXPECT_NE(error.find(c.expected), std::string::npos) << error;
        // A file name alone would not tell which map is broken, so the message must carry the
        // folder's path as well.
        EXPECT_NE(error.find((folder / "").string()), std::string::npos) << "names the file's path: " << error;
    }

    EXPECT_NE(loadError(source.path() / "absent").find("map folder not found"), std::string::npos);
}

TEST(MapLoader, ResourcesUpToTheGamesLimitLoad)
{
    TempDir dir;
    MapData map = hosttest::twoBaseMap();
    // The top of the inclusive range 0..65535; the damage case with 65536 tests the value just
    // above it.
    map.neutrals.at(0).resources = 65535;
    hosttest::writeMapFolder(map, dir.path() / "Rich");
    EXPECT_EQ(loadMapFolder(dir.path() / "Rich").neutrals.at(0).resources, 65535);
}

TEST(MapLoader, BadTokensAreQuotedShort)
{
    TempDir dir;
    const auto folder = dir.path() / "map";
    hosttest::writeMapFolder(hosttest::twoBaseMap(), folder);
    // A runaway line and control characters: the message shows 80 characters, escaped.
    writeLines(folder / "neutrals.txt", {"176 " + std::string(5000, 'x'), ""});
    const std::string error = loadError(folder);
    // Of the 5000 characters, the first 80 are quoted, followed by the full length. Column 2
    // counts tokens, not characters: the bad token is the second on its line.
    EXPECT_NE(error.find("neutrals.txt:1: non-numeric value '" + std::string(80, 'x') + "'... (5000 characters) in column 2"),
              std::string::npos)
        << error;
    // The escape byte would act on a terminal if printed raw, so the message must spell it as the
    // four characters \x1B. The bracket after it is not a hex digit and so ends the escape in this
    // literal.
    writeLines(folder / "neutrals.txt", {"176 \x1b[2J 3 3 2 1"});
    EXPECT_NE(loadError(folder).find("non-numeric value '\\x1B[2J'"), std::string::npos) << loadError(folder);
}

// Replaces walkable.txt with a pipe, a directory, a link to a device and an oversized file in
// turn. The device /dev/zero never reports an end, so reading it to the end would not finish
// either.
TEST(MapLoader, EntriesThatAreNotRegularFilesAreRefusedWithoutBlocking)
{
    // Opening a pipe for reading waits for a writer: a loader that opened it would hang here.
    const std::pair<const char *, std::function<void(const std::filesystem::path &)>> kinds[] = {
        {"not a regular file", [](const std::filesystem::path &p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }},
        {"not a regular file", [](const std::filesystem::path &p) { std::filesystem::create_directory(p); }},
        {"not a regular file", [](const std::filesystem::path &p) { std::filesystem::create_symlink("/dev/zero", p); }},
        {"larger than 16 MB", [](const std::filesystem::path &p) {
             // resize_file needs an existing file, hence the one byte written first. The new size
             // is 16777217 bytes, one more than 16 MB.
             std::ofstream(p) << "1";
             std::filesystem::resize_file(p, 16 * 1024 * 1024 + 1);
         }},
    };
    for (const auto &[message, make] : kinds)
    {
        TempDir dir;
        const auto folder = dir.path() / "map";
        hosttest::writeMapFolder(hosttest::twoBaseMap(), folder);
        // The path has to be free: mkfifo and create_symlink both fail on a name that exists.
        std::filesystem::remove(folder / "walkable.txt");
        make(folder / "walkable.txt");
        const std::string error = loadError(folder);
        // The message must follow the file's full path directly, with no line number, since no
        // line was read.
        EXPECT_NE(error.find((folder / "walkable.txt").string() + ": " + message), std::string::npos) << error;
    }
}

// A round trip through the folder format: what writeMapFolder puts on disk, loadMapFolder must
// give back. The fields are compared one by one so that a failure names the one that was lost.
TEST(MapLoader, WrittenMapLoadsBackUnchanged)
{
    TempDir dir;
    const MapData map = hosttest::twoBaseMap();
    hosttest::writeMapFolder(map, dir.path() / "TwoBases");
    const MapData loaded = loadMapFolder(dir.path() / "TwoBases");
    EXPECT_EQ(loaded.name, "TwoBases");
    EXPECT_EQ(loaded.fileName, map.fileName);
    EXPECT_EQ(loaded.hash, map.hash);
    EXPECT_EQ(loaded.walkable, map.walkable);
    EXPECT_EQ(loaded.buildable, map.buildable);
    EXPECT_EQ(loaded.groundHeight, map.groundHeight);
    EXPECT_EQ(loaded.startLocations, map.startLocations);
    EXPECT_EQ(loaded.neutrals, map.neutrals);
}
