/*
 * Checks the pictures the host draws by reading back single pixels and comparing them with palette
 * colours. Some tests go through the command line, which writes a PNG that readPng decodes again;
 * others call the drawing functions and look straight at the raster. The world tests need an
 * order: a HostGame first, then a StartedWorld on it, then the drawing, because the drawing
 * functions are handed just the map and find bases, areas and blocks in shared static state.
 * Sample points are given in tiles or walk tiles and converted to pixels by tilePixel and
 * walkPixel.
 */
#include "TestMaps.h"

#include "draw/GamePicture.h"
#include "draw/Layers.h"
#include "draw/MapPicture.h"
#include "draw/Palette.h"
#include "draw/Raster.h"
#include "draw/WorldStartUp.h"

#include "host/CommandLine.h"
#include "host/DrawMap.h"
#include "host/HostGame.h"
#include "host/MapBuilder.h"
#include "host/MapLoader.h"
#include "host/ShippedMaps.h"
#include "map/Map.h"
#include "placement/BuildingPlacement.h"
#include "units/ResourceImpl.h"

#include <BWEM/Map.h>
#include <gtest/gtest.h>
#include <png.h>

#include <fstream>
#include <optional>
#include <sstream>

using namespace host;
using draw::Rgb;
namespace palette = draw::palette;

namespace
{
    // Pixels lie row by row, three bytes each, with no padding between rows. Callers must stay
    // inside the picture, since at() does not check its arguments.
    struct Picture
    {
        int width = 0, height = 0;
        std::vector<std::uint8_t> rgb;
        Rgb at(int x, int y) const
        {
            // In a picture 10 pixels wide, pixel (2, 1) starts at byte (1 * 10 + 2) * 3 = 36.
            const std::size_t i = (std::size_t(y) * std::size_t(width) + std::size_t(x)) * 3;
            return {rgb[i], rgb[i + 1], rgb[i + 2]};
        }
    };

    // The PNG file decoded as RGB; nothing when it is not a valid PNG.
    std::optional<Picture> readPng(const std::filesystem::path &file)
    {
        // libpng's simplified reader requires the struct zeroed and its version set before the
        // first call.
        png_image image{};
        image.version = PNG_IMAGE_VERSION;
        if (!png_image_begin_read_from_file(&image, file.string().c_str())) return std::nullopt;
        // The format must be set between the two read calls: the first fills in the file's own
        // format, and both the buffer size computed below and the conversion done by the second
        // follow from this field.
        image.format = PNG_FORMAT_RGB;
        Picture picture{int(image.width), int(image.height), std::vector<std::uint8_t>(PNG_IMAGE_SIZE(image))};
        // A row stride of 0 means tightly packed rows, which Picture::at relies on. libpng
        // releases its decoder state here on success and on failure, so no separate free is
        // needed.
        if (!png_image_finish_read(&image, nullptr, picture.rgb.data(), 0, nullptr)) return std::nullopt;
        return picture;
    }

    struct HostRun
    {
        int status;
        std::string out;
        std::string err;
    };

    // Runs the command line inside the test process with string streams in place of the console,
    // so a test can check the exit status and both outputs.
    HostRun run(const std::vector<std::string> &args)
    {
        std::ostringstream out, err;
        const int status = runCommandLine(args, out, err, HOST_TEST_MODULE);
        return {status, out.str(), err.str()};
    }

    // Image pixel of a tile's top-left corner and of a walk tile's top-left corner.
    int tilePixel(int tile) { return tile * draw::pixelsPerTile; }
    // Both scales describe the same picture: a tile is four walk tiles across, so tile 64 and walk
    // tile 256 land on the same pixel.
    int walkPixel(int walk) { return walk * draw::pixelsPerWalkTile; }
}

