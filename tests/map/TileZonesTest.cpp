/*
 * Checks which tiles a danger zone covers and when it goes away. The tests put bullets or nuke
 * dots into a simulated game on an open map, then read the per-tile counters that the zones raise.
 * Bullets are handed to TileZones::onBullet by hand after a host refresh, while nuke dots and
 * expiry are picked up by fixture.advance(). Counters and zones are global, so each test
 * initializes its own map first.
 */
#include "MapTestSupport.h"

#include "map/Map.h"
#include "map/TileZones.h"
#include "shell/FrameCounter.h"

#include <gtest/gtest.h>

namespace
{
    host::MapData open()
    {
        host::MapBuilder b(64, 64);
        b.room(0, 0, 64, 64).startLocation({50, 50}).startLocation({50, 5});
        return b.build();
    }

    // The counter is a number of overlapping zones, not a flag, so a tile is clear only at 0.
    int danger(int x, int y) { return TileZones::counters[1][size_t(Map::tileIndex(x, y))]; }
}

TEST(TileZones, RadiusOffsets)
{
    MapTest::GameFixture fixture(open(), 1);
    fixture.initializeMap();
    const auto tiles = TileZones::tilesInRadius(112, 320, 320);
    // These are the whole-tile offsets with dx*dx + dy*dy of at most 12. Offset (3, 0) is 96
    // pixels away and inside 112; (3, 2) is about 115 and outside.
    EXPECT_EQ(tiles.size(), 37u);
    EXPECT_TRUE(tiles.count({13, 10}));
    EXPECT_TRUE(tiles.count({10, 7}));
    EXPECT_FALSE(tiles.count({13, 12}));
    EXPECT_FALSE(tiles.count({13, 13}));
    // Near the corner only the tiles on the map.
    for (const auto &t : TileZones::tilesInRadius(112, 0, 0)) EXPECT_TRUE(Map::onMap(t.x, t.y));
}

// Storm and EMP zones last as long as their bullets; overlapping zones count twice.
TEST(TileZones, BulletZonesExpireWithTheirBullets)
{
    MapTest::GameFixture fixture(open(), 2);
    fixture.host().revealAll(0);
    fixture.initializeMap();
    auto &storm1 = fixture.host().createBullet(1, BWAPI::BulletTypes::Psionic_Storm, {320, 320});
    auto &storm2 = fixture.host().createBullet(1, BWAPI::BulletTypes::Psionic_Storm, {352, 320});
    auto &emp = fixture.host().createBullet(1, BWAPI::BulletTypes::EMP_Missile, {100, 100});
    // The zone belongs where the missile lands: tile (31, 31) is marked and tile (3, 3), where the
    // bullet is now, is not.
    emp.targetPosition = {1000, 1000};
    fixture.host().refresh();
    TileZones::onBullet(fixture.host().bulletView(0, storm1));
    TileZones::onBullet(fixture.host().bulletView(0, storm2));
    TileZones::onBullet(fixture.host().bulletView(0, emp));
    EXPECT_EQ(danger(10, 10), 2);
    EXPECT_EQ(danger(31, 31), 1);
    EXPECT_EQ(danger(3, 3), 0);

    fixture.host().removeBullet(storm1);
    fixture.advance();
    EXPECT_EQ(danger(10, 10), 1);
    fixture.host().removeBullet(storm2);
    fixture.host().removeBullet(emp);
    fixture.advance();
    EXPECT_EQ(danger(10, 10), 0);
    EXPECT_EQ(danger(31, 31), 0);
    EXPECT_TRUE(TileZones::zones.empty());
}

TEST(TileZones, LurkerSpinesFollowTheVelocity)
{
    MapTest::GameFixture fixture(open(), 2);
    fixture.host().revealAll(0);
    fixture.initializeMap();
    auto &still = fixture.host().createBullet(1, BWAPI::BulletTypes::Subterranean_Spines, {320, 320});
    auto &moving = fixture.host().createBullet(1, BWAPI::BulletTypes::Subterranean_Spines, {320, 320});
    moving.velocityX = 8;
    fixture.host().refresh();
    TileZones::onBullet(fixture.host().bulletView(0, still));
    // Without a velocity the spines have no direction to draw a line in, so no zone is made.
    EXPECT_TRUE(TileZones::zones.empty());
    TileZones::onBullet(fixture.host().bulletView(0, moving));
    ASSERT_EQ(TileZones::zones.size(), 1u);
    EXPECT_EQ(danger(10, 10), 1);
    EXPECT_EQ(danger(15, 10), 1);   // 192 pixels along +x
    EXPECT_EQ(danger(10, 11), 1);   // beside the line
    EXPECT_EQ(danger(10, 9), 1);
    EXPECT_EQ(danger(10, 12), 0);
    EXPECT_EQ(danger(9, 10), 0);
    fixture.host().removeBullet(moving);
    fixture.advance();
    EXPECT_EQ(danger(15, 10), 0);

    // A diagonal line is as wide across as a straight one.
    const auto diagonal = TileZones::tilesAlongLine(640, 640, 640 + 136, 640 + 136);
    // 136 pixels on both axes make a line of about 192, the straight line's length. These two
    // tiles lie diagonally to either side of the starting tile (20, 20).
    EXPECT_TRUE(diagonal.count({21, 19}));
    EXPECT_TRUE(diagonal.count({19, 21}));
}

// A nuke dot marks its surroundings for one frame at a time while it stays; off-map dots are ignored.
TEST(TileZones, NukeDotsLastOneFrame)
{
    MapTest::GameFixture fixture(open(), 1);
    fixture.initializeMap();
    fixture.host().nukeDots() = {{500, 500}, {-1, 100}};
    fixture.advance();
    EXPECT_EQ(danger(15, 15), 1);
    EXPECT_EQ(danger(15, 23), 1);
    EXPECT_EQ(TileZones::zones.size(), 1u);
    fixture.advance();
    // Still 1 and not 2: the previous frame's zone has expired by the time the dot is marked
    // again.
    EXPECT_EQ(danger(15, 15), 1);
    fixture.host().nukeDots().clear();
    fixture.advance();
    EXPECT_EQ(danger(15, 15), 0);
}
