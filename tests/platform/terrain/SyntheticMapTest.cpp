/*
 * Draws small maps out of rooms, corridors, ramps and neutrals, analyses them, and checks areas,
 * chokepoints, altitudes and paths against values that follow from the drawing. A MapBuilder
 * collects the shapes, build() turns them into map data, and AnalysedMap runs the analysis on a
 * game made from that data. Tests of blocked corridors then kill a neutral in the game first and
 * report it to the map afterwards. Drawings are in build tiles of 32 pixels, altitudes and
 * chokepoints in walk tiles of 8 pixels, hence the many factors of 4.
 */
#include "TerrainFixture.h"

#include "host/MapBuilder.h"

#include <gtest/gtest.h>

#include <set>

using BWAPI::Position;
using BWAPI::TilePosition;
using BWAPI::WalkPosition;
using BWEM::ChokePoint;
using host::MapBuilder;
using terrain_test::AnalysedMap;

namespace
{
    // Two 12 x 12 rooms joined by a corridor `width` tiles wide along row 7, tiles 13 to 18.
    MapBuilder twoRooms(int corridorWidth = 2, int mapHeight = 16)
    {
        // The rooms cover columns 1 to 12 and 19 to 30 and rows 2 to 13, which leaves wall at the
        // map's edges. A corridor of width 2 takes rows 7 and 8, one of width 3 rows 6 to 8. A
        // greater map height only adds wall below, where a test can draw more.
        MapBuilder b(32, mapHeight);
        b.room(1, 2, 12, 12).room(19, 2, 12, 12).corridor({13, 7}, {18, 7}, corridorWidth).startLocation({4, 4});
        return b;
    }

    // The pixel in the middle of a build tile: (6, 8) gives (208, 272).
    Position centreOf(TilePosition t) { return Position(t) + Position(16, 16); }

    // Looks at the walk tile and its eight neighbours. Only area id 0 counts as wall; walkable
    // ground outside every area has a negative id and does not.
    bool touchesWall(const BWEM::Map &map, WalkPosition w)
    {
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                if (map.AreaId({w.x + dx, w.y + dy}) == 0) return true;
        return false;
    }

    // Approximate width in pixels. The distance between the end tiles falls short of the full
    // width, so 15 is added: ends on rows 28 and 35 are 7 apart, which gives 56 + 15 = 71 for a
    // corridor of 64.
    int width(const ChokePoint &cp)
    {
        return int(cp.Pos(ChokePoint::end1).getDistance(cp.Pos(ChokePoint::end2)) * 8) + 15;
    }

    // The path's length lies between the straight distance and 1.3 x the walk-grid path.
    void expectSensibleLength(const BWEM::Map &map, Position a, Position b, int length, terrain_test::Ground ground = {})
    {
        const double grid = terrain_test::walkGridDistance(map, WalkPosition(a), WalkPosition(b), std::move(ground));
        // Without a positive walking distance the bounds below mean nothing. The assertion leaves
        // this helper only; the calling test goes on.
        ASSERT_GT(grid, 0);
        // The 5 % slack is needed because BWAPI's approximate distance, which the open room test
        // expects as the length within one area, can come out a little under the straight line.
        EXPECT_GE(length, int(a.getDistance(b) * 0.95));
        EXPECT_LE(length, grid * 1.3);
    }
}

