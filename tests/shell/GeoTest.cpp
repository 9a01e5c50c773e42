#include "FakeGame.h"
#include "shell/Geo.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <tuple>
#include <numbers>

namespace
{
    class GeoTest : public ::testing::Test
    {
    protected:
        void SetUp() override { BWAPI::BroodwarPtr = &game; }
        void TearDown() override { BWAPI::BroodwarPtr = nullptr; }

        FakeGame game{16, 16};
    };

    const BWAPI::UnitType dragoon(BWAPI::UnitTypes::Enum::Protoss_Dragoon);
    const BWAPI::UnitType pylon(BWAPI::UnitTypes::Enum::Protoss_Pylon);
}

TEST(GeoDistance, ApproximateDistanceOfTheGame)
{
    struct Case
    {
        int dx, dy;
        unsigned expected;
    };
    const Case cases[] = {{3, 0, 3}, {10, 2, 10}, {3, 4, 5}, {100, 100, 131}, {-3, -4, 5}, {0, 0, 0}, {0, -7, 7}};
    for (const Case &c : cases) EXPECT_EQ(Geo::approxDistance(c.dx, c.dy), c.expected) << c.dx << "," << c.dy;
}

// The inlined copy answers as the platform's function over every offset of the start-up's searches
// and beyond, and on a sample of long ones.
TEST(GeoDistance, SameAsThePlatformsApproximateDistance)
{
    for (int dx = -600; dx <= 600; ++dx)
        for (int dy = -600; dy <= 600; ++dy) ASSERT_EQ(Geo::approxDistance(dx, dy), BWAPI::approxDistance(dx, dy)) << dx << "," << dy;
    for (int dx = -200000; dx <= 200000; dx += 997)
        for (int dy = -200000; dy <= 200000; dy += 1009) ASSERT_EQ(Geo::approxDistance(dx, dy), BWAPI::approxDistance(dx, dy)) << dx << "," << dy;
}

TEST(GeoDirection, TableOfDirections)
{
    struct Case
    {
        int dx, dy, expected;
    };
    const Case cases[] = {{1, 0, 64},    {0, -1, 0},   {0, 1, -128}, {-1, 0, -64},  {1, 1, 95},  {1, -1, 33},
                          {-5, -5, -33}, {-1, 1, -95}, {3, -1, 52},  {10, 3, 75},   {-2, 7, -116}, {0, 0, 0},
                          {1, 100000, 127}, {-1, 100000, -127}};
    for (const Case &c : cases) EXPECT_EQ(Geo::direction(c.dx, c.dy), c.expected) << c.dx << "," << c.dy;
}

TEST(GeoDirection, ArctanTableFollowsItsRule)
{
    const auto &table = Geo::arctanTable();
    for (int k = 0; k < 63; ++k)
        EXPECT_EQ(table[k], std::uint32_t(std::ceil(256.0 * std::tan((k + 1) * std::numbers::pi / 128) - 1e-9))) << k;
    EXPECT_EQ(table[63], 4294967295u);
}

TEST(GeoDirection, DirectionVectors)
{
    const auto &v = Geo::directionVectors();
    EXPECT_EQ(v[0], BWAPI::Position(0, -256));
    EXPECT_EQ(v[32], BWAPI::Position(181, -181));
    EXPECT_EQ(v[64], BWAPI::Position(256, 0));
    EXPECT_EQ(v[128], BWAPI::Position(0, 256));
    EXPECT_EQ(v[192], BWAPI::Position(-256, 0));
}

TEST(GeoTables, OffsetTableOrderAndSize)
{
    Geo::buildOffsetTable();
    const auto &t = Geo::offsetTable;
    ASSERT_EQ(t.size(), 213841u);
    const int firstFive[][3] = {{0, 0, 0}, {1, -1, -1}, {1, -1, 0}, {1, -1, 1}, {1, 0, -1}};
    for (int i = 0; i < 5; ++i)
    {
        EXPECT_EQ(t[i].distance, firstFive[i][0]);
        EXPECT_EQ(t[i].dx, firstFive[i][1]);
        EXPECT_EQ(t[i].dy, firstFive[i][2]);
    }
    for (std::size_t i = 1; i < t.size(); ++i)
    {
        const auto key = [](const Geo::Offset &o) { return std::make_tuple(o.distance, o.dx, o.dy); };
        ASSERT_LT(key(t[i - 1]), key(t[i])) << i;
        ASSERT_EQ(unsigned(t[i].distance), Geo::approxDistance(t[i].dx, t[i].dy));
    }
    EXPECT_EQ(t.back().distance, 256);

    Geo::buildOffsetTable();  // rebuilt each game, not appended to
    EXPECT_EQ(Geo::offsetTable.size(), 213841u);
}

