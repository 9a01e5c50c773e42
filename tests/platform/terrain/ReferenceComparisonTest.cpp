// The analysis against the results another terrain analysis gave on three real maps. They need not
// agree exactly; where they differ much, the test says why.
#include "TerrainFixture.h"

#include "host/MapLoader.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>

using BWAPI::Position;
using BWAPI::TilePosition;
using BWAPI::WalkPosition;
using terrain_test::AnalysedMap;

namespace
{
    struct ReferenceBase
    {
        TilePosition location;
        int resources = 0;
        bool starting = false;
    };

    struct ReferenceChokePoint
    {
        WalkPosition middle;
        std::pair<int, int> areas;
        bool blocked = false;
    };

    struct ReferencePath
    {
        Position from;
        Position to;
        int length = 0;
    };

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
            bases.push_back({TilePosition(row[0], row[1]), int(row.size() - 5) / 5, row.back() == 1});
        return bases;
    }

    std::vector<ReferenceChokePoint> referenceChokePoints(const std::filesystem::path &folder)
    {
        std::vector<ReferenceChokePoint> cps;
        for (const auto &row : readRows(folder / "reference-chokepoints.txt"))
            cps.push_back({WalkPosition(row[0], row[1]), {row[2], row[3]}, row[4] == 1});
        return cps;
    }

    std::vector<ReferencePath> referencePaths(const std::filesystem::path &folder)
    {
        std::vector<ReferencePath> paths;
        for (const auto &row : readRows(folder / "reference-paths.txt"))
            paths.push_back({Position(row[0], row[1]), Position(row[2], row[3]), row[4]});
        return paths;
    }

    int chebyshev(TilePosition a, TilePosition b) { return std::max(std::abs(a.x - b.x), std::abs(a.y - b.y)); }
}

class ReferenceMap : public ::testing::TestWithParam<std::string>
{
protected:
    void SetUp() override
    {
        folder = terrain_test::realMapFolder(GetParam());
        if (!std::filesystem::exists(folder / "reference-bases.txt")) GTEST_SKIP() << "no reference results in " << folder;
        analysed = std::make_unique<AnalysedMap>(host::loadMapFolder(folder));
    }

    std::filesystem::path folder;
    std::unique_ptr<AnalysedMap> analysed;
};

TEST_P(ReferenceMap, BasesAgree)
{
    const BWEM::Map &map = analysed->map();
    std::vector<const BWEM::Base *> ours;
    for (const BWEM::Area &a : map.Areas())
        for (const BWEM::Base &b : a.Bases()) ours.push_back(&b);
    const std::vector<ReferenceBase> reference = referenceBases(folder);

    // On Fighting Spirit the reference makes one base of the fourteen resources in the middle of
    // the map; our finder's first spot there takes those within 288 pixels and a second spot, two
    // tiles away, the rest. Everywhere else there is one base per reference base.
    EXPECT_LE(ours.size(), reference.size() + 1);
    EXPECT_GE(ours.size(), reference.size());

    for (const ReferenceBase &ref : reference)
    {
        SCOPED_TRACE(testing::Message() << "reference base " << ref.location);
        const BWEM::Base *nearest = nullptr;
        for (const BWEM::Base *b : ours)
            if (!nearest || chebyshev(b->Location(), ref.location) < chebyshev(nearest->Location(), ref.location)) nearest = b;
        ASSERT_NE(nearest, nullptr);
        EXPECT_LE(chebyshev(nearest->Location(), ref.location), 2);
        if (ref.starting)
        {
            EXPECT_EQ(nearest->Location(), ref.location);
            EXPECT_TRUE(nearest->Starting());
        }
        const bool split = std::count_if(ours.begin(), ours.end(), [&](const BWEM::Base *b) { return chebyshev(b->Location(), ref.location) <= 2; }) > 1;
        if (split) continue;
        EXPECT_EQ(int(nearest->Minerals().size() + nearest->Geysers().size()), ref.resources);
    }
}

TEST_P(ReferenceMap, ChokePointsAgreeExceptInTheOpenMiddle)
{
    const BWEM::Map &map = analysed->map();
    const std::vector<ReferenceChokePoint> reference = referenceChokePoints(folder);

    // Blocked chokepoints: one for each pair of areas a wall of touching neutrals stands between,
    // where the reference lists one per neutral (two each on Heartbreak Ridge).
    std::set<std::pair<int, int>> walledPairs;
    for (const ReferenceChokePoint &cp : reference)
        if (cp.blocked) walledPairs.insert(cp.areas);
    const auto blocked = std::count_if(map.ChokePoints().begin(), map.ChokePoints().end(), [](const auto &cp) { return cp.Blocked(); });
    EXPECT_EQ(size_t(blocked), walledPairs.size());

    // The reference also cuts the large open middle of a map into areas at passages several
    // hundred pixels wide, which are no narrowing here; all the others are found.
    size_t matched = 0;
    for (const ReferenceChokePoint &ref : reference)
    {
        const bool found = std::any_of(map.ChokePoints().begin(), map.ChokePoints().end(), [&](const BWEM::ChokePoint &cp) {
            return cp.Pos(BWEM::ChokePoint::middle).getDistance(ref.middle) <= 16;
        });
        matched += found;
    }
    EXPECT_GE(matched * 5, reference.size() * 4) << matched << " of " << reference.size();
    EXPECT_LE(std::abs(int(map.ChokePoints().size()) - int(reference.size())), 5)
        << map.ChokePoints().size() << " against " << reference.size();
}

TEST_P(ReferenceMap, PathLengthsAgree)
{
    const BWEM::Map &map = analysed->map();
    const std::vector<ReferencePath> reference = referencePaths(folder);
    ASSERT_FALSE(reference.empty());
    size_t close = 0;
    for (const ReferencePath &ref : reference)
    {
        int length = 0;
        map.GetPath(ref.from, ref.to, &length);
        ASSERT_EQ(length < 0, ref.length < 0) << ref.from << " to " << ref.to;
        if (ref.length <= 0) continue;
        const double ratio = double(length) / ref.length;
        close += ratio >= 0.8 && ratio <= 1.25;
    }
    // Lengths differ most where an end lies on unwalkable ground, so in whichever area is nearest
    // (the two analyses pick differently), and across the open middle, where the reference routes
    // through the areas it cuts that ground into while a path within one area is measured straight here.
    EXPECT_GE(close * 10, reference.size() * 9) << close << " of " << reference.size();
}

INSTANTIATE_TEST_SUITE_P(SharedMaps, ReferenceMap, ::testing::Values("FightingSpirit", "Destination", "HeartbreakRidge"),
                         [](const auto &info) { return info.param; });
