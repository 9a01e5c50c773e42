/*
 * Builds small maps through chained MapBuilder calls and checks the MapData that build() returns:
 * where resources land around a base, the walkable, buildable and height grids, the hash, and the
 * refusal of bad coordinates. Each test builds its own maps, so no state passes between tests. Two
 * scales are in play: build tiles, and walk cells with four to a tile side, which is why
 * walkability checks multiply tile numbers by 4.
 */
#include "host/MapBuilder.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace host;
using Side = MapBuilder::Side;

namespace
{
    // Tiles of empty ground between two footprints (0 when they touch or overlap).
    int gap(BWAPI::TilePosition a, int aw, int ah, BWAPI::TilePosition b, int bw, int bh)
    {
        // At most one of the two differences is positive, the one for the side where b lies; the 0
        // covers footprints that overlap on this axis. With a at x 20, 4 wide, and b at x 27, the
        // gap is 27 - 24 = 3.
        const int gx = std::max({0, b.x - (a.x + aw), a.x - (b.x + bw)});
        const int gy = std::max({0, b.y - (a.y + ah), a.y - (b.y + bh)});
        // The larger axis counts, not the sum: 3 tiles across and 1 down is a gap of 3.
        return std::max(gx, gy);
    }
}

TEST(MapBuilder, BaseLaysResourcesAtTheUsualDistancesOnEachSide)
{
    const BWAPI::TilePosition depot(20, 20);
    // Each side serves once for the minerals and once for the geyser, with the two always on
    // adjacent sides.
    const std::pair<Side, Side> layouts[] = {
        {Side::Left, Side::Top}, {Side::Right, Side::Bottom}, {Side::Top, Side::Right}, {Side::Bottom, Side::Left}};
    for (auto [minerals, geyser] : layouts)
    {
        SCOPED_TRACE(int(minerals) * 10 + int(geyser));
        const MapData map = MapBuilder(48, 48).room(0, 0, 48, 48).base(depot, minerals, geyser, 9).build();
        // Nine mineral fields plus the geyser.
        ASSERT_EQ(map.neutrals.size(), 10u);
        int geysers = 0;
        for (std::size_t i = 0; i < map.neutrals.size(); ++i)
        {
            const NeutralData &n = map.neutrals[i];
            geysers += n.typeId == NeutralTypeIds::VespeneGeyser;
            // The inner mineral line and the geyser 3 tiles off, the staggered outer line 4.
            const int g = gap(depot, 4, 3, n.topLeft, n.tileWidth, n.tileHeight);
            // Parity is that of the index in map.neutrals, so the order in which base() adds the
            // fields is tested too: even entries in the inner line, odd ones in the outer.
            if (n.typeId == NeutralTypeIds::VespeneGeyser) { EXPECT_EQ(g, 3); }
            else EXPECT_EQ(g, i % 2 == 0 ? 3 : 4) << "field " << i;
            for (std::size_t j = 0; j < i; ++j)
            {
                const NeutralData &o = map.neutrals[j];
                // Footprints overlap only when their ranges cross on both axes. The strict
                // comparisons let neighbours share an edge.
                const bool overlap = n.topLeft.x < o.topLeft.x + o.tileWidth && o.topLeft.x < n.topLeft.x + n.tileWidth &&
                                     n.topLeft.y < o.topLeft.y + o.tileHeight && o.topLeft.y < n.topLeft.y + n.tileHeight;
                EXPECT_FALSE(overlap) << "resources " << i << " and " << j;
            }
        }
        EXPECT_EQ(geysers, 1);
    }
}