TEST(GeoTables, OutlinePattern)
{
    const auto &p = Geo::outlinePattern();
    ASSERT_EQ(p.size(), 344u);
    EXPECT_EQ(p.front(), BWAPI::Position(-54, -30));
    EXPECT_EQ(p[60], BWAPI::Position(-53, -33));
    EXPECT_EQ(p.back(), BWAPI::Position(53, 29));

    std::vector<BWAPI::Position> moved{BWAPI::Position(1, 1)};
    Geo::offsetPattern(100, 200, moved);
    ASSERT_EQ(moved.size(), 345u);
    EXPECT_EQ(moved[1], BWAPI::Position(46, 170));
}

TEST(GeoVectors, ScaleToLength)
{
    EXPECT_EQ(Geo::scaleToLength(16, 0, 0), BWAPI::Positions::Invalid);
    EXPECT_EQ(Geo::scaleToLength(16, 3, 4), BWAPI::Position(9, 12));
    EXPECT_EQ(Geo::scaleToLength(16, -3, -4), BWAPI::Position(-9, -12));  // truncation toward zero
    EXPECT_EQ(Geo::scaleToLength(32, 10, 0), BWAPI::Position(32, 0));
}

TEST(GeoRectangle, SideOfRectangle)
{
    // Tiles (2, 2) to (4, 3): pixels 64..128 across, 64..96 down, ends included.
    struct Case
    {
        int px, py, expected;
    };
    const Case cases[] = {
        {100, 80, 8}, {128, 80, 8}, {64, 96, 8},  // inside, right and bottom edge pixels included
        {100, 10, 0}, {100, 120, 1}, {10, 80, 2}, {150, 80, 3},
        {54, 54, 2},  {60, 40, 0},                  // above-left: tie goes to the left side
        {150, 40, 0}, {150, 60, 3}, {132, 60, 3},  // above-right
        {60, 120, 1}, {40, 100, 2}, {40, 120, 2},  // below-left: tie goes to the left side
        {130, 120, 1}, {150, 100, 3},              // below-right
    };
    for (const Case &c : cases) EXPECT_EQ(Geo::sideOfRectangle(2, 2, 2, 1, c.px, c.py), c.expected) << c.px << "," << c.py;
}

TEST(GeoMovement, MovementStep)
{
    // Speed 0: the point stays, the heading still turns and the speed grows.
    int x = 1000, y = 1000, heading = 0, speed = 0;
    Geo::movementStep(x, y, heading, 64, 10, speed, 5, 100);
    EXPECT_EQ(x, 1000);
    EXPECT_EQ(y, 1000);
    EXPECT_EQ(heading, 10);
    EXPECT_EQ(speed, 5);

    // Moving up at 512 (two pixels in 1/256 units), turning the short way round through -128.
    x = 1000, y = 1000, heading = 0, speed = 512;
    Geo::movementStep(x, y, heading, 0, 20, speed, 1000, 600);
    EXPECT_EQ(y, 1000 - 512);
    EXPECT_EQ(x, 1000);
    EXPECT_EQ(heading, 0);
    EXPECT_EQ(speed, 600);

    heading = 120, speed = 0;
    Geo::movementStep(x, y, heading, -120, 20, speed, -5, 10);
    EXPECT_EQ(heading, -120);  // 16 steps away across the wrap: within one turn
    heading = 120;
    Geo::movementStep(x, y, heading, -120, 10, speed, -5, 10);
    EXPECT_EQ(heading, -126);  // 120 + 10 wraps to -126, nearer to -120 than 110
    EXPECT_EQ(speed, 0);       // never below 0

    heading = 0;
    Geo::movementStep(x, y, heading, -128, 30, speed, 0, 10);
    EXPECT_EQ(heading, -30);  // opposite heading: both ways tie, the left turn wins

    heading = -100;  // negative headings index the vectors from the end
    speed = 256;
    x = 0, y = 0;
    Geo::movementStep(x, y, heading, -100, 1, speed, 0, 256);
    EXPECT_EQ(BWAPI::Position(x, y), Geo::directionVectors()[156]);
}

