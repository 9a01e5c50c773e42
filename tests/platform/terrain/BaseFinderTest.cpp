/*
 * Checks the base finder at two levels. The lower tests fill the static grids of BaseFinder by
 * hand through openGrid, call one scoring step and read single cells back. The others build a
 * small map, let AnalysedMap run the whole analysis, and then compare the candidates and leftover
 * grids of BaseFinder with the bases that ended up in the BWEM map. Those grids are shared static
 * state, so each case must call openGrid or build a new AnalysedMap before it reads a result.
 */
#include "TerrainFixture.h"

#include "host/MapBuilder.h"
#include "map/BaseFinder.h"

#include <gtest/gtest.h>

using BWAPI::TilePosition;
using host::MapBuilder;
using terrain_test::AnalysedMap;

namespace
{
    // The grids carry a frame one tile wide, so column and row -1 are valid and cell(-1, -1) is 0.
    // It uses the current stride, so the grid must be set up first: with width 12 the stride is 14
    // and cell(6, 1) is 2 * 14 + 7 = 35.
    int cell(int c, int r) { return (r + 1) * BaseFinder::stride + c + 1; }

    // An open map of the given size: every map tile walkable, only the frame not.
    void openGrid(int width, int height)
    {
        // The size must be set before the frame loops below, because cell() reads the stride. All
        // three grids are reassigned, so nothing from an earlier case survives.
        BaseFinder::width = width;
        BaseFinder::height = height;
        BaseFinder::stride = width + 2;
        const size_t cells = size_t(width + 2) * size_t(height + 2);
        BaseFinder::unwalkableTiles.assign(cells, false);
        for (int c = -1; c <= width; ++c) BaseFinder::unwalkableTiles[size_t(cell(c, -1))] = BaseFinder::unwalkableTiles[size_t(cell(c, height))] = true;
        for (int r = -1; r <= height; ++r) BaseFinder::unwalkableTiles[size_t(cell(-1, r))] = BaseFinder::unwalkableTiles[size_t(cell(width, r))] = true;
        BaseFinder::noDepotTiles.assign(cells, false);
        BaseFinder::scores.assign(cells, 0);
    }

    int score(int c, int r) { return BaseFinder::scores[size_t(cell(c, r))]; }

    std::vector<TilePosition> baseLocations(const BWEM::Map &map)
    {
        std::vector<TilePosition> locations;
        for (const BWEM::Area &a : map.Areas())
            for (const BWEM::Base &b : a.Bases()) locations.push_back(b.Location());
        return locations;
    }

    // A 36 x 30 open room; a geyser at (20, 20) and a mineral at (15, 15) give the depot spot
    // (20, 14) exactly 300 + 100 = 400.
    MapBuilder fourHundredRoom()
    {
        // The depot at (20, 14) fills columns 20 to 23 and rows 14 to 16. Rows 17 to 19 separate
        // it from the geyser and columns 17 to 19 from the mineral, so both lie at gap 3, worth
        // 100; the geyser counts three times.
        MapBuilder b(40, 34);
        b.room(2, 2, 36, 30).startLocation({3, 3}).geyser({20, 20}).mineral({15, 15});
        return b;
    }
}

TEST(BaseFinder, DistanceTableHoldsThreeHundredOverTheDistance)
{
    // Rows are gaps 3 to 6, columns the sideways offset in tiles, and fractions are cut off: gap 3
    // with offset 1 gives 300 / sqrt(10) = 94.87, stored as 94.
    const int expected[4][8] = {{100, 94, 83, 70, 60, 51, 44, 39},
                                {75, 72, 67, 60, 53, 46, 41, 37},
                                {60, 58, 55, 51, 46, 42, 38, 34},
                                {50, 49, 47, 44, 41, 38, 35, 32}};
    for (int g = 3; g <= 6; ++g)
        for (int c = 0; c < 8; ++c) EXPECT_EQ(BaseFinder::distanceRow(g)[c], expected[g - 3][c]) << g << "," << c;
    // Gap 0 with offset 0 would divide by zero, so the table has to hold a plain 0 there.
    EXPECT_EQ(BaseFinder::distanceRow(0)[0], 0);
}