TEST(DrawMap, CommandLineWritesAPictureOfAShippedMap)
{
    hosttest::TempDir dir;
    const auto file = dir.path() / "ridgeway.png";
    const HostRun r = run({"--draw-map", "Ridgeway", file.string()});
    // Reading the picture makes sense only after a successful run, so a failure stops here and
    // shows the error output.
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "drew Ridgeway to " + file.string() + "\n");
    const auto picture = readPng(file);
    ASSERT_TRUE(picture);
    const MapData map = *shippedMap("Ridgeway");
    EXPECT_EQ(picture->width, map.walkWidth() * draw::pixelsPerWalkTile);
    EXPECT_EQ(picture->height, map.walkHeight() * draw::pixelsPerWalkTile);
    // Every start location has its base, whose depot outline starts at the depot's top-left tile.
    for (BWAPI::TilePosition start : map.startLocations) EXPECT_EQ(picture->at(tilePixel(start.x), tilePixel(start.y)), palette::depot);
}

// The picture drawn from the world model as the start-up leaves it: each class of thing where the
// model has it.
TEST(DrawMap, DrawsWhatTheStartUpFound)
{
    const MapData map = *shippedMap("Ridgeway");
    // The last number of each player picks its start location, so the world model comes out the
    // same on each run.
    HostGame game(map, {{"Us", BWAPI::Races::Protoss, 0}, {"Them", BWAPI::Races::Zerg, 1}});
    game.placeStartingUnits();
    draw::StartedWorld world(game);
    // The picture is asked for with the map alone, while world is in scope. The checks below read
    // the same static state, BWEM's map, Map::bases and BuildingPlacement, to learn where things
    // should be.
    const draw::Raster picture = draw::drawMapPicture(map);

    const auto &chokePoints = BWEM::Map::Instance().ChokePoints();
    // With no choke points the loop below would pass without checking anything.
    ASSERT_FALSE(chokePoints.empty());
    for (const BWEM::ChokePoint &cp : chokePoints)
    {
        const BWAPI::WalkPosition middle = cp.Pos(BWEM::ChokePoint::middle);
        EXPECT_EQ(picture.at(walkPixel(middle.x), walkPixel(middle.y)), palette::chokeMiddle) << middle;
    }
    for (const Base *base : Map::bases)
    {
        // The depot's top-left pixel is the corner of its outline.
        EXPECT_EQ(picture.at(tilePixel(base->depotTile.x), tilePixel(base->depotTile.y)), palette::depot) << base->depotTile;
        // Minerals are read one pixel in from the tile's corner, inside their shape and not on its
        // edge.
        for (const auto &mineral : base->minerals)
            EXPECT_EQ(picture.at(tilePixel(mineral->tile.x) + 1, tilePixel(mineral->tile.y) + 1), palette::baseMineral) << mineral->tile;
    }

    // Inside a filled spot, away from its border.
    auto spotCentre = [&](BWAPI::TilePosition tile) { return picture.at(tilePixel(tile.x) + 4, tilePixel(tile.y) + 4); };
    // The start block's power pylon is also our main's static-defence pylon, drawn as that.
    ASSERT_TRUE(BuildingPlacement::startBlock);
    EXPECT_EQ(spotCentre(BuildingPlacement::startBlock->powerPylon), palette::defencePylon);
    // The last block is the contrast to the start block: its pylon takes part in no static
    // defence, so it keeps the plain slot colour.
    EXPECT_EQ(spotCentre(BuildingPlacement::blocks.back()->powerPylon), palette::pylonSlot);
    const WallLayout &wall = BuildingPlacement::getWall();
    // An invalid tile would send the pixel reads below off the picture, so this has to stop the
    // test.
    ASSERT_TRUE(wall.forge.isValid()) << "Ridgeway's natural gets a wall";
    EXPECT_EQ(spotCentre(wall.forge), palette::wallBuilding);
    EXPECT_EQ(spotCentre(wall.gateway), palette::wallBuilding);
    const BaseStaticDefenseLocations &mainDefence = BuildingPlacement::getBaseStaticDefenseLocations(Map::getMyMain());
    // Calling front() on an empty vector is undefined, hence the assertion.
    ASSERT_FALSE(mainDefence.cannons.empty());
    EXPECT_EQ(spotCentre(mainDefence.cannons.front()), palette::cannon);

    // Slots are outlined in their size's colour; later slots and layers may cover some edges.
    auto outlined = [&](const std::vector<BuildBlock::Slot> BuildBlock::*slots, Rgb colour) {
        // The member pointer chooses which slot list is searched, so one lambda serves all three
        // sizes. It samples the top edge 4 pixels right of the slot's corner, and a single match
        // is enough because other outlines may be covered.
        for (const auto &block : BuildingPlacement::blocks)
            for (const BuildBlock::Slot &slot : (*block).*slots)
                if (picture.at(tilePixel(slot.tile.x) + 4, tilePixel(slot.tile.y)) == colour) return true;
        return false;
    };
    EXPECT_TRUE(outlined(&BuildBlock::pylons, palette::pylonSlot));
    EXPECT_TRUE(outlined(&BuildBlock::mediums, palette::mediumSlot));
    EXPECT_TRUE(outlined(&BuildBlock::larges, palette::largeSlot));

    // Unwalkable ground far from anything drawn over it: Ridgeway's central block.
    EXPECT_FALSE(map.isWalkable(256, 256));
    // Walk tile 256 is tile 64, the middle of a map 128 tiles wide.
    EXPECT_EQ(picture.at(walkPixel(256), walkPixel(256)), palette::unwalkable);
}