TEST_F(GeoTest, FootprintDistancesAndOverlap)
{
    const Geo::UnitDimensions &a = Geo::dimensions(dragoon);
    const Geo::UnitDimensions &b = Geo::dimensions(pylon);
    if (a.right == 0 || b.left == 0) GTEST_SKIP() << "unit type dimensions not available";

    // Place the Pylon so that its left edge is `gap` pixels right of the Dragoon's right edge.
    const int xA = 200, yA = 200;
    const auto pylonXAtGap = [&](int gap) { return xA + a.right + 1 + gap + b.left; };
    struct Case
    {
        int gap, dy, distance;
        bool overlap;
    };
    const Case cases[] = {
        {0, 0, 0, false},    // adjacent pixel columns: touching, no gap
        {1, 0, 1, false},    // one free pixel between them
        {-5, 0, 0, true},    // overlapping
        {40, 0, 40, false},  // straight gap
        {30, a.down + 1 + b.up + 40, int(Geo::approxDistance(30, 40)), false},  // diagonal gap
    };
    for (const Case &c : cases)
    {
        const int xB = pylonXAtGap(c.gap), yB = yA + c.dy;
        EXPECT_EQ(Geo::edgeToEdgeDistance(dragoon, xA, yA, pylon, xB, yB), c.distance) << c.gap;
        EXPECT_EQ(Geo::edgeToEdgeDistance(pylon, xB, yB, dragoon, xA, yA), c.distance) << c.gap;
        EXPECT_EQ(Geo::footprintsOverlap(dragoon, xA, yA, pylon, xB, yB), c.overlap) << c.gap;
    }
    // Footprints meeting on the same pixel column count as overlapping.
    EXPECT_TRUE(Geo::footprintsOverlap(dragoon, xA, yA, pylon, xA + a.right + b.left, yA));

    EXPECT_EQ(Geo::edgeToPointDistance(dragoon, xA, yA, xA, yA), 0);
    EXPECT_EQ(Geo::edgeToPointDistance(dragoon, xA, yA, xA - a.left, yA), 0);
    EXPECT_EQ(Geo::edgeToPointDistance(dragoon, xA, yA, xA - a.left - 10, yA), 10);
    EXPECT_EQ(Geo::edgeToPointDistance(dragoon, xA, yA, xA, yA - a.up - 7), 7);
}

TEST_F(GeoTest, FootprintWalkable)
{
    const Geo::UnitDimensions &d = Geo::dimensions(dragoon);
    if (d.right == 0) GTEST_SKIP() << "unit type dimensions not available";

    EXPECT_TRUE(Geo::footprintWalkable(dragoon, 200, 200));
    game.setWalkable((200 + d.right) / 8, (200 - d.up) / 8, false);  // the footprint's top-right walk tile
    EXPECT_FALSE(Geo::footprintWalkable(dragoon, 200, 200));
    EXPECT_TRUE(Geo::footprintWalkable(dragoon, 200 - d.right - 9, 200));
}