TEST(BaseFinder, ScoreRayFallsOffOnBothSidesAndStopsAtUnwalkableTiles)
{
    openGrid(12, 3);
    const int *row = BaseFinder::distanceRow(3);
    // Two tiles get the full value, the start and the one before it, and three more fall off on
    // each side: 2 + 2 * 3 = 8 tiles scored, columns 2 to 9.
    EXPECT_EQ(BaseFinder::scoreRay(cell(6, 1), row, 2, 3, 1, 1), 8);
    const int expected[12] = {0, 0, 70, 83, 94, 100, 100, 94, 83, 70, 0, 0};
    for (int c = 0; c < 12; ++c) EXPECT_EQ(score(c, 1), expected[c]) << c;

    // A wall right of the start and the map edge on the left cut both walks short.
    openGrid(12, 3);
    BaseFinder::unwalkableTiles[size_t(cell(4, 1))] = true;
    // With weight 2 the full value is 200 and the next one 2 * 94 = 188. Only columns 0 to 3 are
    // reached, and column 5 stays 0 because a walk does not resume behind a wall.
    EXPECT_EQ(BaseFinder::scoreRay(cell(2, 1), row, 2, 3, 1, 2), 1 + 3);
    EXPECT_EQ(score(3, 1), 188);
    EXPECT_EQ(score(5, 1), 0);
    EXPECT_EQ(score(2, 1), 200);
    EXPECT_EQ(score(0, 1), 188);

    // Nothing walkable: nothing scored.
    openGrid(12, 3);
    EXPECT_EQ(BaseFinder::scoreRay(cell(-1, 1), row, 2, 0, 1, 1), 0);
}

TEST(BaseFinder, NoDepotRectangleIsClippedToTheMap)
{
    struct Case { int x, y, w, h, left, top, right, bottom; };
    // The blocked top-left tiles run from x - 6 to x + w + 2 and from y - 5 to y + h + 2, which
    // leaves a 4 x 3 depot at least three free tiles from the resource. The second case is cut at
    // the top left, the third at the bottom right: 16 + 4 + 2 = 22 becomes 19.
    for (const Case c : {Case{10, 10, 2, 1, 4, 5, 14, 13}, Case{0, 0, 2, 1, 0, 0, 4, 3}, Case{16, 17, 4, 2, 10, 12, 19, 19}})
    {
        openGrid(20, 20);
        BaseFinder::blockResourceSurroundings(c.x, c.y, c.w, c.h);
        for (int r = -1; r <= 20; ++r)
            for (int col = -1; col <= 20; ++col)
            {
                const bool inside = col >= c.left && col <= c.right && r >= c.top && r <= c.bottom;
                EXPECT_EQ(BaseFinder::noDepotTiles[size_t(cell(col, r))], inside) << c.x << "," << c.y << " at " << col << "," << r;
            }
    }
}

TEST(BaseFinder, ResourceScoreReachesTheDepotLinesOnEachSideAndWithdrawsExactly)
{
    openGrid(40, 40);
    BaseFinder::addResourceScore(20, 20, 2, 1, 1);
    // Above: depot lines on rows 14 (gap 3) and 13 (gap 4); full value over columns 17 to 21.
    EXPECT_EQ(score(17, 14), 100);
    // A depot is four tiles wide, so from column 17 it still covers column 20 and from column 21
    // it starts on the resource's last column. One step further either way is offset 1, hence 94.
    EXPECT_EQ(score(21, 14), 100);
    EXPECT_EQ(score(22, 14), 94);
    EXPECT_EQ(score(16, 14), 94);
    EXPECT_EQ(score(19, 13), 75);
    EXPECT_EQ(score(19, 11), 50);
    // Below: rows 24 and on; left: columns 13 and before (full over rows 18 to 20); right: 25 and on.
    EXPECT_EQ(score(19, 24), 100);
    EXPECT_EQ(score(13, 19), 100);
    EXPECT_EQ(score(12, 19), 75);
    EXPECT_EQ(score(13, 21), 94);
    EXPECT_EQ(score(25, 18), 100);
    // This spot is too close to the resource to lie on a depot line.
    EXPECT_EQ(score(19, 18), 0);

    // Adding with weight -1 must undo weight 1 to the last unit, since accepted locations are
    // withdrawn this way and a remainder would distort later choices.
    BaseFinder::addResourceScore(20, 20, 2, 1, -1);
    for (const int16_t s : BaseFinder::scores) ASSERT_EQ(s, 0);

    // A wall in the straight line up from the resource keeps the whole side above from scoring.
    openGrid(40, 40);
    BaseFinder::unwalkableTiles[size_t(cell(21, 17))] = true;
    BaseFinder::addResourceScore(20, 20, 2, 1, 1);
    EXPECT_EQ(score(17, 14), 0);
    EXPECT_EQ(score(19, 11), 0);
    EXPECT_EQ(score(19, 24), 100);
}

