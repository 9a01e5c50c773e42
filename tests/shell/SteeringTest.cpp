#include "shell/Steering.h"

#include "host/HostGame.h"
#include "host/MapBuilder.h"
#include "map/Map.h"
#include "map/TileZones.h"
#include "map/Walkability.h"
#include "shell/FrameCounter.h"
#include "shell/Geo.h"
#include "units/UnitImpl.h"

#include <BWAPI/Game.h>
#include <gtest/gtest.h>

#include <memory>

namespace
{
    using BWAPI::Position;
    const Position none = BWAPI::Positions::Invalid;

    // An open 40 x 30 map with a wall along column 20 (rows 0..19).
    class SteeringTest : public testing::Test
    {
    protected:
        void SetUp() override
        {
            host::MapBuilder b(40, 30);
            b.room(0, 0, 40, 30).block(20, 0, 1, 20).startLocation({34, 25});
            game = std::make_unique<host::HostGame>(b.build(), std::vector<host::PlayerSetup>{{"Us", BWAPI::Races::Protoss, 0}}, 3);
            BWAPI::BroodwarPtr = game->view(0);
            game->refresh();
            currentFrame = 0;
            Geo::buildOffsetTable();
            Map::initialize();
        }
        void TearDown() override { BWAPI::BroodwarPtr = nullptr; }

        std::shared_ptr<UnitImpl> unitAt(BWAPI::UnitType type, Position p)
        {
            host::HostUnit &u = game->createUnit(0, type, p);
            game->refresh();
            auto record = std::make_shared<UnitImpl>(game->unitView(0, u));
            record->position = p;
            record->tileX = p.x / 32;
            record->tileY = p.y / 32;
            record->flying = type.isFlyer();
            return record;
        }

        void mark(int layer, int x, int y) { TileZones::counters[std::size_t(layer)][std::size_t(Map::tileIndex(x, y))] = 1; }

        std::unique_ptr<host::HostGame> game;
    };
}

TEST_F(SteeringTest, NoWishKeepsTheUnitWhereItIsUnlessItsTileIsMarked)
{
    auto zealot = unitAt(BWAPI::UnitTypes::Protoss_Zealot, {200, 200});
    Steering::Request request;
    request.xs = {5, -5};
    request.ys = {0};
    EXPECT_EQ(Steering::computeTarget(request, *zealot), Position(200, 200));
    request.length = 64;
    EXPECT_EQ(Steering::computeTarget(request, *zealot), Position(200, 200));
    mark(1, 6, 6);
    request.length = 0;
    EXPECT_EQ(Steering::computeTarget(request, *zealot), Position(5 * 32 + 16, 5 * 32 + 16));
}

TEST_F(SteeringTest, MarkedTargetSendsTheUnitToTheSafeTileNearItself)
{
    auto zealot = unitAt(BWAPI::UnitTypes::Protoss_Zealot, {200, 200});
    mark(0, 9, 6);
    Steering::Request request;
    request.xs = {100};
    request.ys = {0};
    EXPECT_EQ(Steering::computeTarget(request, *zealot), Position(200, 200)); // own tile unmarked: stays
}

TEST_F(SteeringTest, GroundRaysStopAtWalls)
{
    auto zealot = unitAt(BWAPI::UnitTypes::Protoss_Zealot, {20 * 32 - 20, 100});
    Steering::Request request;
    request.xs = {200};
    request.ys = {0};
    request.minDistance = 48;
    // The wall is 20 pixels ahead: no step reaches 48 before it.
    EXPECT_EQ(Steering::computeTarget(request, *zealot), none);
    // Away from the wall the whole ray is open and its end is the answer.
    request.xs = {-200};
    EXPECT_EQ(Steering::computeTarget(request, *zealot), Position(20 * 32 - 220, 100));
    // Into the wall from farther away: the last open step at least minDistance out.
    EXPECT_EQ(Steering::walkableRayEnd(16, 500, 100, 200, 0), Position(500 + 128, 100));
}

TEST_F(SteeringTest, FlyersAreClampedToTheMap)
{
    auto shuttle = unitAt(BWAPI::UnitTypes::Protoss_Shuttle, {1200, 900});
    Steering::Request request;
    request.xs = {5000};
    request.ys = {5000};
    EXPECT_EQ(Steering::computeTarget(request, *shuttle), Position(40 * 32 - 1, 30 * 32 - 1));
}

