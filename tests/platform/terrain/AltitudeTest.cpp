#include "Altitude.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

using BWEM::detail::classifyGround;
using BWEM::detail::Ground;

namespace
{
    // Every unwalkable tile a wall.
    std::vector<int16_t> computeAltitudes(const std::vector<uint8_t> &walkable, int w, int h)
    {
        std::vector<Ground> ground;
        for (const uint8_t cell : walkable) ground.push_back(cell ? Ground::terrain : Ground::sea);
        return BWEM::detail::computeAltitudes(ground, w, h);
    }

    // 8 x the distance from the tile to the nearest unwalkable tile or to the ring just outside the grid.
    int bruteForceAltitude(const std::vector<uint8_t> &walkable, int w, int h, int x, int y)
    {
        if (!walkable[size_t(y * w + x)]) return 0;
        long best = -1;
        for (int oy = -1; oy <= h; ++oy)
            for (int ox = -1; ox <= w; ++ox)
            {
                const bool outside = ox < 0 || oy < 0 || ox >= w || oy >= h;
                if (!outside && walkable[size_t(oy * w + ox)]) continue;
                const long d = long(ox - x) * (ox - x) + long(oy - y) * (oy - y);
                if (best < 0 || d < best) best = d;
            }
        return int(std::lround(8.0 * std::sqrt(double(best))));
    }
}

TEST(Altitude, MatchesTheExactDistanceToTheNearestWallOrMapEdge)
{
    std::mt19937 random(7);
    for (const auto &[w, h, wallPercent] : {std::tuple{1, 1, 0}, std::tuple{17, 9, 0}, std::tuple{23, 31, 5}, std::tuple{40, 12, 30}})
    {
        std::vector<uint8_t> walkable(size_t(w * h));
        for (auto &cell : walkable) cell = int(random() % 100) >= wallPercent;
        const std::vector<int16_t> altitudes = computeAltitudes(walkable, w, h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                ASSERT_EQ(altitudes[size_t(y * w + x)], bruteForceAltitude(walkable, w, h, x, y))
                    << w << "x" << h << " at " << x << "," << y;
    }
}

TEST(Altitude, CountsInPixelsFromTheWall)
{
    // A 9 x 9 open grid: the edge tiles are 8 from the map edge, the centre 5 tiles = 40 pixels.
    const std::vector<uint8_t> open(81, 1);
    const std::vector<int16_t> altitudes = computeAltitudes(open, 9, 9);
    EXPECT_EQ(altitudes[0], 8);
    EXPECT_EQ(altitudes[1 * 9 + 1], 16);
    EXPECT_EQ(altitudes[4 * 9 + 4], 40);
}

TEST(Altitude, SmallBlotsAwayFromTheEdgeAreLakesWithoutWalls)
{
    const int w = 80;
    const int h = 60;
    std::vector<uint8_t> walkable(size_t(w * h), 1);
    const auto wall = [&](int x0, int y0, int x1, int y1) {
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) walkable[size_t(y * w + x)] = 0;
    };
    wall(5, 5, 6, 6);        // 4 walk tiles: a lake
    wall(10, 20, 29, 34);    // 300 walk tiles, 19 x 14: still a lake
    wall(40, 20, 59, 35);    // 320 walk tiles: sea
    wall(40, 45, 73, 45);    // thin but 33 walk tiles across: sea
    wall(1, 50, 2, 51);      // a small blot one walk tile from the edge: sea
    const std::vector<Ground> ground = classifyGround(walkable, w, h);
    const auto at = [&](int x, int y) { return ground[size_t(y * w + x)]; };
    EXPECT_EQ(at(5, 5), Ground::lake);
    EXPECT_EQ(at(20, 25), Ground::lake);
    EXPECT_EQ(at(50, 25), Ground::sea);
    EXPECT_EQ(at(50, 45), Ground::sea);
    EXPECT_EQ(at(1, 50), Ground::sea);
    EXPECT_EQ(at(0, 0), Ground::terrain);

    // A lake is no wall: the ground beside it and the lake itself read their distance to the sea.
    const std::vector<int16_t> altitudes = BWEM::detail::computeAltitudes(ground, w, h);
    EXPECT_EQ(altitudes[size_t(5 * w + 4)], 40);
    EXPECT_EQ(altitudes[size_t(5 * w + 5)], 48);
    EXPECT_EQ(altitudes[size_t(25 * w + 50)], 0);
}