TEST(DrawMap, ShadesGroundByHeightAndTintsItByArea)
{
    // Two rooms, low and high, joined by a ramp.
    using Side = MapBuilder::Side;
    // The pieces join without a gap: the low room spans columns 0 to 27, the ramp 28 to 35 and the
    // high room, at height 2, 36 to 63.
    const MapData map = MapBuilder(64, 32)
                            .name("TwoLevels")
                            .room(0, 0, 28, 32)
                            .room(36, 0, 28, 32, 2)
                            .ramp(28, 12, 8, 8, 0, 2, Side::Right)
                            .base({6, 14}, Side::Left, Side::Top)
                            .base({54, 14}, Side::Right, Side::Top)
                            .startLocation({6, 14})
                            .startLocation({54, 14})
                            .build();
    HostGame game(map, {{"Us", BWAPI::Races::Protoss, 0}, {"Them", BWAPI::Races::Zerg, 1}});
    // The tint depends on the areas found by the start-up, so the world must exist before the
    // terrain is drawn. No units are needed for that.
    draw::StartedWorld world(game);
    // Drawing the terrain layer alone onto an own raster keeps bases, slots and other layers from
    // covering the sampled ground.
    draw::Raster picture(map.walkWidth() * draw::pixelsPerWalkTile, map.walkHeight() * draw::pixelsPerWalkTile);
    draw::Canvas canvas(picture);
    draw::drawTerrain(canvas, map);
    // Tiles (20, 2) and (44, 2), times 4 for walk tiles. Both lie above the ramp, which covers
    // rows 12 to 19, so they are plain room floor.
    const Rgb low = picture.at(walkPixel(4 * 20), walkPixel(4 * 2));
    const Rgb high = picture.at(walkPixel(4 * 44), walkPixel(4 * 2));
    EXPECT_NE(low, high);
    EXPECT_NE(low, palette::unwalkable);
    // The sum of the three channels serves as lightness, so the comparison holds even though the
    // two areas are tinted differently.
    EXPECT_GT(int(high.r) + high.g + high.b, int(low.r) + low.g + low.b) << "high ground is lighter";
    EXPECT_NE(low, palette::groundLevels[0]) << "tinted by its area";
    EXPECT_NE(high, palette::groundLevels[1]) << "tinted by its area";
}

