// The analysis against the reference results shipped beside each real map. Ids of areas may
// differ (they hang on the order of equal altitudes), so places are compared, not ids.
#include "TerrainFixture.h"

#include "host/MapLoader.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iostream>
#include <set>
#include <sstream>

using BWAPI::Position;
using BWAPI::TilePosition;
using BWAPI::WalkPosition;
using terrain_test::AnalysedMap;

namespace
{
    // One row of reference-bases.txt. Columns 0 and 1 are the location, 2 and 3 are not read, then
    // come groups of five numbers, one for each resource, and the last column is the starting
    // flag.
    struct ReferenceBase
    {
        TilePosition location;
        // A set, so the order in which the file lists the resources does not matter; resourcesOf
        // builds the same shape from a base of ours, and the two are compared with ==.
        std::set<std::pair<int, TilePosition>> resources;   // type id, top-left tile
        bool starting = false;
    };

    struct ReferenceChokePoint
    {
        WalkPosition middle;
        // The reference's own area ids. They are only compared with those of other reference
        // chokepoints, never with ids of our map.
        std::pair<int, int> areas;
        bool blocked = false;
        bool pseudo = false;
    };

    struct ReferencePath
    {
        Position from;
        Position to;
        // Negative where the reference has no way between the two points.
        int length = 0;
    };

    // Reads a text file into one vector of integers for each line. A file that cannot be opened
    // gives no rows, blank lines are dropped, and a line is read up to its first token that is no
    // integer. Callers index the columns directly, so a row must hold all the columns its reader
    // uses.
    std::vector<std::vector<int>> readRows(const std::filesystem::path &file)
    {
        std::ifstream in(file);
        std::vector<std::vector<int>> rows;
        std::string line;
        while (std::getline(in, line))
        {
            std::istringstream fields(line);
            std::vector<int> row;
            for (int v; fields >> v;) row.push_back(v);
            if (!row.empty()) rows.push_back(row);
        }
        return rows;
    }

    std::vector<ReferenceBase> referenceBases(const std::filesystem::path &folder)
    {
        std::vector<ReferenceBase> bases;
        for (const auto &row : readRows(folder / "reference-bases.txt"))
        {
            ReferenceBase &b = bases.emplace_back();
            b.location = TilePosition(row[0], row[1]);
            // Of each group of five only the type id and the tile are used. The bound keeps the
            // last column, the starting flag, out of the groups: a row of 15 numbers gives groups
            // at 4 and 9 and stops at 14, and a row of 5 numbers gives none.
            for (size_t k = 4; k + 5 <= row.size() - 1; k += 5) b.resources.insert({row[k], TilePosition(row[k + 1], row[k + 2])});
            b.starting = row.back() == 1;
        }
        return bases;
    }

    std::vector<ReferenceChokePoint> referenceChokePoints(const std::filesystem::path &folder)
    {
        std::vector<ReferenceChokePoint> cps;
        // Columns: middle x and y, the two area ids, the blocked flag, the pseudo flag. A flag is
        // set only by exactly 1.
        for (const auto &row : readRows(folder / "reference-chokepoints.txt"))
            cps.push_back({WalkPosition(row[0], row[1]), {row[2], row[3]}, row[4] == 1, row[5] == 1});
        return cps;
    }

    std::vector<ReferencePath> referencePaths(const std::filesystem::path &folder)
    {
        std::vector<ReferencePath> paths;
        for (const auto &row : readRows(folder / "reference-paths.txt"))
            paths.push_back({Position(row[0], row[1]), Position(row[2], row[3]), row[4]});
        return paths;
    }

    // The larger of the two axis differences, in build tiles: (10, 10) and (12, 11) are 2 apart. A
    // limit on it is thus a square around the tile, not a circle.
    int chebyshev(TilePosition a, TilePosition b) { return std::max(std::abs(a.x - b.x), std::abs(a.y - b.y)); }