TEST(TerrainSynthetic, TwoRoomsAndACorridorMakeTwoAreasAndOneChokepointAcrossIt)
{
    AnalysedMap m(twoRooms().build());
    const BWEM::Map &map = m.map();
    ASSERT_EQ(map.Areas().size(), 2u);
    ASSERT_EQ(map.ChokePoints().size(), 1u);
    const ChokePoint &cp = map.ChokePoints()[0];
    const BWEM::Area *a = map.GetArea(TilePosition(6, 8));
    const BWEM::Area *b = map.GetArea(TilePosition(25, 8));
    ASSERT_TRUE(a && b);
    EXPECT_NE(a, b);
    // Compared as sets, since either room may come first in the chokepoint's pair.
    EXPECT_EQ(std::set<const BWEM::Area *>({cp.GetAreas().first, cp.GetAreas().second}), std::set<const BWEM::Area *>({a, b}));
    EXPECT_EQ(a->ChokePoints(), std::vector<const ChokePoint *>{&cp});
    EXPECT_EQ(b->ChokePoints(), std::vector<const ChokePoint *>{&cp});

    // The middle lies in the corridor (walk rows 28 to 35), the ends against its two walls.
    const WalkPosition middle = cp.Pos(ChokePoint::middle);
    EXPECT_GE(middle.x, 13 * 4);
    EXPECT_LT(middle.x, 19 * 4);
    EXPECT_GE(middle.y, 28);
    EXPECT_LE(middle.y, 35);
    for (const auto node : {ChokePoint::end1, ChokePoint::end2}) EXPECT_TRUE(touchesWall(map, cp.Pos(node))) << node;
    // Build rows 7 and 8 are walk rows 7 * 4 = 28 to 8 * 4 + 3 = 35, so the ends must lie on the
    // outermost walkable rows. Which end is on which side is left open.
    EXPECT_EQ(std::min(cp.Pos(ChokePoint::end1).y, cp.Pos(ChokePoint::end2).y), 28);
    EXPECT_EQ(std::max(cp.Pos(ChokePoint::end1).y, cp.Pos(ChokePoint::end2).y), 35);
    EXPECT_NEAR(width(cp), 64, 16);

    // Wall, and positions off the map, have no area, but the nearest area is still found from
    // there. Walk column 3 is the last wall column left of room a, which begins at column 4.
    EXPECT_EQ(map.GetArea(TilePosition(0, 0)), nullptr);
    EXPECT_EQ(map.GetArea(WalkPosition(3, 30)), nullptr);
    EXPECT_EQ(map.GetNearestArea(WalkPosition(3, 30)), a);
    EXPECT_EQ(map.GetNearestArea(TilePosition(-5, 8)), a);
    EXPECT_EQ(map.GetArea(TilePosition(-5, 8)), nullptr);
    EXPECT_EQ(map.GetArea(WalkPosition(5000, 30)), nullptr);

    int length = 0;
    const BWEM::CPPath path = map.GetPath(centreOf({6, 8}), centreOf({25, 8}), &length);
    // The path lists the chokepoints crossed, not the areas, so going from one room to the next
    // gives one entry.
    EXPECT_EQ(path, BWEM::CPPath{&cp});
    expectSensibleLength(map, centreOf({6, 8}), centreOf({25, 8}), length);
}

TEST(TerrainSynthetic, AnOpenRoomIsOneAreaWithAltitudesFromItsWalls)
{
    MapBuilder b(30, 24);
    b.room(2, 2, 20, 20).room(25, 5, 1, 3).startLocation({4, 4});   // a walled-off pocket of 48 walk tiles
    AnalysedMap m(b.build());
    const BWEM::Map &map = m.map();
    ASSERT_EQ(map.Areas().size(), 1u);
    EXPECT_TRUE(map.ChokePoints().empty());
    const BWEM::Area &room = map.Areas()[0];
    // The room spans walk columns and rows 8 to 87. From 47 the nearest wall is at 7, 40 walk
    // tiles or 320 pixels away. The first walkable column, 8, has altitude 8 and the wall itself
    // 0.
    EXPECT_NEAR(map.Altitude({47, 47}), 320, 8);
    EXPECT_EQ(map.Altitude({8, 30}), 8);
    EXPECT_EQ(map.Altitude({7, 30}), 0);
    EXPECT_EQ(room.MaxAltitude(), map.Altitude(room.Top()));
    EXPECT_EQ(map.GetArea(room.Top()), &room);

    // The pocket is walkable ground outside every area.
    const WalkPosition pocket(102, 22);
    // Three cases are told apart by the id: positive in an area, 0 on wall, and -2 or less on
    // walkable ground too small to be an area.
    EXPECT_LE(map.AreaId(pocket), -2);
    EXPECT_EQ(map.GetArea(pocket), nullptr);
    EXPECT_EQ(map.GetArea(TilePosition(25, 5)), nullptr);
    EXPECT_EQ(map.GetNearestArea(pocket), &room);
    EXPECT_EQ(map.GetNearestArea(TilePosition(25, 5)), &room);

    int length = 0;
    const Position p(100, 100);
    const Position q(600, 400);
    // Both points lie in the same area, so no chokepoint is crossed. An empty path therefore does
    // not mean that there is no way; only the length tells, here positive and -1 where the goal
    // cannot be reached.
    EXPECT_TRUE(map.GetPath(p, q, &length).empty());
    EXPECT_EQ(length, p.getApproxDistance(q));
}

