/*
 * Checks arithmetic, ordering, scale conversion, bounds and distance for the coordinate types:
 * pixels, walk tiles of 8 pixels and build tiles of 32. The two validity tests depend on the
 * global game pointer, one through a scoped map of known size and one with the pointer cleared,
 * and both put the earlier pointer back. The rest compare plain values.
 */
#include "MapSizeGame.h"

#include "BWAPI/Position.h"

#include <gtest/gtest.h>

using namespace BWAPI;
using kestrimbard::testing::MapSizeGame;
using kestrimbard::testing::ScopedGame;

TEST(PositionTest, ArithmeticAndOrdering)
{
    const Position a{100, 40};
    const Position b{30, -10};
    EXPECT_EQ(a + b, Position(130, 30));
    EXPECT_EQ(a - b, Position(70, 50));
    EXPECT_EQ(-b, Position(-30, 10));
    EXPECT_EQ(a * 3, Position(300, 120));
    EXPECT_EQ(a / 3, Position(33, 13));
    EXPECT_EQ(Position(-7, 7) / 2, Position(-3, 3));
    EXPECT_EQ(a % 32, Position(4, 8));
    // Dividing by zero must not trap.
    EXPECT_EQ(a / 0, Position(0, 0));
    EXPECT_EQ(a % 0, Position(0, 0));

    // The steps run through (130, 30), (120, 20) and (240, 40) before the division gives (60, 10).
    Position c = a;
    c += b;
    c -= Position{10, 10};
    c *= 2;
    c /= 4;
    EXPECT_EQ(c, Position(60, 10));

    // Ordered by x, then y: positions serve as keys of ordered maps.
    EXPECT_LT(Position(1, 9), Position(2, 0));
    EXPECT_LT(Position(2, 0), Position(2, 1));
    EXPECT_FALSE(Position(2, 1) < Position(2, 1));
    EXPECT_LE(Position(2, 1), Position(2, 1));
    EXPECT_GT(Position(3, 0), Position(2, 5));
}

TEST(PositionTest, ConversionsBetweenScales)
{
    // Going to a coarser scale divides and drops the remainder: 100 / 32 = 3 and 70 / 32 = 2, or
    // 12 and 8 in steps of 8.
    EXPECT_EQ(TilePosition(Position(100, 70)), TilePosition(3, 2));
    EXPECT_EQ(WalkPosition(Position(100, 70)), WalkPosition(12, 8));
    EXPECT_EQ(Position(TilePosition(3, 2)), Position(96, 64));
    EXPECT_EQ(Position(WalkPosition(5, 6)), Position(40, 48));
    EXPECT_EQ(WalkPosition(TilePosition(3, 2)), WalkPosition(12, 8));
    EXPECT_EQ(TilePosition(WalkPosition(15, 16)), TilePosition(3, 4));
    // The last pixel of a tile still belongs to it.
    EXPECT_EQ(TilePosition(Position(31, 63)), TilePosition(0, 1));
    // Negative coordinates truncate toward zero, like the game's integer division.
    EXPECT_EQ(TilePosition(Position(-5, -40)), TilePosition(0, -1));
}

TEST(PositionTest, ValidityFollowsTheCurrentMapSize)
{
    MapSizeGame game(128, 96);
    ScopedGame scope(game);

    struct Case
    {
        Position position;
        bool valid;
    };
    // The map is 128 x 32 = 4096 pixels wide and 96 x 32 = 3072 high, so 4095 and 3071 are the
    // last valid coordinates.
    const Case pixels[] = {
        {{0, 0}, true},        {{4095, 3071}, true}, {{4096, 0}, false}, {{0, 3072}, false},
        {{-1, 0}, false},      {{0, -1}, false},     {Positions::Invalid, false},
        {Positions::None, false}, {Positions::Unknown, false},
    };
    for (const Case &c : pixels) EXPECT_EQ(c.position.isValid(), c.valid) << c.position;

    EXPECT_TRUE(TilePosition(127, 95).isValid());
    EXPECT_FALSE(TilePosition(128, 95).isValid());
    EXPECT_FALSE(TilePosition(127, 96).isValid());
    EXPECT_FALSE(TilePositions::Invalid.isValid());
    EXPECT_TRUE(WalkPosition(511, 383).isValid());
    EXPECT_FALSE(WalkPosition(512, 0).isValid());
    EXPECT_FALSE(WalkPositions::Invalid.isValid());

    // Each axis is clamped on its own: -20 rises to 0, while 5000 falls to the last pixel, 3071.
    Position outside{-20, 5000};
    EXPECT_EQ(outside.makeValid(), Position(0, 3071));
    TilePosition far{400, -3};
    EXPECT_EQ(far.makeValid(), TilePosition(127, 0));
}

TEST(PositionTest, NothingIsValidWithoutAGame)
{
    // The pointer is saved by hand because ScopedGame takes a reference and so cannot install
    // null. The checks are EXPECT, not ASSERT: a failure must not return before the pointer is
    // restored.
    Game *previous = BroodwarPtr;
    BroodwarPtr = nullptr;
    EXPECT_FALSE(Position(0, 0).isValid());
    EXPECT_FALSE(TilePosition(1, 1).isValid());
    BroodwarPtr = previous;
}

TEST(PositionTest, Sentinels)
{
    EXPECT_EQ(Positions::Invalid, Position(32000, 32000));
    EXPECT_EQ(TilePositions::Invalid, TilePosition(1000, 1000));
    EXPECT_EQ(WalkPositions::Invalid, WalkPosition(4000, 4000));
    // The sentinels stay distinct from one another.
    EXPECT_NE(Positions::Invalid, Positions::None);
    EXPECT_NE(Positions::None, Positions::Unknown);
    EXPECT_NE(TilePositions::Invalid, TilePositions::None);
}

TEST(PositionTest, ApproximateDistance)
{
    struct Case
    {
        int dx, dy;
        unsigned expected;
    };
    // a = max(|dx|, |dy|), b = min: a when b <= a / 4, else a - a/16 - a/64 + 3b/8 + 3b/256 (all shifts).
    const Case cases[] = {
        {0, 0, 0},       {3, 0, 3},      {0, 3, 3},       {10, 2, 10},    {3, 4, 5},
        {100, 100, 131}, {40, 10, 40},   {-40, -11, 42},  {-7, 24, 25},   {1000, 300, 1038},
        {300, -1000, 1038},
    };
    // For (100, 100) the sum is 100 - 6 - 1 + 37 + 1 = 131, each term rounded down on its own. The
    // pair (40, 10) still meets b <= a / 4, but 11 does not and gives 40 - 2 - 0 + 4 + 0 = 42.
    for (const Case &c : cases)
    {
        EXPECT_EQ(approxDistance(c.dx, c.dy), c.expected) << c.dx << "," << c.dy;
        EXPECT_EQ(approxDistance(c.dy, c.dx), c.expected) << "swapped " << c.dx << "," << c.dy;
    }

    EXPECT_EQ(Position(10, 10).getApproxDistance(Position(110, 110)), 131);
    EXPECT_EQ(TilePosition(2, 2).getApproxDistance(TilePosition(5, 6)), 5);
    EXPECT_DOUBLE_EQ(Position(0, 0).getDistance(Position(3, 4)), 5.0);
    EXPECT_DOUBLE_EQ(Position(3, 4).getLength(), 5.0);
}
