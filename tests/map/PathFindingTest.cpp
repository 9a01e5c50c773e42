#include "MapTestSupport.h"

#include "map/Map.h"
#include "map/PathFinding.h"
#include "map/Walkability.h"
#include "shell/Geo.h"

#include <BWEM/Map.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>

namespace
{
    using BWAPI::UnitTypes::Protoss_Dragoon;
    using BWAPI::UnitTypes::Protoss_Probe;

    host::MapData openMap()
    {
        host::MapBuilder b(40, 30);
        b.room(0, 0, 40, 30).startLocation({34, 25});
        return b.build();
    }

    // Two rooms with no ground connection.
    host::MapData islandMap()
    {
        host::MapBuilder b(40, 20);
        b.room(1, 1, 15, 18).room(24, 1, 15, 18).startLocation({3, 3});
        return b.build();
    }

    struct Fixture
    {
        explicit Fixture(host::MapData map) : game(std::move(map), 1)
        {
            game.initializeMap();
            PathFinding::reset();
        }
        ~Fixture() { PathFinding::navGrids.clear(); }
        MapTest::GameFixture game;
    };
}

TEST(PathFinding, GroundDistanceFromAGridIsItsCost)
{
    Fixture f(openMap());
    PathFinding::addNavGrids(10, 10, 4, 3);
    // The grid's key tile (10, 10) is the target; (18, 14) is 3 straight and 1 diagonal step from the ring.
    EXPECT_EQ(PathFinding::getGroundDistance(0, 18 * 32 + 5, 14 * 32 + 9, 10 * 32 + 16, 10 * 32 + 16, Protoss_Probe), 141);
    // A start off the map, the no-position value among them, is not read from the grid.
    const int straight = int(Geo::approxDistance(32000 - 336, 32000 - 336));
    EXPECT_EQ(PathFinding::getGroundDistance(0, 32000, 32000, 336, 336, Protoss_Probe), straight);
    EXPECT_EQ(PathFinding::getGroundDistance(0, -40, 100, 336, 336, Protoss_Probe), int(Geo::approxDistance(376, 236)));
    // The first insertion under a key wins.
    NavGrid *grid = PathFinding::getNavGrid(10 * 32, 10 * 32);
    PathFinding::addNavGrids(10, 10, 1000, 1000);
    EXPECT_EQ(PathFinding::getNavGrid(10 * 32, 10 * 32), grid);
    EXPECT_NE(PathFinding::getNavGrid(true, 10 * 32, 10 * 32), grid);
    EXPECT_EQ(PathFinding::getNavGrid(11 * 32, 10 * 32), nullptr);
}

TEST(PathFinding, GroundDistanceWithoutAGrid)
{
    Fixture f(openMap());
    // One area: the direct length, never -1.
    EXPECT_EQ(PathFinding::getGroundDistance(100, 100, 900, 700, Protoss_Dragoon), int(Geo::approxDistance(800, 600)));
    Fixture islands(islandMap());
    EXPECT_EQ(PathFinding::getGroundDistance(0, 200, 200, 1000, 200, Protoss_Dragoon), -1);
    EXPECT_TRUE(PathFinding::getChokePath(200, 200, 1000, 200, Protoss_Dragoon).empty());
    // A point in the gap between the islands lies in no area: the straight distance with mode 0.
    EXPECT_EQ(PathFinding::getGroundDistance(0, 640, 200, 1000, 200, Protoss_Dragoon), 360);
}

TEST(PathFinding, TravelTimes)
{
    Fixture f(openMap());
    using namespace BWAPI::UnitTypes;
    EXPECT_EQ(PathFinding::expectedTravelTime(0, 7, 100, 100, 900, 700, Protoss_Pylon, 1.0), 0);
    const int d = int(Geo::approxDistance(800, 600));
    EXPECT_EQ(PathFinding::expectedTravelTime(0, 7, 100, 100, 900, 700, Protoss_Shuttle, 1.0), int(d / Protoss_Shuttle.topSpeed()));
    EXPECT_EQ(PathFinding::expectedTravelTimeWithMargin(0, 100, 100, 900, 700, Protoss_Dragoon),
              int(d * 1.4 / Protoss_Dragoon.topSpeed()));
    Fixture islands(islandMap());
    EXPECT_EQ(PathFinding::expectedTravelTime(0, 7, 200, 200, 1000, 200, Protoss_Zealot, 1.0), 7);
    EXPECT_EQ(PathFinding::expectedTravelTimeWithMargin(0, 200, 200, 1000, 200, Protoss_Zealot), -1);
}