TEST(TerrainSynthetic, ThreeRoomsInARowArePassedThroughBothChokepoints)
{
    MapBuilder b(48, 16);
    b.room(1, 2, 12, 12).room(18, 2, 12, 12).room(35, 2, 12, 12);
    b.corridor({13, 7}, {17, 7}, 2).corridor({30, 7}, {34, 7}, 2).startLocation({4, 4});
    AnalysedMap m(b.build());
    const BWEM::Map &map = m.map();
    ASSERT_EQ(map.Areas().size(), 3u);
    ASSERT_EQ(map.ChokePoints().size(), 2u);
    const BWEM::Area *a = map.GetArea(TilePosition(6, 8));
    const BWEM::Area *c = map.GetArea(TilePosition(40, 8));
    int length = 0;
    const BWEM::CPPath path = map.GetPath(centreOf({6, 8}), centreOf({40, 8}), &length);
    ASSERT_EQ(path.size(), 2u);
    // The path runs from start to goal: its first chokepoint borders the start's area and its last
    // one the goal's.
    EXPECT_TRUE(path[0]->GetAreas().first == a || path[0]->GetAreas().second == a);
    EXPECT_TRUE(path[1]->GetAreas().first == c || path[1]->GetAreas().second == c);
    expectSensibleLength(map, centreOf({6, 8}), centreOf({40, 8}), length);

    // The reverse path crosses the same chokepoints the other way round.
    int back = 0;
    EXPECT_EQ(map.GetPath(centreOf({40, 8}), centreOf({6, 8}), &back), (BWEM::CPPath{path[1], path[0]}));
    // The length must not depend on the direction of travel.
    EXPECT_EQ(back, length);
}

TEST(TerrainSynthetic, TwoCorridorsBetweenTheSameRoomsAreTwoChokepointsAndPathsTakeTheNearer)
{
    MapBuilder b(32, 32);
    b.room(1, 1, 12, 30).room(19, 1, 12, 30).corridor({13, 5}, {18, 5}, 1).corridor({13, 24}, {18, 24}, 4).startLocation({4, 4});
    AnalysedMap m(b.build());
    const BWEM::Map &map = m.map();
    ASSERT_EQ(map.Areas().size(), 2u);
    ASSERT_EQ(map.ChokePoints().size(), 2u);
    const ChokePoint &first = map.ChokePoints()[0];
    const ChokePoint &second = map.ChokePoints()[1];
    EXPECT_EQ(first.GetAreas(), second.GetAreas());
    // The order of the two chokepoints in the map's list is not relied on, so they are told apart
    // by place. The narrow corridor is at build row 5, about walk row 20, and the wide one near
    // walk row 96; 40 lies between them.
    const ChokePoint &narrow = first.Pos(ChokePoint::middle).y < 40 ? first : second;
    const ChokePoint &wide = &narrow == &first ? second : first;
    EXPECT_LT(width(narrow), width(wide));

    // Start and goal are level with one corridor each time, so the detour through the other is
    // longer. The narrow one is taken when it is nearer: width plays no part in the choice.
    EXPECT_EQ(map.GetPath(centreOf({8, 4}), centreOf({24, 4})), BWEM::CPPath{&narrow});
    EXPECT_EQ(map.GetPath(centreOf({8, 26}), centreOf({24, 26})), BWEM::CPPath{&wide});
}

