/*
 * Runs the full terrain analysis on each real map folder found and checks properties that must
 * hold on any map, as no expected values are stored per map. Folder names become the test
 * parameters, and each test loads and analyses its map anew through the fixture. The results are
 * tested against facts worked out separately from the tile grid: which areas touch, which tiles
 * border walls, and how far the ground distance is. Without map folders the parameterized tests
 * vanish and the last test reports a skip.
 */
#include "TerrainFixture.h"

#include "host/MapLoader.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>
#include <sstream>

using BWAPI::Position;
using BWAPI::TilePosition;
using BWAPI::WalkPosition;
using BWEM::ChokePoint;
using terrain_test::AnalysedMap;

namespace
{
    // The bare folder name serves both as the test's name and as the key with which the fixture
    // finds the folder again.
    std::vector<std::string> realMapNames()
    {
        std::vector<std::string> names;
        for (const auto &folder : terrain_test::realMapFolders()) names.push_back(folder.filename().string());
        return names;
    }

    bool touches(const ChokePoint &cp, const BWEM::Area *area)
    {
        return cp.GetAreas().first == area || cp.GetAreas().second == area;
    }

    // Looks at the 3 x 3 block around the tile. Only area id 0 counts as wall; negative ids, which
    // also belong to no area, do not.
    bool touchesWall(const BWEM::Map &map, WalkPosition w)
    {
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                if (map.AreaId({w.x + dx, w.y + dy}) == 0) return true;
        return false;
    }

    // Needs the exact depot tile, which works for start locations because a matched base is moved
    // onto its start. Returns null when no base stands there.
    const BWEM::Base *baseAt(const BWEM::Map &map, TilePosition location)
    {
        for (const BWEM::Area &a : map.Areas())
            for (const BWEM::Base &b : a.Bases())
                if (b.Location() == location) return &b;
        return nullptr;
    }

    // A path's chokepoints chain from a's area to b's, each sharing an area with the next, none blocked.
    void expectChained(const BWEM::CPPath &path, const BWEM::Area *from, const BWEM::Area *to)
    {
        // A failed ASSERT leaves only this helper, not the calling test, but it does keep front()
        // and back() from being used on an empty path.
        ASSERT_FALSE(path.empty());
        EXPECT_TRUE(touches(*path.front(), from));
        EXPECT_TRUE(touches(*path.back(), to));
        for (size_t k = 0; k < path.size(); ++k)
        {
            EXPECT_FALSE(path[k]->Blocked());
            if (k + 1 < path.size())
            {
                const auto [a, b] = path[k]->GetAreas();
                EXPECT_TRUE(touches(*path[k + 1], a) || touches(*path[k + 1], b)) << "hop " << k;
            }
        }
    }
}

class RealMap : public ::testing::TestWithParam<std::string>
{
protected:
    // Every call loads and analyses from scratch, so the caller must hold the returned pointer for
    // as long as it uses the map, its areas or its chokepoints.
    std::unique_ptr<AnalysedMap> analyse()
    {
        return std::make_unique<AnalysedMap>(host::loadMapFolder(terrain_test::realMapFolder(GetParam())));
    }
};