TEST_F(GeoTest, NearestUnwalkablePosition)
{
    Geo::buildOffsetTable();
    game.setWalkable(25, 25, false);  // pixels 200..207

    // From an unwalkable point without away: the point itself.
    EXPECT_EQ(Geo::nearestUnwalkablePosition(32, 203, 203), BWAPI::Position(203, 203));
    // From the walkable neighbourhood: the first unwalkable pixel in offset-table order (distance
    // 10 holds dx 10 with dy -2..2, smallest dy first).
    EXPECT_EQ(Geo::nearestUnwalkablePosition(32, 190, 203), BWAPI::Position(200, 201));
    EXPECT_EQ(Geo::nearestUnwalkablePosition(5, 190, 203), BWAPI::Positions::Invalid);
    // With away, only points in the cone pointing away from it count.
    EXPECT_EQ(Geo::nearestUnwalkablePosition(32, 190, 203, BWAPI::Position(300, 203)), BWAPI::Positions::Invalid);
    EXPECT_EQ(Geo::nearestUnwalkablePosition(32, 190, 203, BWAPI::Position(100, 203)), BWAPI::Position(200, 201));
    // Off the map counts as unwalkable (distance 4 holds dx -4 with dy -2..2).
    EXPECT_EQ(Geo::nearestUnwalkablePosition(8, 3, 100), BWAPI::Position(-1, 98));

    // The wide search: nearest to `from` within the whole square, cone of 90 degrees.
    EXPECT_EQ(Geo::nearestUnwalkablePositionWide(20, 190, 203, BWAPI::Position(210, 210), BWAPI::Positions::Invalid),
              BWAPI::Position(207, 207));
    EXPECT_EQ(Geo::nearestUnwalkablePositionWide(20, 190, 203, BWAPI::Position(190, 203), BWAPI::Position(300, 203)),
              BWAPI::Positions::Invalid);
    // Radii above 256 take the wide search, measured from the start point.
    EXPECT_EQ(Geo::nearestUnwalkablePosition(300, 190, 203), BWAPI::Position(200, 201));
}

// Far from any wall the search passes over the offsets nearer than every unwalkable walk tile at
// once: the answer must stay the first unwalkable offset in table order, as a plain scan finds it,
// also where the map's edges and a few scattered walls compete.
TEST_F(GeoTest, NearestUnwalkablePositionFarFromWallsEqualsThePlainScan)
{
    Geo::buildOffsetTable();
    // The map is 64 x 64 walk tiles.
    for (const auto &[wx, wy] : {std::pair{12, 12}, {45, 20}, {30, 50}, {50, 51}}) game.setWalkable(wx, wy, false);
    auto plain = [&](int radius, int x, int y) {
        for (const Geo::Offset &o : Geo::offsetTable)
        {
            if (o.distance > radius) break;
            const int px = x + o.dx, py = y + o.dy;
            if (px < 0 || py < 0 || !game.isWalkable(px / 8, py / 8)) return BWAPI::Position(px, py);
        }
        return BWAPI::Positions::Invalid;
    };
    int farAnswers = 0;
    for (const int radius : {40, 64, 128, 256})
        for (int x = 5; x < 16 * 32; x += 37)
            for (int y = 3; y < 16 * 32; y += 41)
            {
                const BWAPI::Position expected = plain(radius, x, y);
                EXPECT_EQ(Geo::nearestUnwalkablePosition(radius, x, y), expected) << radius << " from " << x << ", " << y;
                if (expected == BWAPI::Positions::Invalid || Geo::approxDistance(expected.x - x, expected.y - y) > 20) ++farAnswers;
            }
    EXPECT_GT(farAnswers, 100) << "the cases reach past the plain part of the scan";
}

TEST_F(GeoTest, LineWalks)
{
    std::vector<BWAPI::Position> points;
    Geo::walkablePositionsOnLine(10, 10, 10, 10, points);
    EXPECT_TRUE(points.empty());

    Geo::walkablePositionsOnLine(10, 10, 14, 12, points);
    const std::vector<BWAPI::Position> expected = {{10, 10}, {11, 11}, {12, 11}, {13, 12}, {14, 12}};
    EXPECT_EQ(points, expected);

    // Unwalkable and off-map pixels are left out; each pixel appears once.
    points.clear();
    game.setWalkable(1, 0, false);  // pixels 8..15 of the top row
    Geo::walkablePositionsOnLine(-3, 0, 20, 0, points);
    ASSERT_FALSE(points.empty());
    EXPECT_EQ(points.front(), BWAPI::Position(0, 0));
    for (const auto &p : points) EXPECT_TRUE(p.x < 8 || p.x > 15) << p.x;
    EXPECT_EQ(std::set<BWAPI::Position>(points.begin(), points.end()).size(), points.size());

    std::vector<BWAPI::TilePosition> tiles;
    Geo::tilesOnLine(14, 3, 18, 3, tiles);  // map is 16 tiles wide
    EXPECT_EQ(tiles, (std::vector<BWAPI::TilePosition>{{14, 3}, {15, 3}}));
}