TEST(TerrainSynthetic, AnIsolatedRoomIsAnAreaThatNoPathReaches)
{
    MapBuilder b = twoRooms(2, 24);
    // The room takes rows 17 to 21. The two rooms above end at row 13, so three rows of solid wall
    // part it from them.
    b.room(12, 17, 8, 5);
    AnalysedMap m(b.build());
    const BWEM::Map &map = m.map();
    ASSERT_EQ(map.Areas().size(), 3u);
    const BWEM::Area *d = map.GetArea(TilePosition(15, 19));
    ASSERT_NE(d, nullptr);
    EXPECT_TRUE(d->ChokePoints().empty());
    int length = 0;
    EXPECT_TRUE(map.GetPath(centreOf({6, 8}), centreOf({15, 19}), &length).empty());
    // Unlike the empty path within one area, this one comes with length -1, the mark of an
    // unreachable goal.
    EXPECT_EQ(length, -1);
}

TEST(TerrainSynthetic, ALowRoomAndAHighPlateauJoinedByARampMeetAtAChokepoint)
{
    MapBuilder b(40, 16);
    // The low room covers columns 1 to 14, the ramp 15 to 24 and the plateau 25 to 38. The ramp is
    // 4 tiles high against the rooms' 12, which makes it the narrow part between them.
    b.room(1, 2, 14, 12, host::GroundLevel::Low).room(25, 2, 14, 12, host::GroundLevel::High);
    b.ramp(15, 6, 10, 4, host::GroundLevel::Low, host::GroundLevel::High, MapBuilder::Side::Right).startLocation({4, 4});
    AnalysedMap m(b.build());
    const BWEM::Map &map = m.map();
    ASSERT_EQ(map.Areas().size(), 2u);
    ASSERT_EQ(map.ChokePoints().size(), 1u);
    const BWEM::Area *low = map.GetArea(TilePosition(7, 8));
    const BWEM::Area *high = map.GetArea(TilePosition(32, 8));
    ASSERT_TRUE(low && high && low != high);
    // An area's top is its point of greatest altitude, meaning distance from walls and not ground
    // height. It lies inside the wide room rather than on the narrow ramp, so its ground level
    // tells which room the area grew from.
    EXPECT_EQ(m.view().getGroundHeight(TilePosition(low->Top())), host::GroundLevel::Low);
    EXPECT_EQ(m.view().getGroundHeight(TilePosition(high->Top())), host::GroundLevel::High);
    // Two walk tiles of slack on either side of the ramp allow columns 58 to 102.
    const WalkPosition middle = map.ChokePoints()[0].Pos(ChokePoint::middle);
    // On the ramp, or at one of its mouths.
    EXPECT_GE(middle.x, 15 * 4 - 2);
    EXPECT_LE(middle.x, 25 * 4 + 2);
}

// A corridor three tiles high (rows 6 to 8) walled by static neutrals.
class WalledCorridor : public ::testing::Test
{
protected:
    static MapBuilder corridor() { return twoRooms(3); }

    // Both conditions are needed, as an empty path alone would also fit two points in one area.
    static void expectWalledOff(const BWEM::Map &map)
    {
        int length = 0;
        EXPECT_TRUE(map.GetPath(centreOf({6, 8}), centreOf({25, 8}), &length).empty());
        EXPECT_EQ(length, -1);
    }

    // Returns a reference into the map's own list, so a test can go on watching the same
    // chokepoint after it reports a destroyed neutral.
    static const ChokePoint &onlyChokePoint(const BWEM::Map &map)
    {
        EXPECT_EQ(map.ChokePoints().size(), 1u);
        return map.ChokePoints().front();
    }
};