    // Gathers the bases of all areas in one list. The pointers refer to bases owned by the map, so
    // the AnalysedMap has to outlive the list.
    std::vector<const BWEM::Base *> basesOf(const BWEM::Map &map)
    {
        std::vector<const BWEM::Base *> bases;
        for (const BWEM::Area &a : map.Areas())
            for (const BWEM::Base &b : a.Bases()) bases.push_back(&b);
        return bases;
    }

    // The type id goes into the key beside the tile, so a resource of another type on the right
    // tile still counts as a difference.
    std::set<std::pair<int, TilePosition>> resourcesOf(const BWEM::Base &base)
    {
        std::set<std::pair<int, TilePosition>> resources;
        for (const BWEM::Mineral *m : base.Minerals()) resources.insert({m->Type().getID(), m->TopLeft()});
        for (const BWEM::Geyser *g : base.Geysers()) resources.insert({g->Type().getID(), g->TopLeft()});
        return resources;
    }

    // The tolerance within which two chokepoint middles count as the same place: 16 walk tiles of
    // 8 pixels, that is 128 pixels or four build tiles.
    bool near(WalkPosition a, WalkPosition b) { return a.getDistance(b) <= 16; }
}

// Runs each test once for every map name given at the end of the file. SetUp resolves the name to
// a folder, and the tests read both the map and its reference files from there.
class ReferenceMap : public ::testing::TestWithParam<std::string>
{
protected:
    void SetUp() override
    {
        folder = terrain_test::realMapFolder(GetParam());
        // Skipping in SetUp keeps the test body from running at all. Only the bases file is looked
        // for; an absent altitude or path file shows up as empty rows, which the tests for them
        // assert against.
        if (!std::filesystem::exists(folder / "reference-bases.txt")) GTEST_SKIP() << "no reference results in " << folder;
    }

    // Each call loads and analyses the map afresh, so no test sees the state of another. The
    // caller must hold the result for as long as it uses the map or pointers into it.
    std::unique_ptr<AnalysedMap> analyse(bool withModuleBases = true)
    {
        return std::make_unique<AnalysedMap>(host::loadMapFolder(folder), withModuleBases);
    }

    std::filesystem::path folder;
};

TEST_P(ReferenceMap, AltitudesAgree)
{
    const auto analysed = analyse(false);
    const BWEM::Map &map = analysed->map();
    const auto rows = readRows(folder / "reference-altitudes.txt");
    // An assertion rather than an expectation, as the loops below index the rows by the map's own
    // size; the same goes for the row width.
    ASSERT_EQ(int(rows.size()), map.WalkSize().y);
    int differing = 0;
    int farOff = 0;
    for (int y = 0; y < map.WalkSize().y; ++y)
    {
        ASSERT_EQ(int(rows[size_t(y)].size()), map.WalkSize().x);
        for (int x = 0; x < map.WalkSize().x; ++x)
        {
            const int ours = map.Altitude({x, y});
            const int theirs = rows[size_t(y)][size_t(x)];
            // Each comparison adds 0 or 1. Altitudes are in pixels, so a difference of up to 8,
            // one walk tile, counts as differing but not as far off.
            differing += ours != theirs;
            farOff += std::abs(ours - theirs) > 8;
        }
    }
    const int all = map.WalkSize().x * map.WalkSize().y;
    std::cout << GetParam() << ": altitudes differ on " << differing << " of " << all << " walk tiles\n";
    // At most one walk tile in 1000 may differ and one in 10000 be far off. On a map of 512 x 512
    // walk tiles (262144) that is 262 and 26.
    EXPECT_LE(differing * 1000, all);
    EXPECT_LE(farOff * 10000, all);
}