TEST(DrawMap, ClearErrors)
{
    hosttest::TempDir dir;
    const std::string out = (dir.path() / "out.png").string();
    const auto damaged = dir.path() / "Damaged";
    hosttest::writeMapFolder(hosttest::twoBaseMap(), damaged);
    std::ofstream(damaged / "buildable.txt", std::ios::app) << "1 1 1\n";
    const std::string unwritable = (dir.path() / "no-such-folder" / "out.png").string();

    // Status 1 stands for work that failed on a well-formed command, status 2 for a wrong command
    // line. The message is searched for as a part of the error output.
    struct Case
    {
        const char *name;
        std::vector<std::string> args;
        int status;
        std::string message;
    };
    const Case cases[] = {
        // Only the message's end: a long temporary path is shortened in it.
        {"missing map", {"--draw-map", (dir.path() / "absent").string(), out}, 1, ": map folder not found"},
        {"malformed map", {"--draw-map", damaged.string(), out}, 1, "buildable.txt:65: unexpected line"},
        {"unwritable picture", {"--draw-map", "Ridgeway", unwritable}, 1, unwritable + ": cannot write the picture"},
        {"no picture file", {"--draw-map", "Ridgeway"}, 2, "--draw-map needs a value"},
        {"no map", {"--draw-map"}, 2, "--draw-map needs a value"},
        {"with game options", {"--draw-map", "Ridgeway", out, "--frames", "5"}, 2, "--draw-map takes a map and a picture file and no other option"},
        {"after game options", {"--seed", "1", "--draw-map", "Ridgeway", out}, 2, "no other option"},
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.name);
        const HostRun r = run(c.args);
        EXPECT_EQ(r.status, c.status);
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        // A wrong command line must also show the usage text; for status 1 its presence is not
        // checked.
        if (c.status == 2)
        {
            EXPECT_NE(r.err.find("usage: "), std::string::npos);
        }
        EXPECT_TRUE(r.out.empty()) << r.out;
    }
    // Several cases above name this same path, so one check after the loop covers them together.
    EXPECT_FALSE(std::filesystem::exists(out)) << "no picture after an error";

    // Called directly, drawMap reports a map without start locations by an exception and not by a
    // status.
    MapData noStart = hosttest::twoBaseMap();
    noStart.startLocations.clear();
    EXPECT_THROW(drawMap(noStart, out), MapLoadError);
}

TEST(DrawMap, DrawsAMapWithOneStartLocationWithoutOpponent)
{
    hosttest::TempDir dir;
    MapData map = hosttest::twoBaseMap();
    // Drops the second start, at (48, 48). The one at (8, 8) remains, where the depot is expected
    // below.
    map.startLocations.pop_back();
    const auto file = dir.path() / "alone.png";
    drawMap(map, file);
    const auto picture = readPng(file);
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->at(tilePixel(8), tilePixel(8)), palette::depot);
}

TEST(DrawMap, DrawsARealMap)
{
    const auto maps = hosttest::sharedMapsFolder();
    // An empty path means the maps are not on this machine; the test is then skipped, not failed.
    if (maps.empty()) GTEST_SKIP() << "real maps not available";
    hosttest::TempDir dir;
    const auto file = dir.path() / "FightingSpirit.png";
    const MapData map = loadMapFolder(maps / "FightingSpirit");
    drawMap(map, file);
    const auto picture = readPng(file);
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->width, map.width * draw::pixelsPerTile);
    EXPECT_EQ(picture->height, map.height * draw::pixelsPerTile);
    const BWAPI::TilePosition ours = map.startLocations.front();
    EXPECT_EQ(picture->at(tilePixel(ours.x), tilePixel(ours.y)), palette::depot);
}

TEST(Raster, ClipsShapesAtTheEdges)
{
    draw::Raster raster(6, 4);
    const Rgb red{255, 0, 0}, blue{0, 0, 255};
    // The rectangle covers -3 to 1 on both axes, so (1, 1) is its last pixel and (2, 2) keeps the
    // initial black.
    raster.fillRect(-3, -3, 5, 5, red);
    EXPECT_EQ(raster.at(1, 1), red);
    EXPECT_EQ(raster.at(2, 2), Rgb{});
    // Columns 3 to 5 and rows 0 to 3 reach exactly the last column and row, where an outline one
    // pixel too large would be cut off. Of its inside only column 4, rows 1 and 2, is left.
    raster.outlineRect(3, 0, 3, 4, blue);
    EXPECT_EQ(raster.at(3, 0), blue);
    EXPECT_EQ(raster.at(5, 3), blue);
    EXPECT_EQ(raster.at(4, 1), Rgb{}) << "outline leaves the inside";
    // Both ends lie outside, yet the part between them must be drawn over the full width of 6.
    raster.line(-10, 3, 20, 3, red);
    for (int x = 0; x < 6; ++x) EXPECT_EQ(raster.at(x, 3), red);
    raster.line(0, 0, 5, 2, blue);
    EXPECT_EQ(raster.at(0, 0), blue);
    EXPECT_EQ(raster.at(5, 2), blue);
}