TEST_F(WalledCorridor, AStaticBuildingBlocksItsChokepointUntilDestroyed)
{
    MapBuilder b = corridor();
    // The building covers columns 14 to 17 and rows 6 to 8, the corridor's whole height. One row
    // left free would keep it from being a wall.
    b.neutral(BWAPI::UnitTypes::Special_Power_Generator, {14, 6}, 4, 3);
    AnalysedMap m(b.build());
    BWEM::Map &map = m.map();
    ASSERT_EQ(map.Areas().size(), 2u);
    const ChokePoint &cp = onlyChokePoint(map);
    host::HostUnit &building = m.neutralAt({14, 6});
    ASSERT_TRUE(cp.Blocked());
    ASSERT_NE(cp.BlockingNeutral(), nullptr);
    EXPECT_EQ(cp.BlockingNeutral()->Unit(), m.viewOf(building));
    EXPECT_TRUE(cp.IsPseudo());
    // The ground under a blocking neutral has an id of its own and belongs to no area while the
    // neutral stands.
    EXPECT_EQ(map.AreaId(WalkPosition(TilePosition(15, 7))), BWEM::Map::blockedAreaId);
    EXPECT_EQ(map.GetArea(TilePosition(15, 7)), nullptr);
    expectWalledOff(map);

    m.game().killUnit(building);
    // The map learns of the loss only through this call, and the tests make it after the unit has
    // been killed in the game.
    map.OnStaticBuildingDestroyed(m.viewOf(building));
    EXPECT_FALSE(cp.Blocked());
    EXPECT_EQ(cp.BlockingNeutral(), nullptr);
    int length = 0;
    // The chokepoint found while the way was blocked is the one the path now crosses; no new one
    // takes its place.
    EXPECT_EQ(map.GetPath(centreOf({6, 8}), centreOf({25, 8}), &length), BWEM::CPPath{&cp});
    // The ground under the building joins one of the two areas.
    const BWEM::Area *ground = map.GetArea(WalkPosition(TilePosition(15, 7)));
    EXPECT_TRUE(ground == cp.GetAreas().first || ground == cp.GetAreas().second);
    expectSensibleLength(map, centreOf({6, 8}), centreOf({25, 8}), length, [&](int x, int y) { return m.view().isWalkable(x, y); });
}

TEST_F(WalledCorridor, MineralFieldsAcrossItBlockItUntilTheLastIsMinedOut)
{
    MapBuilder b = corridor();
    // A mineral field is 2 x 1 tiles, so it takes three of them, one on each row, to close the
    // corridor.
    b.mineral({15, 6}, 8).mineral({15, 7}, 8).mineral({15, 8}, 8);
    AnalysedMap m(b.build());
    BWEM::Map &map = m.map();
    // One blocked chokepoint per field, each blocked by its own field at first.
    ASSERT_EQ(map.ChokePoints().size(), 3u);
    for (int row = 6; row <= 8; ++row)
    {
        // Relies on the chokepoints being listed in the order of the rows: index 0 for row 6 up to
        // index 2 for row 8.
        const ChokePoint &cp = map.ChokePoints()[size_t(row - 6)];
        EXPECT_TRUE(cp.Blocked() && cp.IsPseudo());
        EXPECT_EQ(cp.BlockingNeutral()->Unit(), m.viewOf(m.neutralAt({15, row})));
    }

    // The wall stands while one field of it does: the chokepoints pass to the fields left.
    for (const int row : {7, 6})
    {
        host::HostUnit &field = m.neutralAt({15, row});
        m.game().killUnit(field);
        map.OnMineralDestroyed(m.viewOf(field));
        for (const ChokePoint &cp : map.ChokePoints())
        {
            EXPECT_TRUE(cp.Blocked()) << row;
            ASSERT_NE(cp.BlockingNeutral(), nullptr);
            // A chokepoint whose own field has gone must name another that still stands, not the
            // dead one and not null. Row 7 goes first, then row 6, which leaves row 8 to block all
            // three.
            EXPECT_NE(cp.BlockingNeutral()->Unit(), m.viewOf(field));
        }
        expectWalledOff(map);
    }
    for (const ChokePoint &cp : map.ChokePoints()) EXPECT_EQ(cp.BlockingNeutral()->Unit(), m.viewOf(m.neutralAt({15, 8})));

    host::HostUnit &last = m.neutralAt({15, 8});
    m.game().killUnit(last);
    map.OnMineralDestroyed(m.viewOf(last));
    for (const ChokePoint &cp : map.ChokePoints()) EXPECT_FALSE(cp.Blocked());
    int length = 0;
    // All three chokepoints are open now and join the same two areas, so a path needs only one of
    // them.
    EXPECT_EQ(map.GetPath(centreOf({6, 8}), centreOf({25, 8}), &length).size(), 1u);
    EXPECT_GT(length, 0);
    // The ground where the middle field stood has a positive id again, so it has joined an area.
    EXPECT_GT(map.AreaId(WalkPosition(TilePosition(15, 7))), 0);
}