TEST_P(ReferenceMap, DefaultBasesAreTheReferenceBases)
{
    const auto analysed = analyse(false);
    const std::vector<const BWEM::Base *> ours = basesOf(analysed->map());
    const std::vector<ReferenceBase> reference = referenceBases(folder);
    // The loop below goes over the reference only, so it would not notice a base of ours that the
    // reference lacks; the counts catch that.
    EXPECT_EQ(ours.size(), reference.size());
    EXPECT_EQ(analysed->map().BaseCount(), int(reference.size()));
    for (const ReferenceBase &ref : reference)
    {
        SCOPED_TRACE(testing::Message() << "reference base " << ref.location);
        const auto same = std::find_if(ours.begin(), ours.end(), [&](const BWEM::Base *b) { return b->Location() == ref.location; });
        // Ends the test where no base lies on the exact tile, since the lines below dereference
        // the iterator.
        ASSERT_NE(same, ours.end());
        EXPECT_EQ(resourcesOf(**same), ref.resources);
        EXPECT_EQ((*same)->Starting(), ref.starting);
    }
}

TEST_P(ReferenceMap, ModuleBasesLieOnTheReferenceBases)
{
    const auto analysed = analyse(true);
    const std::vector<const BWEM::Base *> ours = basesOf(analysed->map());
    const std::vector<ReferenceBase> reference = referenceBases(folder);
    for (const ReferenceBase &ref : reference)
    {
        SCOPED_TRACE(testing::Message() << "reference base " << ref.location);
        // The closest base of ours by tile distance; on a tie the first in the list stays. It is
        // null only when the map has no bases.
        const BWEM::Base *nearest = nullptr;
        for (const BWEM::Base *b : ours)
            if (!nearest || chebyshev(b->Location(), ref.location) < chebyshev(nearest->Location(), ref.location)) nearest = b;
        ASSERT_NE(nearest, nullptr);
        // Ordinary bases may lie up to two tiles off on either axis. Starting bases must match
        // exactly in place and resources, which is why the others leave the loop here.
        EXPECT_LE(chebyshev(nearest->Location(), ref.location), 2);
        if (!ref.starting) continue;
        EXPECT_EQ(nearest->Location(), ref.location);
        EXPECT_TRUE(nearest->Starting());
        EXPECT_EQ(resourcesOf(*nearest), ref.resources);
    }
}

TEST_P(ReferenceMap, ChokePointsAgree)
{
    const auto analysed = analyse(false);
    const BWEM::Map &map = analysed->map();
    const std::vector<ReferenceChokePoint> reference = referenceChokePoints(folder);
    const auto middle = [](const BWEM::ChokePoint &cp) { return cp.Pos(BWEM::ChokePoint::middle); };

    // Reference chokepoints with a middle of ours near them. The share decides on maps with many:
    // 57 of 60 passes at exactly 95 %, though three are missing. With 30 of 32 the share fails
    // (3000 against 3040) and the allowance of two lets it pass.
    size_t found = 0;
    for (const ReferenceChokePoint &ref : reference)
        found += std::any_of(map.ChokePoints().begin(), map.ChokePoints().end(), [&](const BWEM::ChokePoint &cp) { return near(middle(cp), ref.middle); });
    // The opposite direction: chokepoints of ours that have no reference middle near them.
    size_t extra = 0;
    for (const BWEM::ChokePoint &cp : map.ChokePoints())
        extra += std::none_of(reference.begin(), reference.end(), [&](const ReferenceChokePoint &ref) { return near(middle(cp), ref.middle); });
    std::cout << GetParam() << ": " << found << " of " << reference.size() << " reference chokepoints found, " << extra
              << " extra, " << map.ChokePoints().size() << " in all, " << map.Areas().size() << " areas\n";
    // Where two areas meet along a ridge of one altitude, the meeting place hangs on the order in
    // which equal altitudes are flooded, which the reference leaves open; a middle there may move
    // more than 16 walk tiles along the ridge. That costs at most two chokepoints on a map (two of
    // Heartbreak Ridge's 32, 94 %); elsewhere 95 % are found.
    EXPECT_TRUE(found * 100 >= reference.size() * 95 || found + 2 >= reference.size()) << found << " of " << reference.size();
    EXPECT_LE(extra, 2u);

    // Blocked chokepoints: as many, each where the reference has one between the same two areas
    // (the areas compared through the chokepoints' places, as their ids may differ).
    std::vector<const BWEM::ChokePoint *> blocked;
    for (const BWEM::ChokePoint &cp : map.ChokePoints())
        if (cp.Blocked()) blocked.push_back(&cp);
    std::vector<const ReferenceChokePoint *> referenceBlocked;
    for (const ReferenceChokePoint &ref : reference)
        if (ref.blocked) referenceBlocked.push_back(&ref);
    EXPECT_EQ(blocked.size(), referenceBlocked.size());
    for (const ReferenceChokePoint *ref : referenceBlocked)
    {
        SCOPED_TRACE(testing::Message() << "reference blocked chokepoint at " << ref->middle);
        const auto same = std::find_if(blocked.begin(), blocked.end(), [&](const BWEM::ChokePoint *cp) { return near(middle(*cp), ref->middle); });
        ASSERT_NE(same, blocked.end());
        EXPECT_TRUE((*same)->IsPseudo());
        // The reference's other chokepoints of these two areas lie by other chokepoints of ours
        // between the same two areas.
        for (const ReferenceChokePoint &other : reference)
        {
            // The id pairs are compared in their order, which works because both sides come from
            // the same reference file.
            if (&other == ref || other.areas != ref->areas) continue;
            const bool matched = std::any_of(map.ChokePoints().begin(), map.ChokePoints().end(), [&](const BWEM::ChokePoint &cp) {
                // Nearness alone is not enough: the chokepoint must also join the same two areas
                // of ours as the blocked one. This ties the two numberings together without
                // comparing an id across them.
                return cp.GetAreas() == (*same)->GetAreas() && near(middle(cp), other.middle);
            });
            EXPECT_TRUE(matched) << "chokepoint " << other.middle << " of the same two areas";
        }
    }
}