TEST_F(SteeringTest, FlowSlidesAlongAWall)
{
    auto dragoon = unitAt(BWAPI::UnitTypes::Protoss_Dragoon, {20 * 32 - 40, 300});
    Steering::Request request;
    request.xs = {160};
    request.ys = {40};
    request.minDistance = 16;
    request.useFlow = true;
    const Position p = Steering::computeTarget(request, *dragoon);
    ASSERT_NE(p, none);
    EXPECT_TRUE(Walkability::isWalkable(p.x / 32, p.y / 32));
    EXPECT_LT(p.x, 20 * 32);
    EXPECT_GE(Geo::approxDistance(p.x - dragoon->position.x, p.y - dragoon->position.y), 16u);
}

TEST_F(SteeringTest, NearestSafeTile)
{
    auto probe = unitAt(BWAPI::UnitTypes::Protoss_Probe, {10 * 32 + 16, 10 * 32 + 16});
    // Every tile of the window marked: the unit's own position.
    for (int y = 5; y <= 14; ++y)
        for (int x = 5; x <= 14; ++x) mark(1, x, y);
    EXPECT_EQ(Steering::nearestSafeTile(*probe), probe->position);
    // A tile outside our mining area 4 tiles away beats one inside at 1 tile.
    TileZones::counters[1][std::size_t(Map::tileIndex(11, 10))] = 0;
    TileZones::counters[1][std::size_t(Map::tileIndex(14, 10))] = 0;
    Map::myMiningAreaTiles[std::size_t(Map::tileIndex(11, 10))] = true;
    EXPECT_EQ(Steering::nearestSafeTile(*probe), Position(14 * 32 + 16, 10 * 32 + 16));
    // Workers keep off the mineral border.
    Map::mineralBorderTiles[std::size_t(Map::tileIndex(14, 10))] = true;
    EXPECT_EQ(Steering::nearestSafeTile(*probe), Position(11 * 32 + 16, 10 * 32 + 16));
    // The window reaches 4 tiles right and down but 5 left and up.
    TileZones::counters[1][std::size_t(Map::tileIndex(11, 10))] = 1;
    TileZones::counters[1][std::size_t(Map::tileIndex(5, 10))] = 0;
    EXPECT_EQ(Steering::nearestSafeTile(*probe), Position(5 * 32 + 16, 10 * 32 + 16));
}

TEST_F(SteeringTest, Separation)
{
    auto a = unitAt(BWAPI::UnitTypes::Protoss_Dragoon, {300, 300});
    auto b = unitAt(BWAPI::UnitTypes::Protoss_Dragoon, {300, 300});
    int sx = 0, sy = 0;
    Steering::addSeparation(*a, *b, 1.5, 96, sx, sy);
    EXPECT_EQ(sx, 0);
    EXPECT_EQ(sy, 0);
    b->position = Position(330, 300);
    Steering::addSeparation(*a, *b, 1.5, 96, sx, sy);
    EXPECT_LT(sx, 0); // pushed away from the other
    EXPECT_EQ(sy, 0);
    sx = 0;
    b->position = Position(400, 300);
    Steering::addSeparation(*a, *b, 1.5, 96, sx, sy);
    EXPECT_EQ(sx, 0); // out of reach
}

TEST_F(SteeringTest, SidesAndProbes)
{
    // q a quarter turn clockwise of p picks the clockwise perpendicular.
    EXPECT_EQ(Steering::chooseSide(none, {100, 100}, {16, 0}, 64, -128), Position(0, 16));
    EXPECT_EQ(Steering::chooseSide(none, {100, 100}, {16, 0}, 64, 0), Position(0, -16));
    // Undecided by direction: the side nearer the goal.
    EXPECT_EQ(Steering::chooseSide({100, 0}, {100, 100}, {16, 0}, 64, 64), Position(0, -16));
    auto zealot = unitAt(BWAPI::UnitTypes::Protoss_Zealot, {300, 300});
    Position start(300, 300);
    // Six rounds of 1 pixel never reach 48.
    EXPECT_FALSE(Steering::probePath(start, *zealot, 48, 1, 0, 0, 0));
    EXPECT_EQ(start, Position(300, 300));
    EXPECT_TRUE(Steering::probePath(start, *zealot, 48, 16, 0, 16, 0));
    EXPECT_EQ(start, Position(348, 300));
}