TEST_P(RealMap, AreasAndChokepointsAreConsistent)
{
    const auto m = analyse();
    const BWEM::Map &map = m->map();
    ASSERT_FALSE(map.Areas().empty());
    const int w = map.WalkSize().x;
    const int h = map.WalkSize().y;

    // Every area tile answers its area; tops lie in their areas, on ground about as high as any
    // (an area's top is where it began to grow; ground it absorbed later may stand higher).
    std::vector<int> highest(map.Areas().size() + 1, 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            // Area ids start at 1 and index the vector above, whose slot 0 stays unused. Ids of 0
            // or less must give no area at all.
            const BWEM::Area::id id = map.AreaId({x, y});
            if (id <= 0)
            {
                ASSERT_EQ(map.GetArea(WalkPosition(x, y)), nullptr);
                continue;
            }
            // Has to stop the test here, since a larger id would write past the end of the vector
            // below.
            ASSERT_LE(size_t(id), map.Areas().size());
            ASSERT_EQ(map.GetArea(WalkPosition(x, y))->Id(), id);
            highest[size_t(id)] = std::max<int>(highest[size_t(id)], map.Altitude({x, y}));
        }
    for (const BWEM::Area &a : map.Areas())
    {
        EXPECT_EQ(map.GetArea(a.Top()), &a);
        EXPECT_LE(a.MaxAltitude(), highest[size_t(a.Id())]);
        EXPECT_EQ(map.Altitude(a.Top()), a.MaxAltitude());
    }

    // Chokepoints join two different areas, listed in both, with walkable nodes against the walls.
    // Areas meet where a walk tile of one touches a walk tile of the other; they meet through an
    // opening where three such touching pairs lie side by side (24 pixels: more than a crack).
    std::map<std::pair<int, int>, int> boundary;
    // Holds the pairs for which an unblocked chokepoint is required. A pair with a narrower
    // contact may have one but need not.
    std::set<std::pair<int, int>> openings;
    // Gives the two ids with the smaller first, so both directions share one key and match the
    // order in which chokepoints list their areas. (0, 0) means that no two areas meet here.
    const auto pairAt = [&](WalkPosition p, WalkPosition q) {
        const int a = map.AreaId(p);
        const int b = map.AreaId(q);
        return a > 0 && b > 0 && a != b ? std::make_pair(std::min(a, b), std::max(a, b)) : std::make_pair(0, 0);
    };
    // Looking only right and down visits each pair of neighbouring tiles once.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (const WalkPosition d : {WalkPosition(1, 0), WalkPosition(0, 1)})
            {
                const WalkPosition p(x, y);
                const auto pair = pairAt(p, p + d);
                if (pair.first == 0) continue;
                ++boundary[pair];
                // Swapping the coordinates turns the step by a right angle, along the border. For
                // p = (10, 5) and d = (1, 0) the tile pairs compared are (10, 5)-(11, 5), (10,
                // 6)-(11, 6) and (10, 7)-(11, 7).
                const WalkPosition side(d.y, d.x);
                if (pairAt(p + side, p + side + d) == pair && pairAt(p + side * 2, p + side * 2 + d) == pair) openings.insert(pair);
            }
    std::set<std::pair<int, int>> joined;
    for (const ChokePoint &cp : map.ChokePoints())
    {
        const auto [a, b] = cp.GetAreas();
        ASSERT_TRUE(a && b);
        EXPECT_LT(a->Id(), b->Id());
        for (const BWEM::Area *area : {a, b})
        {
            const auto &list = area->ChokePoints();
            EXPECT_NE(std::find(list.begin(), list.end(), &cp), list.end());
        }
        // Blocked chokepoints must be listed in both areas, but they are exempt from the checks on
        // borders and nodes and do not count as joining an opening.
        if (cp.Blocked()) continue;
        joined.insert({a->Id(), b->Id()});
        // A pair that never touched is missing from the map; the lookup then inserts it with 0,
        // which fails the check.
        EXPECT_GT(boundary[std::make_pair(a->Id(), b->Id())], 0) << "chokepoint " << cp.Index() << " joins areas that do not meet";
        for (const auto node : {ChokePoint::end1, ChokePoint::middle, ChokePoint::end2})
            EXPECT_GT(map.AreaId(cp.Pos(node)), 0) << "chokepoint " << cp.Index() << " node " << node;
        EXPECT_TRUE(touchesWall(map, cp.Pos(ChokePoint::end1))) << cp.Index();
        EXPECT_TRUE(touchesWall(map, cp.Pos(ChokePoint::end2))) << cp.Index();
    }
    for (const auto &pair : openings)
        EXPECT_TRUE(joined.count(pair)) << "areas " << pair.first << " and " << pair.second << " meet through an opening";

    // Samples every fifth walk tile each way. Even a wall tile must have a nearest area, and a
    // tile inside an area must get that very area.
    for (int y = 0; y < h; y += 5)
        for (int x = 0; x < w; x += 5)
        {
            const BWEM::Area *nearest = map.GetNearestArea(WalkPosition(x, y));
            ASSERT_NE(nearest, nullptr);
            if (const BWEM::Area *here = map.GetArea(WalkPosition(x, y)))
            {
                ASSERT_EQ(nearest, here);
            }
        }
}

