// Terrain input a host may report wrongly: neutral footprints reaching past the map edge and
// absurd resource amounts. The analysis and the base finder read only the map and sum safely.
#include "TerrainFixture.h"

#include "host/MapBuilder.h"
#include "map/BaseFinder.h"

#include <gtest/gtest.h>

#include <climits>

using BWAPI::TilePosition;
using host::MapBuilder;
using terrain_test::AnalysedMap;

namespace
{
    // One open room over the whole map with a laid base, then neutrals the builder would refuse.
    host::MapData mapWithNeutralsPastTheEdge()
    {
        MapBuilder b(32, 24);
        b.room(0, 0, 32, 24).startLocation({12, 10}).base({12, 10}, MapBuilder::Side::Left, MapBuilder::Side::Top);
        host::MapData data = b.build();
        data.neutrals.push_back({host::NeutralTypeIds::VespeneGeyser, 5000, {30, 23}, 4, 2});   // right and bottom edges
        data.neutrals.push_back({host::NeutralTypeIds::MineralField, 1500, {-1, 20}, 2, 1});    // left edge
        data.neutrals.push_back({host::NeutralTypeIds::MineralField, 1500, {31, 0}, 2, 1});     // right edge
        data.neutrals.push_back({BWAPI::UnitTypes::Special_Power_Generator, 0, {29, -1}, 4, 3}); // top edge
        return data;
    }
}

TEST(BadTerrainInput, NeutralFootprintsPastTheMapEdgeStandOnTheirTilesOnTheMap)
{
    for (const bool moduleBases : {true, false})
    {
        SCOPED_TRACE(moduleBases ? "module's finder" : "default bases");
        AnalysedMap m(mapWithNeutralsPastTheEdge(), moduleBases);
        const BWEM::Map &map = m.map();
        ASSERT_EQ(map.Areas().size(), 1u);
        EXPECT_TRUE(m.everyStartHasBase());

        // The on-map part of each footprint holds its neutral; nothing is registered elsewhere.
        ASSERT_NE(map.GetNeutral(TilePosition(31, 23)), nullptr);
        EXPECT_EQ(map.GetNeutral(TilePosition(31, 23))->TopLeft(), TilePosition(30, 23));
        ASSERT_NE(map.GetNeutral(TilePosition(0, 20)), nullptr);
        EXPECT_EQ(map.GetNeutral(TilePosition(0, 20))->TopLeft(), TilePosition(-1, 20));
        ASSERT_NE(map.GetNeutral(TilePosition(31, 0)), nullptr);
        EXPECT_EQ(map.GetNeutral(TilePosition(32, 0)), nullptr);
        EXPECT_EQ(map.GetNeutral(TilePosition(-1, 20)), nullptr);

        // The start base keeps its own resources and nothing from past the edge.
        for (const BWEM::Area &a : map.Areas())
            for (const BWEM::Base &base : a.Bases())
            {
                if (!base.Starting()) continue;
                for (const BWEM::Mineral *mineral : base.Minerals()) EXPECT_GE(mineral->TopLeft().x, 0);
                for (const BWEM::Geyser *geyser : base.Geysers()) EXPECT_NE(geyser->TopLeft(), TilePosition(30, 23));
            }
    }
}

TEST(BadTerrainInput, TheFinderCountsNoResourceReachingPastTheEdge)
{
    AnalysedMap m(mapWithNeutralsPastTheEdge());
    for (const BaseCandidate &candidate : BaseFinder::getCandidates())
    {
        for (const BWAPI::Unit u : candidate.geysers) EXPECT_NE(u->getInitialTilePosition(), TilePosition(30, 23));
        for (const BWAPI::Unit u : candidate.minerals)
        {
            EXPECT_NE(u->getInitialTilePosition(), TilePosition(-1, 20));
            EXPECT_NE(u->getInitialTilePosition(), TilePosition(31, 0));
        }
    }
}

TEST(BadTerrainInput, AbsurdResourceAmountsMakeOrdinaryBases)
{
    MapBuilder b(32, 24);
    b.room(0, 0, 32, 24).startLocation({12, 10}).base({12, 10}, MapBuilder::Side::Left, MapBuilder::Side::Top, 8, INT_MAX, INT_MAX);
    for (const bool moduleBases : {true, false})
    {
        AnalysedMap m(b.build(), moduleBases);
        EXPECT_TRUE(m.everyStartHasBase());
        for (const BWEM::Area &a : m.map().Areas())
            for (const BWEM::Base &base : a.Bases()) EXPECT_EQ(base.Minerals().size(), 8u);
    }
}