TEST(BaseFinder, ALocationMustScoreMoreThanFourHundred)
{
    {
        AnalysedMap m(fourHundredRoom().build());
        // Nothing was accepted, so the score was not withdrawn and can still be read after the
        // analysis.
        EXPECT_EQ(BaseFinder::scores[size_t(cell(20, 14))], 400);
        EXPECT_TRUE(BaseFinder::getCandidates().empty());
        EXPECT_TRUE(baseLocations(m.map()).empty());
    }
    MapBuilder b = fourHundredRoom();
    // This mineral is at gap 3 but two rows outside the full range, so it adds 83 and lifts the
    // spot to 483.
    b.mineral({15, 12});
    AnalysedMap m(b.build());
    ASSERT_EQ(BaseFinder::getCandidates().size(), 1u);
    const BaseCandidate &c = BaseFinder::getCandidates()[0];
    EXPECT_EQ(c.depotTile, TilePosition(20, 14));
    EXPECT_EQ(c.centre, BWAPI::Position(704, 496));
    EXPECT_EQ(c.minerals.size(), 2u);
    EXPECT_EQ(c.geysers.size(), 1u);
    EXPECT_EQ(baseLocations(m.map()), std::vector<TilePosition>{TilePosition(20, 14)});
    // The accepted location's resources have been withdrawn from every tile.
    for (const int16_t s : BaseFinder::scores) ASSERT_EQ(s, 0);
}

TEST(BaseFinder, ALocationTakesTheResourcesWithin288Pixels)
{
    // The depot centre is (704, 496); a mineral at (21, 6) has its centre 288 pixels above it.
    struct Case { int row; size_t minerals; };
    // The limit is inclusive: row 6 is exactly 288 pixels away and counts, while row 5 is 320 away
    // and leaves the two near minerals.
    for (const Case c : {Case{6, 3}, Case{5, 2}})
    {
        MapBuilder b = fourHundredRoom();
        b.mineral({15, 12}).mineral({21, c.row});
        AnalysedMap m(b.build());
        ASSERT_FALSE(BaseFinder::getCandidates().empty()) << c.row;
        EXPECT_EQ(BaseFinder::getCandidates()[0].depotTile, TilePosition(20, 14));
        EXPECT_EQ(BaseFinder::getCandidates()[0].minerals.size(), c.minerals) << c.row;
        EXPECT_EQ(BaseFinder::getCandidates().size(), 1u) << c.row;
    }
}

TEST(BaseFinder, MineralFieldsUnder500AndEmptyGeysersAreNotCounted)
{
    struct Case { int mineralAmount; int gasAmount; bool counted; };
    // In the third case the geyser alone can give at most 3 * 100 = 300, which does not pass the
    // threshold.
    for (const Case c : {Case{499, 0, false}, Case{500, 0, true}, Case{499, 5000, false}, Case{1500, 5000, true}})
    {
        MapBuilder b(30, 30);
        b.room(2, 2, 26, 26).startLocation({12, 12}).base({12, 12}, MapBuilder::Side::Left, MapBuilder::Side::Top, 8, c.mineralAmount, c.gasAmount);
        AnalysedMap m(b.build());
        EXPECT_EQ(!BaseFinder::getCandidates().empty(), c.counted) << c.mineralAmount << " " << c.gasAmount;
        EXPECT_EQ(BaseFinder::noDepotTiles[size_t(cell(6, 12))], c.counted) << c.mineralAmount;
        EXPECT_EQ(m.everyStartHasBase(), c.counted);
    }
}