TEST_P(RealMap, EveryStartLocationHasItsOwnMainLeftThroughAChokepoint)
{
    const auto m = analyse();
    const BWEM::Map &map = m->map();
    EXPECT_TRUE(m->everyStartHasBase());
    const std::vector<TilePosition> starts = m->view().getStartLocations();
    ASSERT_GE(starts.size(), 2u);
    std::set<const BWEM::Area *> mains;
    for (const TilePosition &start : starts)
    {
        SCOPED_TRACE(testing::Message() << "start " << start);
        const BWEM::Base *base = baseAt(map, start);
        ASSERT_NE(base, nullptr);
        EXPECT_TRUE(base->Starting());
        EXPECT_FALSE(base->Minerals().empty());
        // The insert reports false when the area is already in the set, which happens when two
        // starts lie in the same area.
        EXPECT_TRUE(mains.insert(base->GetArea()).second) << "two start locations share a main";
        const auto &cps = base->GetArea()->ChokePoints();
        EXPECT_TRUE(std::any_of(cps.begin(), cps.end(), [](const ChokePoint *cp) { return !cp->Blocked(); }));
    }
    // Both directions of every pair are tried. The bases cannot be null here, because the loop
    // above ends the test if one is missing.
    for (const TilePosition &from : starts)
        for (const TilePosition &to : starts)
        {
            if (from == to) continue;
            const BWEM::Base *a = baseAt(map, from);
            const BWEM::Base *b = baseAt(map, to);
            int length = 0;
            const BWEM::CPPath path = map.GetPath(a->Center(), b->Center(), &length);
            SCOPED_TRACE(testing::Message() << from << " to " << to);
            expectChained(path, a->GetArea(), b->GetArea());
            // The length may fall at most five percent below the approximate straight distance:
            // for 2000 pixels it must be at least 1900.
            EXPECT_GE(length, a->Center().getApproxDistance(b->Center()) * 95 / 100);
        }
}

TEST_P(RealMap, PathLengthsFollowTheGround)
{
    const auto m = analyse();
    const BWEM::Map &map = m->map();
    const TilePosition start = m->view().getStartLocations().front();
    const BWEM::Base *main = baseAt(map, start);
    ASSERT_NE(main, nullptr);
    // An independent measure of the ground from the main base to each walk tile, stored row by
    // row, with a negative value where the tile cannot be reached.
    const std::vector<double> ground = terrain_test::walkGridDistances(map, WalkPosition(main->Center()));

    for (const BWEM::Area &area : map.Areas())
    {
        // Alcoves whose ground lies within four walk tiles of a wall open through gaps about two
        // walk tiles wide: whether anything fits through then hangs on the gap's exact shape, where
        // the analysis (no passage through gaps of one walk tile) and the grid's 16-pixel unit
        // may differ.
        if (area.MaxAltitude() < 32) continue;
        SCOPED_TRACE(testing::Message() << "area " << area.Id());
        // Converting a walk tile gives its top-left pixel, and adding 4 moves to the middle of its
        // 8 pixels: walk tile (100, 50) becomes (804, 404).
        const Position target = Position(area.Top()) + Position(4, 4);
        int length = 0;
        const BWEM::CPPath path = map.GetPath(main->Center(), target, &length);
        const double grid = ground[size_t(area.Top().x + area.Top().y * map.WalkSize().x)];
        // Within one area no chokepoint is crossed, so the path is empty although the target is
        // reachable. Only a negative length means that there is no way.
        if (&area == main->GetArea())
        {
            EXPECT_TRUE(path.empty());
            EXPECT_EQ(length, main->Center().getApproxDistance(target));
            continue;
        }
        // Both measures must agree on whether the area can be reached. If they do not, the step
        // below still leaves before a negative value enters the length limits.
        EXPECT_EQ(length < 0, grid < 0) << "length " << length << " on the ground " << grid;
        if (length < 0 || grid < 0)
        {
            EXPECT_TRUE(path.empty());
            continue;
        }
        expectChained(path, main->GetArea(), &area);
        EXPECT_GE(length, main->Center().getApproxDistance(target) * 95 / 100);
        // The upper limit allows a detour of 30 percent: a ground distance of 1000 permits a
        // length of up to 1300.
        EXPECT_LE(length, grid * 1.3);
    }
}

TEST_P(RealMap, TwoRunsGiveTheSameResults)
{
    // Kept as text outside the block, because the first map is destroyed before the second
    // analysis starts.
    std::string first;
    {
        const auto m = analyse();
        first = terrain_test::snapshot(m->map());
    }
    const auto again = analyse();
    EXPECT_EQ(terrain_test::snapshot(again->map()), first);
}

// GoogleTest accepts only letters, digits and underscores in these names and needs them to be
// unique, so the map folders must be named accordingly.
INSTANTIATE_TEST_SUITE_P(SharedMaps, RealMap, ::testing::ValuesIn(realMapNames()),
                         [](const auto &info) { return info.param; });
// Without this GoogleTest reports a failure when the list of maps is empty.
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(RealMap);

// Makes the absence of maps visible as a skipped test, where otherwise the run would simply
// contain fewer tests.
TEST(RealMaps, AreBesideTheRepository)
{
    if (realMapNames().empty()) GTEST_SKIP() << "no maps in " << KESTRIMBARD_SHARED_MAPS;
    SUCCEED();
}
