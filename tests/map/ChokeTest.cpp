#include "MapTestSupport.h"

#include "map/Map.h"

#include <BWEM/Map.h>
#include <gtest/gtest.h>

using host::MapBuilder;

namespace
{
    // Two rooms joined by a corridor of the given width in tiles.
    host::MapData twoRooms(int corridorWidth, int leftLevel = host::GroundLevel::Low, bool ramp = false)
    {
        MapBuilder b(48, 24);
        b.room(1, 1, 18, 22, leftLevel).room(29, 1, 18, 22);
        if (ramp)
            b.ramp(19, 12 - corridorWidth / 2, 10, corridorWidth, host::GroundLevel::Low, leftLevel, MapBuilder::Side::Left);
        else
            b.corridor({19, 12}, {28, 12}, corridorWidth);
        b.startLocation({4, 10}).startLocation({40, 10});
        return b.build();
    }

    Choke *onlyChoke()
    {
        EXPECT_EQ(Map::chokes.size(), 1u);
        return Map::chokes.empty() ? nullptr : Map::chokes.begin()->second;
    }

    bool walkableAt(BWAPI::Position p) { return BWAPI::BroodwarPtr->isWalkable(p.x / 8, p.y / 8); }
}

TEST(Choke, SpiralVisitsSquareRings)
{
    SpiralIterator s;
    std::vector<std::pair<int, int>> seen;
    for (int i = 0; i < 10; ++i)
    {
        s.next();
        seen.push_back({s.dx, s.dy});
    }
    const std::vector<std::pair<int, int>> expected = {{1, 0},  {1, 1},   {0, 1},  {-1, 1}, {-1, 0},
                                                       {-1, -1}, {0, -1}, {1, -1}, {2, -1}, {2, 0}};
    EXPECT_EQ(seen, expected);
}

// A narrow corridor is analysed: ends on both sides of the passage, the two sides of the grid
// differ, and the choke's tiles lie in the corridor.
TEST(Choke, NarrowCorridorIsAnalysed)
{
    MapTest::GameFixture fixture(twoRooms(2));
    fixture.initializeMap();
    Choke *choke = onlyChoke();
    ASSERT_NE(choke, nullptr);
    EXPECT_LT(choke->width, 128);
    ASSERT_TRUE(choke->analysed);
    EXPECT_TRUE(walkableAt(choke->centre));
    EXPECT_GT(choke->width, 0);
    EXPECT_NE(choke->end1, BWAPI::Positions::Invalid);
    EXPECT_GT(choke->length, 0);
    EXPECT_FALSE(choke->ramp);
    EXPECT_EQ(choke->highGroundTile, BWAPI::TilePositions::Invalid);
    const int left = choke->sideAt(BWAPI::Position(10 * 32, 12 * 32));
    const int right = choke->sideAt(BWAPI::Position(38 * 32, 12 * 32));
    EXPECT_NE(left, 0);
    EXPECT_NE(right, 0);
    EXPECT_NE(left, right);
    ASSERT_FALSE(choke->chokeTiles.empty());
    for (const auto &t : choke->chokeTiles)
    {
        EXPECT_GE(t.x, 17);
        EXPECT_LE(t.x, 30);
    }
    EXPECT_TRUE(Map::tileSet(Map::narrowChokeTiles, choke->chokeTiles.begin()->x, choke->chokeTiles.begin()->y));
    EXPECT_EQ(Map::minChokeWidth, choke->width);
}

// A choke 128 pixels wide or more keeps its end-node width and gets no analysis.
TEST(Choke, WideChokeIsNotAnalysed)
{
    MapTest::GameFixture fixture(twoRooms(6));
    fixture.initializeMap();
    for (const auto &[cp, choke] : Map::chokes)
    {
        if (choke->width < 128) continue;
        EXPECT_FALSE(choke->analysed);
        EXPECT_TRUE(choke->sideGrid.empty());
        EXPECT_TRUE(choke->chokeTiles.empty());
        EXPECT_EQ(choke->end1, BWAPI::Positions::Invalid);
        const auto e1 = cp->Pos(BWEM::ChokePoint::end1), e2 = cp->Pos(BWEM::ChokePoint::end2);
        EXPECT_EQ(choke->width, int(BWAPI::Position(e1.x * 8, e1.y * 8).getDistance(BWAPI::Position(e2.x * 8, e2.y * 8))) + 15);
        return;
    }
    FAIL() << "no wide choke";
}

// Between low ground and a plateau the choke is a ramp with a watch tile on the high ground.
TEST(Choke, RampBetweenHeights)
{
    MapTest::GameFixture fixture(twoRooms(3, host::GroundLevel::High, true));
    fixture.initializeMap();
    bool found = false;
    for (const auto &[cp, choke] : Map::chokes)
    {
        if (!choke->ramp) continue;
        found = true;
        if (choke->analysed && choke->highGroundTile != BWAPI::TilePositions::Invalid)
        {
            EXPECT_EQ(fixture.view().getGroundHeight(choke->highGroundTile), host::GroundLevel::High);
        }
    }
    EXPECT_TRUE(found);
}

// A choke whose middle node lies on unwalkable ground gets a walkable centre nearby.
TEST(Choke, UnwalkableMiddleMovesCentre)
{
    MapBuilder b(48, 24);
    b.room(1, 1, 18, 22).room(29, 1, 18, 22).corridor({19, 12}, {28, 12}, 3);
    // A pillar in the middle of the corridor.
    b.blockWalk(23 * 4, 12 * 4, 4, 4);
    b.startLocation({4, 10}).startLocation({40, 10});
    MapTest::GameFixture fixture(b.build());
    fixture.initializeMap();
    ASSERT_FALSE(Map::chokes.empty());
    for (const auto &[cp, choke] : Map::chokes) EXPECT_TRUE(walkableAt(choke->centre)) << choke->centre;
}

// The analysis reads the walkability of the game it is in, even after a game on another map of
// the same size.
TEST(Choke, AnalysisReadsEachGamesOwnTerrain)
{
    struct Analysis
    {
        int width;
        BWAPI::Position end1, end2, centre;
        std::vector<int8_t> sideGrid;
        std::set<BWAPI::TilePosition> chokeTiles;
        bool operator==(const Analysis &) const = default;
    };
    auto analyse = [](host::MapData map) {
        MapTest::GameFixture fixture(std::move(map));
        fixture.initializeMap();
        const Choke *choke = onlyChoke();
        return choke ? Analysis{choke->width, choke->end1, choke->end2, choke->centre, choke->sideGrid, choke->chokeTiles} : Analysis{};
    };
    // A game on a map of another size comes first, so that neither analysis below could be
    // answered from a reading of the other's terrain.
    auto otherSize = [] {
        MapBuilder b(40, 20);
        b.room(1, 1, 14, 18).room(25, 1, 14, 18).corridor({15, 10}, {24, 10}, 2).startLocation({4, 8}).startLocation({30, 8});
        MapTest::GameFixture fixture(b.build());
        fixture.initializeMap();
    };
    otherSize();
    const Analysis wide = analyse(twoRooms(3));
    ASSERT_FALSE(wide.sideGrid.empty());
    otherSize();
    const Analysis narrow = analyse(twoRooms(1));
    EXPECT_NE(narrow.width, wide.width);
    EXPECT_TRUE(analyse(twoRooms(3)) == wide);
}