// A game picture: every unit in its owner's colour, whether seen or not; ground each player sees
// tinted with its colour, ground nobody sees darkened.
TEST(GamePicture, DrawsUnitsByOwnerAndWhatEachPlayerSees)
{
    HostGame game(hosttest::twoBaseMap(), {PlayerSetup{"Us", BWAPI::Races::Protoss, 0}, PlayerSetup{"Them", BWAPI::Races::Terran, 1}});
    game.placeStartingUnits();
    // The middle of tile (30, 30), at pixel 976, away from both bases.
    HostUnit &zealot = game.createUnit(1, BWAPI::UnitTypes::Protoss_Zealot, BWAPI::Position(30 * 32 + 16, 30 * 32 + 16));
    game.refresh();
    const draw::Raster picture = draw::drawGamePicture(game);
    ASSERT_EQ(picture.width(), 64 * draw::pixelsPerTile);

    // A Nexus at tile (8, 8) covers columns 8 to 11 and rows 8 to 10, so this point is well inside
    // it. The Command Center at (48, 48) is sampled the same way.
    EXPECT_EQ(picture.at(tilePixel(10), tilePixel(9) + 4), palette::players[0]) << "our Nexus";
    EXPECT_EQ(picture.at(tilePixel(50), tilePixel(49) + 4), palette::players[1]) << "their Command Center";
    // A walk tile is 8 map pixels. Multiplying before dividing keeps positions within a walk tile:
    // 976 becomes 122 times the scale.
    EXPECT_EQ(picture.at(zealot.position.x * draw::pixelsPerWalkTile / 8, zealot.position.y * draw::pixelsPerWalkTile / 8),
              draw::mix(palette::players[1], {255, 255, 255}, palette::groundUnitLightening))
        << "a unit nobody else sees is drawn too";

    // The expected colours start from the plain level colour, so unlike the map picture this one
    // carries no tint by area.
    const Rgb ground = palette::groundLevels[0];
    EXPECT_EQ(picture.at(tilePixel(8), tilePixel(14)), draw::mix(ground, palette::players[0], palette::sightTint)) << "we see below our Nexus";
    EXPECT_EQ(picture.at(tilePixel(50), tilePixel(46)), draw::mix(ground, palette::players[1], palette::sightTint));
    EXPECT_EQ(picture.at(tilePixel(20), tilePixel(45)), draw::mix(ground, {}, palette::fogDarkening)) << "nobody sees here";
}

// --snapshot writes the pictures of the frames asked for into snapshots/, names them and says which
// frames the game did not reach.
TEST(GamePicture, CommandLineWritesSnapshotsOfTheFramesAskedFor)
{
    hosttest::TempDir work;
    // The frames are asked for out of order, and 99 lies beyond the 5 frames played.
    const HostRun r = run({"--map", "Ridgeway", "--frames", "5", "--snapshot", "3", "--snapshot", "0", "--snapshot", "99", "--workdir",
                           work.path().string()});
    ASSERT_EQ(r.status, 0) << r.err;
    // The command line prints absolute paths, so the expected ones are made absolute too.
    const auto dir = std::filesystem::absolute(work.path()) / "snapshots";
    // Frame 0 comes first although 3 was asked for first: the report goes by frame number. The
    // seed in the name is 0 as none was given.
    const std::string first = (dir / "game1-Ridgeway-seed0-frame0.png").string(), second = (dir / "game1-Ridgeway-seed0-frame3.png").string();
    EXPECT_NE(r.out.find("snapshots: " + first + ", " + second + ", frame 99 not reached\n"), std::string::npos) << r.out;
    for (const std::string &file : {first, second})
    {
        const auto picture = readPng(file);
        ASSERT_TRUE(picture) << file;
        EXPECT_EQ(picture->width, 128 * draw::pixelsPerTile);
    }
    EXPECT_FALSE(std::filesystem::exists(dir / "game1-Ridgeway-seed0-frame99.png"));
}