TEST(PathFinding, ResolvePositionTriesNearbyOffsetsInOrder)
{
    host::MapBuilder b(40, 30);
    b.room(0, 0, 20, 30).room(0, 20, 40, 10).startLocation({2, 2});
    Fixture f(b.build());
    // Just inside the wall east of open ground: the first offset (-32, 0) is open.
    EXPECT_EQ(PathFinding::resolvePosition(2, 20 * 32 + 10, 5 * 32), BWAPI::Position(20 * 32 + 10 - 32, 5 * 32));
    // Open ground only to the south: (0, 32), the fourth offset.
    EXPECT_EQ(PathFinding::resolvePosition(2, 30 * 32, 19 * 32 + 20), BWAPI::Position(30 * 32, 20 * 32 + 20));
    EXPECT_EQ(PathFinding::resolvePosition(0, 30 * 32, 19 * 32 + 20), BWAPI::Positions::Invalid);
    EXPECT_EQ(PathFinding::resolvePosition(1, 30 * 32, 19 * 32 + 20), BWAPI::Position(30 * 32, 19 * 32 + 20));
    EXPECT_EQ(PathFinding::resolvePosition(2, 30 * 32, 5 * 32), BWAPI::Positions::Invalid);
}

TEST(PathFinding, Waypoints)
{
    Fixture f(openMap());
    // Toward the start itself: the target.
    EXPECT_EQ(PathFinding::getWaypoint(nullptr, 3, true, 300, 300, 300, 300), BWAPI::Position(300, 300));
    // Straight across one area: 3 tiles toward the target.
    EXPECT_EQ(PathFinding::getWaypoint(nullptr, 3, false, 100, 100, 1000, 100), BWAPI::Position(196, 100));
    // A wall on the way fails the walkability check.
    Walkability::setWalkable(false, 5, 2, 1, 4);
    EXPECT_EQ(PathFinding::getWaypoint(nullptr, 3, true, 100, 100, 1000, 100), BWAPI::Positions::Invalid);
    EXPECT_EQ(PathFinding::getWaypoint(nullptr, 3, false, 100, 100, 1000, 100), BWAPI::Position(196, 100));
    // Along a grid: n steps down the chain, at the same offset inside the tile.
    PathFinding::addNavGrids(20, 10, 1000, 1000);
    NavGrid *grid = PathFinding::getNavGrid(20 * 32, 10 * 32);
    EXPECT_EQ(PathFinding::getWaypoint(grid, 2, false, 25 * 32 + 5, 10 * 32 + 7, 20 * 32, 10 * 32),
              BWAPI::Position(23 * 32 + 5, 10 * 32 + 7));
    // A chain shorter than n falls back to the straight way; off the map the grid is not read.
    EXPECT_EQ(PathFinding::getWaypoint(grid, 8, false, 26 * 32, 10 * 32, 36 * 32, 10 * 32), BWAPI::Position(34 * 32, 10 * 32));
    EXPECT_EQ(PathFinding::getWaypoint(grid, 2, false, 32000, 32000, 20 * 32, 10 * 32), BWAPI::Positions::Invalid);
}

TEST(PathFinding, PathSatisfiesFollowsTheTargetsGrid)
{
    Fixture f(openMap());
    EXPECT_TRUE(PathFinding::pathSatisfies([](const NavGrid::GridNode &) { return false; }, 3, 3, 20, 10));
    PathFinding::addNavGrids(20, 10, 1000, 1000);
    auto notColumn25 = [](const NavGrid::GridNode &n) { return n.x != 25; };
    EXPECT_FALSE(PathFinding::pathSatisfies(notColumn25, 30, 10, 20, 10));
    EXPECT_TRUE(PathFinding::pathSatisfies(notColumn25, 24, 10, 20, 10));
    // Within cost 90 of the target nothing is checked.
    EXPECT_TRUE(PathFinding::pathSatisfies([](const NavGrid::GridNode &) { return false; }, 22, 10, 20, 10));
    EXPECT_FALSE(PathFinding::pathSatisfies(notColumn25, 1000, 1000, 20, 10));
}