TEST_P(ReferenceMap, PathsAgree)
{
    const auto analysed = analyse(false);
    const BWEM::Map &map = analysed->map();
    const std::vector<ReferencePath> reference = referencePaths(folder);
    ASSERT_FALSE(reference.empty());
    size_t close = 0;
    size_t reachabilityAgrees = 0;
    for (const ReferencePath &ref : reference)
    {
        int length = 0;
        map.GetPath(ref.from, ref.to, &length);
        // Reachability has no tolerance: each path must agree, while lengths are judged by their
        // share at the end.
        EXPECT_EQ(length < 0, ref.length < 0) << ref.from << " to " << ref.to << ": " << length << " against " << ref.length;
        reachabilityAgrees += (length < 0) == (ref.length < 0);
        // Without two usable lengths there is no ratio, and a reference of 0 would be a division
        // by zero. Such a pair is close when neither length is positive: -1 against -1 counts, 500
        // against -1 does not.
        if (ref.length <= 0 || length < 0)
        {
            close += ref.length <= 0 && length <= 0;
            continue;
        }
        const double ratio = double(length) / ref.length;
        // For a reference length of 1000, anything from 800 to 1250 is close.
        close += ratio >= 0.8 && ratio <= 1.25;
    }
    std::cout << GetParam() << ": " << reachabilityAgrees << " of " << reference.size() << " paths agree on reachability, "
              << close << " on length\n";
    EXPECT_GE(close * 100, reference.size() * 95) << close << " of " << reference.size();
}

// The names serve both as map folders and, through the lambda, as test name suffixes. GoogleTest
// takes only letters, digits and underscores there, so a name with a space or hyphen would not do.
INSTANTIATE_TEST_SUITE_P(SharedMaps, ReferenceMap,
                         ::testing::Values("CircuitBreaker", "Destination", "ElectricCircuit", "EmpireoftheSun", "FightingSpirit",
                                           "HeartbreakRidge", "Icarus", "LaMancha11", "NeoMoonGlaive", "Roadrunner"),
                         [](const auto &info) { return info.param; });