TEST_F(WalledCorridor, WithoutAutomaticPathUpdateAWallStaysBlockedWhenDestroyed)
{
    MapBuilder b = corridor();
    b.neutral(BWAPI::UnitTypes::Special_Power_Generator, {14, 6}, 4, 3);
    host::HostGame game(b.build(), std::vector<host::PlayerSetup>{{"tester", BWAPI::Races::Protoss, 0}});
    BWEM::Map map;
    // The map is initialised directly here instead of through AnalysedMap, and nothing further is
    // switched on before the building is destroyed.
    map.Initialize(*game.view(0));
    ASSERT_EQ(map.ChokePoints().size(), 1u);
    host::HostUnit *building = nullptr;
    // The fixture's neutralAt is not at hand without AnalysedMap, so the building is searched for
    // by type. The game lists its units as const while killUnit takes a mutable one, hence the
    // cast.
    for (const host::HostUnit &u : game.units())
        if (u.type == BWAPI::UnitTypes::Special_Power_Generator) building = const_cast<host::HostUnit *>(&u);
    ASSERT_NE(building, nullptr);
    game.killUnit(*building);
    map.OnStaticBuildingDestroyed(game.unitView(0, *building));
    // Blocked stays true although no neutral is left to name, so a set flag is no promise that
    // BlockingNeutral is non-null.
    EXPECT_TRUE(map.ChokePoints()[0].Blocked());
    EXPECT_EQ(map.ChokePoints()[0].BlockingNeutral(), nullptr);
    int length = 0;
    map.GetPath(centreOf({6, 8}), centreOf({25, 8}), &length);
    EXPECT_EQ(length, -1);
}

TEST(TerrainSynthetic, AFreeStandingNeutralBlocksNothing)
{
    // A power generator and a small field in the middle of a room: the ground runs all round them.
    MapBuilder b(32, 24);
    b.room(1, 1, 30, 22).startLocation({4, 4});
    b.neutral(BWAPI::UnitTypes::Special_Power_Generator, {14, 10}, 4, 3).mineral({20, 18}, 5);
    AnalysedMap m(b.build());
    EXPECT_TRUE(m.map().ChokePoints().empty());
    EXPECT_EQ(m.map().Areas().size(), 1u);
    // Tile (15, 11) lies under the generator. Its ground keeps the room's area id because the
    // neutral does not block, in contrast to the blocked id under a walled corridor's building.
    EXPECT_GT(m.map().AreaId(WalkPosition(TilePosition(15, 11))), 0);
    for (const auto &n : m.map().StaticBuildings()) EXPECT_FALSE(n->Blocking());
    for (const auto &n : m.map().Minerals()) EXPECT_FALSE(n->Blocking());
}

TEST_F(WalledCorridor, RichMineralFieldsAcrossItBlockItToo)
{
    MapBuilder b = corridor();
    // The same three fields as in the mining test but holding 1500 instead of 8: the amount must
    // not decide whether they block.
    b.mineral({15, 6}, 1500).mineral({15, 7}, 1500).mineral({15, 8}, 1500);
    AnalysedMap m(b.build());
    ASSERT_EQ(m.map().ChokePoints().size(), 3u);
    for (const ChokePoint &cp : m.map().ChokePoints()) EXPECT_TRUE(cp.Blocked());
}