TEST(PathFinding, TileSearch)
{
    Fixture f(openMap());
    using T = BWAPI::TilePosition;
    EXPECT_TRUE(PathFinding::findTilePath({}, 0, T(5, 5), T(5, 5), {}).empty());
    const auto straight = PathFinding::findTilePath({}, 0, T(5, 5), T(9, 5), {});
    EXPECT_EQ(straight, (std::vector<T>{{6, 5}, {7, 5}, {8, 5}, {9, 5}}));

    // Round a wall: every step is to a neighbour, the path never enters the wall and ends at the goal.
    auto open = [](int x, int y) { return !(x == 10 && y >= 2 && y <= 12); };
    const auto around = PathFinding::findTilePath({}, 20, T(8, 7), T(12, 7), open);
    ASSERT_FALSE(around.empty());
    EXPECT_EQ(around.back(), T(12, 7));
    T previous(8, 7);
    for (const T &t : around)
    {
        EXPECT_TRUE(open(t.x, t.y));
        EXPECT_LE(std::max(std::abs(t.x - previous.x), std::abs(t.y - previous.y)), 1);
        EXPECT_NE(t, T(8, 7));
        previous = t;
    }
    // Without room to go round (extra 0 keeps to tiles no farther from the goal than the start), none.
    EXPECT_TRUE(PathFinding::findTilePath({}, 0, T(8, 7), T(12, 7), open).empty());
    // A reached predicate stops early.
    const auto early = PathFinding::findTilePath([](const PathFinding::TileSearchEntry &e) { return e.x == 7; }, 0, T(5, 5),
                                                 T(9, 5), {});
    EXPECT_EQ(early, (std::vector<T>{{6, 5}, {7, 5}}));
    // Nothing of the searches before steers a search: the one round the wall comes out as it did.
    EXPECT_EQ(PathFinding::findTilePath({}, 20, T(8, 7), T(12, 7), open), around);
}

// Ground distances on the real maps against the sample paths shipped with three of them. Our
// terrain analysis draws areas and chokepoints its own way: where it keeps two points in one area the
// distance is the straight one, where it splits differently the route bends elsewhere. So the test
// asks that nine samples in ten agree within 15 % plus 64 pixels and the median within 8 %, and that
// a missing route is one through a choke too narrow for the unit.
class ReferencePaths : public testing::TestWithParam<const char *>
{
};

TEST_P(ReferencePaths, GroundDistancesAgree)
{
    auto map = MapTest::realMap(GetParam());
    if (!map) GTEST_SKIP() << "real maps not available";
    MapTest::GameFixture fixture(std::move(*map));
    fixture.initializeMap();
    PathFinding::initialize();
    std::ifstream in(std::string(KESTRIMBARD_SHARED_MAPS) + "/" + GetParam() + "/reference-paths.txt");
    ASSERT_TRUE(in.good());
    std::string line;
    int close = 0;
    std::vector<double> differences;
    while (std::getline(in, line))
    {
        std::istringstream fields(line);
        int x1, y1, x2, y2, length;
        if (!(fields >> x1 >> y1 >> x2 >> y2 >> length)) continue;
        const int d = PathFinding::getGroundDistance(1, x1, y1, x2, y2, Protoss_Probe);
        if (length == -1)
        {
            EXPECT_EQ(d, -1) << line;
            continue;
        }
        if (d == -1)
        {
            int ignored;
            bool tooNarrow = false;
            for (const auto *cp : BWEM::Map::Instance().GetPath(BWAPI::Position(x1, y1), BWAPI::Position(x2, y2), &ignored))
                if (const Choke *c = Map::chokeOf(cp); c && c->width < PathFinding::unitSize(Protoss_Probe)) tooNarrow = true;
            EXPECT_TRUE(tooNarrow) << line;
            continue;
        }
        if (std::abs(d - length) <= length * 15 / 100 + 64) ++close;
        differences.push_back(std::abs(double(d - length)) / length);
    }
    ASSERT_FALSE(differences.empty());
    EXPECT_GE(close * 10, int(differences.size()) * 9) << close << " of " << differences.size();
    std::nth_element(differences.begin(), differences.begin() + differences.size() / 2, differences.end());
    EXPECT_LE(differences[differences.size() / 2], 0.08);
    PathFinding::navGrids.clear();
}

INSTANTIATE_TEST_SUITE_P(Maps, ReferencePaths, testing::Values("FightingSpirit", "Destination", "HeartbreakRidge"));