TEST(MapBuilder, TerrainShapes)
{
    // The high room fills rows 0 to 9, the ramp rows 10 to 13 and the low room rows 14 to 23, so
    // the three join without a gap.
    const MapData map = MapBuilder(32, 32)
                            .room(0, 0, 10, 10, GroundLevel::High)
                            .room(0, 14, 10, 10, GroundLevel::Low)
                            .ramp(3, 10, 4, 4, GroundLevel::Low, GroundLevel::High, Side::Top)
                            .corridor({20, 2}, {20, 28}, 3)
                            .unbuildable(0, 14, 2, 2)
                            .blockWalk(1, 1, 2, 1)
                            .build();
    // Rooms: walkable and buildable at their level; the rest stays unwalkable.
    EXPECT_TRUE(map.isBuildable(5, 5));
    EXPECT_EQ(map.groundHeightAt(5, 5), GroundLevel::High);
    EXPECT_EQ(map.groundHeightAt(5, 20), GroundLevel::Low);
    // Tile (12, 5) lies between the rooms, which end at column 9, and the corridor, which starts
    // at column 19.
    EXPECT_FALSE(map.isWalkable(12 * 4, 5 * 4));
    // The ramp is walkable, unbuildable, high on its top half.
    for (int y = 10; y < 14; ++y)
    {
        EXPECT_TRUE(map.isWalkable(4 * 4, y * 4));
        EXPECT_FALSE(map.isBuildable(4, y));
        EXPECT_EQ(map.groundHeightAt(4, y), y < 12 ? GroundLevel::High : GroundLevel::Low);
    }
    // The corridor is three tiles wide along its whole length.
    for (int y = 2; y <= 28; ++y)
    {
        // Width 3 is centred on x = 20, which gives columns 19 to 21. Both end rows, 2 and 28,
        // belong to the corridor.
        EXPECT_TRUE(map.isBuildable(19, y) && map.isBuildable(20, y) && map.isBuildable(21, y)) << y;
        EXPECT_FALSE(map.isBuildable(22, y));
    }
    // Unbuildable ground loses only its buildable flag and can still be walked.
    EXPECT_TRUE(map.isWalkable(0, 14 * 4));
    EXPECT_FALSE(map.isBuildable(0, 14));
    // blockWalk counts in walk cells, not tiles: 2 cells from (1, 1) close cells 1 and 2, while
    // cell 3 of the same tile stays open.
    EXPECT_FALSE(map.isWalkable(1, 1));
    EXPECT_TRUE(map.isWalkable(3, 1));
    // Outside the map everything answers false or 0.
    EXPECT_FALSE(map.isWalkable(-1, 0));
    // 32 tiles make 128 walk cells, so 128 is the first index past the edge.
    EXPECT_FALSE(map.isWalkable(128, 0));
    EXPECT_FALSE(map.isBuildable(32, 0));
    EXPECT_EQ(map.groundHeightAt(0, -1), 0);
}

TEST(MapBuilder, HashIsSettableOrFollowsTheContent)
{
    auto isHash = [](const std::string &h) {
        return h.size() == 40 && std::all_of(h.begin(), h.end(), [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
    };
    // Two separate builds of equal content must agree on the hash, and one added mineral field
    // must change it.
    const MapData plain = MapBuilder(16, 16).room(0, 0, 16, 16).build();
    const MapData same = MapBuilder(16, 16).room(0, 0, 16, 16).build();
    const MapData withMineral = MapBuilder(16, 16).room(0, 0, 16, 16).mineral({2, 2}).build();
    EXPECT_TRUE(isHash(plain.hash)) << plain.hash;
    EXPECT_EQ(plain.hash, same.hash);
    EXPECT_NE(plain.hash, withMineral.hash);

    const std::string chosen = "4e24f217d2fe4dbfa6799bc57f74d8dc939d425b";
    EXPECT_EQ(MapBuilder(16, 16).hash(chosen).build().hash, chosen);
}

TEST(MapBuilder, RefusesContentOutsideTheMap)
{
    EXPECT_THROW(MapBuilder(0, 10), std::invalid_argument);
    // The corner (9, 0) is inside, but the field is two tiles wide and would also need column 10.
    EXPECT_THROW(MapBuilder(10, 10).mineral({9, 0}), std::invalid_argument);
    EXPECT_THROW(MapBuilder(10, 10).startLocation({10, 0}), std::invalid_argument);
}