TEST_F(WalledCorridor, AFieldTheGroundRunsByIsNoWall)
{
    MapBuilder b = corridor();
    // The field fills row 6 only. Rows 7 and 8 stay open, so the corridor keeps its one ordinary
    // chokepoint.
    b.mineral({15, 6}, 8);
    AnalysedMap m(b.build());
    const ChokePoint &cp = onlyChokePoint(m.map());
    EXPECT_FALSE(cp.Blocked());
    EXPECT_FALSE(cp.IsPseudo());
}

TEST(TerrainSynthetic, TwoRunsOnTheSameMapGiveTheSameResults)
{
    MapBuilder b(32, 24);
    // The drawing brings together what the other tests use singly: a corridor walled by a
    // building, a room no path reaches, and a start location with resources, so that the snapshots
    // compare more than bare areas.
    b.room(1, 2, 12, 12).room(19, 2, 12, 12).corridor({13, 7}, {18, 7}, 3).room(12, 17, 8, 5).startLocation({7, 7});
    b.neutral(BWAPI::UnitTypes::Special_Power_Generator, {14, 6}, 4, 3).base({7, 7}, MapBuilder::Side::Left, MapBuilder::Side::Top);
    const host::MapData data = b.build();
    std::string first;
    {
        AnalysedMap m(data);
        // Only the text outlives this block. The first analysis is gone before the second one
        // begins, and both start from the same unchanged map data.
        first = terrain_test::snapshot(m.map());
    }
    AnalysedMap again(data);
    EXPECT_EQ(terrain_test::snapshot(again.map()), first);
    // Initializing the same object again starts from scratch.
    again.map().Initialize(again.view());
    // The bases for the starting locations are searched again before the snapshot, as the repeated
    // Initialize has begun everything anew.
    again.map().FindBasesForStartingLocations();
    EXPECT_EQ(terrain_test::snapshot(again.map()), first);
}

TEST(TerrainSynthetic, AreasMeetingBesideAStartLocationAreOne)
{
    // The same two rooms, with the start depot's middle at the corridor: no chokepoint cuts a main.
    MapBuilder b(32, 16);
    // The depot is 4 x 3 tiles, so from tile (13, 7) its middle is at pixel (416 + 64, 224 + 48) =
    // (480, 272), inside the corridor's rows 7 and 8. With the start at (4, 4) this drawing gives
    // two areas and a chokepoint.
    b.room(1, 2, 12, 12).room(19, 2, 12, 12).corridor({13, 7}, {18, 7}, 2).startLocation({13, 7});
    AnalysedMap m(b.build(), false);
    EXPECT_EQ(m.map().Areas().size(), 1u);
    EXPECT_TRUE(m.map().ChokePoints().empty());
}

TEST(TerrainSynthetic, SmallOrLowRegionsMergeIntoTheirNeighbour)
{
    // A 2 x 2 tile alcove off a room (64 walk tiles, under the merge size) and a narrow dead end
    // (a top under 80 pixels) join the room instead of being areas behind chokepoints.
    MapBuilder b(40, 24);
    // The dead end is one build tile or four walk tiles high, so its altitudes reach only about 16
    // pixels, far below the limit of 80.
    b.room(1, 1, 20, 20).room(21, 5, 2, 2).corridor({21, 15}, {34, 15}, 1).startLocation({4, 4});
    AnalysedMap m(b.build(), false);
    EXPECT_EQ(m.map().Areas().size(), 1u);
    EXPECT_TRUE(m.map().ChokePoints().empty());
    // One tile inside the alcove and one near the far end of the dead end: the merged ground must
    // belong to the room's area, not merely have stopped being an area of its own.
    EXPECT_EQ(m.map().GetArea(TilePosition(22, 6)), &m.map().Areas()[0]);
    EXPECT_EQ(m.map().GetArea(TilePosition(33, 15)), &m.map().Areas()[0]);
}