TEST(BaseFinder, ResourcesAgainstTheMapEdgeScoreOnlyMapTiles)
{
    MapBuilder b(24, 24);
    b.room(0, 0, 24, 24).startLocation({9, 4});
    for (int i = 0; i < 6; ++i) b.mineral({4 + 2 * i, 0});
    b.geyser({0, 8});
    AnalysedMap m(b.build());
    // Without a candidate the loop over depot tiles below would pass without checking anything.
    ASSERT_FALSE(BaseFinder::getCandidates().empty());
    // The map is square, so swapping c and r covers all four sides of the frame, corners included.
    for (int c = -1; c <= 24; ++c)
        for (const int r : {-1, 24})
        {
            EXPECT_EQ(score(c, r), 0);
            EXPECT_EQ(score(r, c), 0);
            EXPECT_FALSE(BaseFinder::noDepotTiles[size_t(cell(c, r))]);
            EXPECT_FALSE(BaseFinder::noDepotTiles[size_t(cell(r, c))]);
        }
    for (const BaseCandidate &c : BaseFinder::getCandidates())
    {
        EXPECT_GE(c.depotTile.x, 0);
        EXPECT_GE(c.depotTile.y, 0);
    }
}

TEST(BaseFinder, AreaResourcesAreFilledEvenWhereTheDepotSpotIsRejected)
{
    MapBuilder b = fourHundredRoom();
    // The unbuildable tile lies inside the depot's footprint. It does not affect the score, so the
    // candidate remains, but no base is made from it.
    b.mineral({15, 12}).unbuildable(21, 15, 1, 1);
    AnalysedMap m(b.build());
    ASSERT_EQ(BaseFinder::getCandidates().size(), 1u);
    const BWEM::Area *area = m.map().GetArea(TilePosition(20, 14));
    ASSERT_NE(area, nullptr);
    EXPECT_TRUE(area->Bases().empty());
    EXPECT_EQ(area->Minerals().size(), 2u);
    EXPECT_EQ(area->Geysers().size(), 1u);
    EXPECT_EQ(m.map().BaseCount(), 0);
}

TEST(BaseFinder, SmallMineralFieldsOnTheDepotSpotAreItsBlockingMinerals)
{
    MapBuilder b = fourHundredRoom();
    // An amount of 8 is under the 500 limit, so this field adds no score, and unlike unbuildable
    // ground it does not reject the spot.
    b.mineral({15, 12}).mineral({21, 15}, 8);
    AnalysedMap m(b.build());
    const BWEM::Area *area = m.map().GetArea(TilePosition(20, 14));
    ASSERT_NE(area, nullptr);
    ASSERT_EQ(area->Bases().size(), 1u);
    ASSERT_EQ(area->Bases()[0].BlockingMinerals().size(), 1u);
    EXPECT_EQ(area->Bases()[0].BlockingMinerals()[0]->TopLeft(), TilePosition(21, 15));
    EXPECT_EQ(m.map().BaseCount(), 1);
}

TEST(BaseFinder, StartLocationsGetTheNearestBaseWithinThreeTiles)
{
    struct Case { TilePosition start; bool found; };
    // The limit holds per axis: (15, 15) is three tiles off both ways and matches, though it is
    // farther in a straight line than (16, 12), which is four columns off and does not.
    for (const Case c : {Case{{12, 12}, true}, Case{{13, 11}, true}, Case{{15, 15}, true}, Case{{16, 12}, false}})
    {
        MapBuilder b(30, 30);
        b.room(2, 2, 26, 26).startLocation(c.start).base({12, 12}, MapBuilder::Side::Left, MapBuilder::Side::Top);
        AnalysedMap m(b.build());
        ASSERT_EQ(baseLocations(m.map()).size(), 1u);
        EXPECT_EQ(m.everyStartHasBase(), c.found) << c.start;
        const BWEM::Base &base = m.map().Areas()[0].Bases()[0];
        EXPECT_EQ(base.Starting(), c.found);
        // A matched base moves onto the start location itself; an unmatched one stays where the
        // finder put it.
        EXPECT_EQ(base.Location(), c.found ? c.start : TilePosition(12, 12)) << c.start;
        EXPECT_EQ(base.Minerals().size(), 8u);
        EXPECT_EQ(base.Geysers().size(), 1u);
    }
}
