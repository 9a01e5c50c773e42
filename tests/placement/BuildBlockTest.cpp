/*
 * Exercises a block through its life: fitting it on a tile grid, claiming ground, releasing it and
 * dropping slots on blocked tiles. The claim and release tests construct blocks directly from a
 * corner and a power pylon tile, so no fit check is involved. The placement tests use fitsAt and
 * tryCreateAt, which mark the grid they receive on success, and table cases therefore get a grid
 * of their own. The last test covers copying the BuildLocation tree.
 */
#include "placement/BlockTemplates.h"
#include "placement/BuildBlock.h"
#include "placement/BuildLocation.h"

#include "map/Map.h"
#include "map/Walkability.h"

#include "FreeMapTest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

using BWAPI::TilePosition;

namespace
{
    class BuildBlockTest : public FreeMapTest
    {
    protected:
        BuildBlockTest() : FreeMapTest(40, 40) {}

        // Keeps the list order, so comparing the result with a literal list checks the order of
        // the slots as well as their tiles.
        static std::vector<TilePosition> tiles(const std::vector<BuildBlock::Slot> &slots)
        {
            std::vector<TilePosition> result;
            for (const auto &slot : slots) result.push_back(slot.tile);
            return result;
        }
        // Looks at the tile alone and ignores the slot's flags.
        static bool contains(const std::vector<BuildBlock::Slot> &slots, TilePosition tile)
        {
            return std::ranges::any_of(slots, [&](const auto &slot) { return slot.tile == tile; });
        }
    };

    struct ClaimCase
    {
        const char *name;
        BuildBlock::Footprint footprint;
        bool overlaps;
        // Absolute map tiles, in the order in which the block should still list them.
        std::vector<TilePosition> pylonsLeft;
    };

    // The block covers columns and rows 10 to 13 and holds four 2x2 pylon slots. A footprint
    // starting at column 14 merely touches it and takes nothing, {11, 11, 2, 2} has one tile in
    // each slot and takes all four, and {9, 9, 2, 2} reaches just the tile (10, 10). The one row
    // high strip shows that a partly covered slot is removed whole.
    TEST_F(BuildBlockTest, ClaimAreaRemovesEverySlotTheFootprintOverlaps)
    {
        const std::vector<ClaimCase> cases = {
            {"touches the right edge only", {14, 10, 2, 2}, false, {{10, 10}, {12, 10}, {10, 12}, {12, 12}}},
            {"touches the bottom-left corner only", {8, 14, 2, 2}, false, {{10, 10}, {12, 10}, {10, 12}, {12, 12}}},
            {"far away", {30, 30, 4, 3}, false, {{10, 10}, {12, 10}, {10, 12}, {12, 12}}},
            {"straddles all four", {11, 11, 2, 2}, true, {}},
            {"one corner tile from outside", {9, 9, 2, 2}, true, {{12, 10}, {10, 12}, {12, 12}}},
            {"covers the block", {0, 0, 40, 40}, true, {}},
            {"a strip over the top row", {10, 10, 4, 1}, true, {{10, 12}, {12, 12}}},
        };
        for (const ClaimCase &c : cases)
        {
            SCOPED_TRACE(c.name);
            Block4x4 block({10, 10}, {10, 10});
            EXPECT_EQ(block.claimArea(c.footprint.x, c.footprint.y, c.footprint.width, c.footprint.height, false), c.overlaps);
            EXPECT_EQ(tiles(block.pylons), c.pylonsLeft);
            // The last argument of claimArea was false, so the footprint must not be remembered,
            // whether it overlapped or not.
            EXPECT_TRUE(block.claimedAreas.empty());
        }
    }

    // A claim removes slots from all three lists by overlap, not by matching the site that was
    // used. The footprint covers columns 2 to 3 and rows 3 to 4; the medium at (3, 3) shares
    // column 3 with it, and the large at (2, 2) contains it entirely.
    TEST_F(BuildBlockTest, PylonOnASecondarySiteInsideALargeSiteTakesEveryOverlappingSite)
    {
        Block18x6 block({2, 2}, {10, 4});
        // The secondary pylon site (0, 1) lies inside the large site (0, 0) and the medium site (1, 1).
        ASSERT_TRUE(block.claimArea(2, 3, 2, 2, false));

        EXPECT_FALSE(contains(block.pylons, {2, 3}));
        EXPECT_FALSE(contains(block.mediums, {3, 3}));
        EXPECT_FALSE(contains(block.larges, {2, 2}));
        // The footprint ends at column 3 and row 4, so sites starting at column 4 or row 5 are
        // neighbours and stay.
        EXPECT_TRUE(contains(block.pylons, {4, 3}));   // (2, 1), beside it
        EXPECT_TRUE(contains(block.pylons, {2, 5}));   // (0, 3), below it
        EXPECT_TRUE(contains(block.larges, {2, 5}));
        // The totals catch slots removed by mistake elsewhere in the block, which the single
        // lookups above would miss.
        EXPECT_EQ(block.pylons.size(), 18u);
        EXPECT_EQ(block.mediums.size(), 7u);
        EXPECT_EQ(block.larges.size(), 7u);
        // The remaining entries keep the layout order.
        EXPECT_EQ(block.pylons.front().tile, TilePosition(10, 4));
        EXPECT_EQ(block.larges.front().tile, TilePosition(2, 5));
    }

    // The return value reports an overlap with the block's rectangle, not the loss of a slot. The
    // claim at (21, 20) lies within that rectangle but on depot ground, so it returns true and
    // leaves the three lists as they were.
    TEST_F(BuildBlockTest, ClaimOnAStartLayoutTileOutsideEverySlotStillCountsAsOverlap)
    {
        // StartCompactLeft around the depot at (20, 20) spans (15, 19) to (22, 25); its right part of
        // rows -1..2 is the depot itself.
        StartCompactLeft block({15, 19}, {18, 21});
        const auto pylons = block.pylons;
        const auto mediums = block.mediums;
        const auto larges = block.larges;

        EXPECT_TRUE(block.claimArea(21, 20, 2, 2, false));
        EXPECT_EQ(block.pylons, pylons);
        EXPECT_EQ(block.mediums, mediums);
        EXPECT_EQ(block.larges, larges);
    }

    TEST_F(BuildBlockTest, ReleaseLaysTheSlotsAgainWithoutRepeatingThem)
    {
        Block10x6 block({5, 5}, {9, 7});
        const auto pylons = block.pylons;
        const auto mediums = block.mediums;
        const auto larges = block.larges;

        ASSERT_TRUE(block.claimArea(5, 5, 4, 3, false));
        // Makes sure the claim really took something; otherwise the comparison after the release
        // would prove nothing.
        ASSERT_LT(block.larges.size(), larges.size());
        EXPECT_TRUE(block.releaseArea(5, 5, 4, 3));

        // Every slot is back, each once.
        auto sorted = [](std::vector<BuildBlock::Slot> slots) {
            // A release may put restored slots behind the surviving ones, so the lists are sorted
            // by tile before comparing. The comparison itself still covers whole slots, flags
            // included.
            std::ranges::sort(slots, {}, &BuildBlock::Slot::tile);
            return slots;
        };
        EXPECT_EQ(sorted(block.pylons), sorted(pylons));
        EXPECT_EQ(sorted(block.mediums), sorted(mediums));
        EXPECT_EQ(sorted(block.larges), sorted(larges));

        // Releasing again changes nothing.
        EXPECT_TRUE(block.releaseArea(5, 5, 2, 2));
        // No slot is missing at this point, so a release that appended blindly would show up here
        // as a longer list.
        EXPECT_EQ(sorted(block.pylons), sorted(pylons));
    }

    // The pylon at (10, 10) is claimed first, so a release that wrongly laid the slots again would
    // bring it back and be noticed. The released area starts at column 14, one past the block's
    // last column.
    TEST_F(BuildBlockTest, ReleaseMissingTheBlockChangesNothing)
    {
        Block4x4 block({10, 10}, {10, 10});
        block.claimArea(10, 10, 2, 2, false);
        const auto pylons = block.pylons;

        EXPECT_FALSE(block.releaseArea(14, 10, 2, 2));
        EXPECT_EQ(block.pylons, pylons);
    }

    // Two different things keep a slot away after a release: a claim stored with true as the last
    // argument, and ground that is no longer walkable. A plain claim leaves no record, so its slot
    // returns once the ground is free.
    TEST_F(BuildBlockTest, ReleaseKeepsSlotsOnBlockedTilesAndUnderRememberedClaimsRemoved)
    {
        Block4x4 block({10, 10}, {10, 10});
        // A cannon spot kept across releases, and a building standing at (12, 12).
        ASSERT_TRUE(block.claimArea(10, 10, 2, 2, true));
        // Not remembered, so after the release just the unwalkable tile (13, 13) set below keeps
        // the pylon at (12, 12) out.
        ASSERT_TRUE(block.claimArea(12, 12, 2, 2, false));
        setUnwalkable(13, 13);
        ASSERT_EQ(block.claimedAreas, (std::vector<BuildBlock::Footprint>{{10, 10, 2, 2}}));

        // Something else in the block went away.
        ASSERT_TRUE(block.claimArea(12, 10, 2, 2, false));
        EXPECT_TRUE(block.releaseArea(12, 10, 2, 2));

        // The surviving (10, 12) comes first and the restored (12, 10) is appended after it, which
        // differs from the original layout order. The slot at (10, 10) stays out because of the
        // remembered claim.
        EXPECT_EQ(tiles(block.pylons), (std::vector<TilePosition>{{10, 12}, {12, 10}}));
        // Releasing a different area must not forget the stored claim.
        EXPECT_EQ(block.claimedAreas.size(), 1u);
    }

    // Laying the slots again must neither drop the cannon spots nor add them twice. The two
    // releases cover the claimed pylon's ground and a single tile at the block's corner.
    TEST_F(BuildBlockTest, ReleaseOfAStartLayoutKeepsItsCannonSpots)
    {
        StartNormalLeft block({12, 19}, {18, 21});
        const auto cannons = block.cannons;
        ASSERT_EQ(cannons.size(), 4u);

        block.claimArea(18, 21, 2, 2, false);
        block.releaseArea(18, 21, 2, 2);
        block.releaseArea(12, 19, 1, 1);
        EXPECT_EQ(block.cannons, cannons);
    }

    TEST_F(BuildBlockTest, RemoveBlockedSlotsDropsEverySlotWithAnUnwalkableTile)
    {
        // Read as 3x2 sites on the 40x40 map, where 39 is the last index. The site at (38, 38)
        // would need column 40, and the one at (39, 39) also row 40. The second entry is marked
        // secondary, which gives it no exemption.
        std::vector<BuildBlock::Slot> slots = {{{0, 0}}, {{3, 0}, true}, {{6, 0}}, {{38, 38}}, {{39, 39}}};
        setUnwalkable(5, 1);   // bottom-right tile of the 3x2 at (3, 0), left of the one at (6, 0)

        // Slots reaching off the map have no ground to stand on.
        BuildBlock::removeBlockedSlots(slots, 3, 2);
        // The site at (3, 0) covers columns 3 to 5 and loses its tile (5, 1), while the one at (6,
        // 0) starts just beyond it.
        EXPECT_EQ(tiles(slots), (std::vector<TilePosition>{{0, 0}, {6, 0}}));
    }

    // A successful fitsAt also writes to the grid: the block's own tiles become BlockInterior and
    // the one tile ring around them BlockBorder. At (0, 0) the ring's upper and left parts fall
    // off the map, so just column 4 and row 4 are marked.
    TEST_F(BuildBlockTest, FitMarksTheBlockAndItsRing)
    {
        useMap(20, 20);
        Block4x4 prototype;
        ASSERT_TRUE(prototype.fitsAt(grid, 0, 0));

        for (int r = 0; r < 20; ++r)
            for (int c = 0; c < 20; ++c)
            {
                // The interior is tested first, so the second condition is left with the ring,
                // including its corner (4, 4).
                const int expected = c < 4 && r < 4 ? BuildingPlacement::BlockInterior
                                     : c <= 4 && r <= 4 ? BuildingPlacement::BlockBorder
                                                        : 0;
                EXPECT_EQ(grid.at(c, r), expected) << c << ", " << r;
            }

        // The ring keeps the next block one tile away; rings may overlap.
        Block2x2 small;
        // Column 4 belongs to the first block's ring, and a block's own tiles may not stand on a
        // border.
        EXPECT_FALSE(small.fitsAt(grid, 4, 0));
        // At column 5 the new block's ring falls on column 4, which is already a border. Just the
        // block's own tiles have to be free, so this fits.
        EXPECT_TRUE(small.fitsAt(grid, 5, 0));
        EXPECT_EQ(grid.at(4, 0), BuildingPlacement::BlockBorder);
        EXPECT_EQ(grid.at(5, 0), BuildingPlacement::BlockInterior);
    }

    struct FitCase
    {
        const char *name;
        std::shared_ptr<BuildBlock> block;
        int column;
        int row;
        bool fits;
    };

    // A block needs permission for each edge it touches except the bottom one. A corner needs its
    // own permission as well as those of its edges: Block10x6 may use the top and left edges but
    // not the corner, while Block4x8 has the corner but is still refused there because of the left
    // edge.
    TEST_F(BuildBlockTest, FitFollowsTheMapBoundsAndEdgePermissions)
    {
        useMap(20, 20);
        using namespace BlockTemplates;
        // The map's last index is 19. Block16x8 at column 4 covers columns 4 to 19 and touches the
        // right edge; at row 12 it ends on row 19, and at row 13 it would need row 20. Block4x4 at
        // column 17 would need column 20.
        const std::vector<FitCase> cases = {
            {"left edge refused", makePrototype(RegularKind::Block16x8), 0, 5, false},
            {"one column in", makePrototype(RegularKind::Block16x8), 1, 5, true},
            {"right edge refused", makePrototype(RegularKind::Block16x8), 4, 5, false},
            {"last row needs no permission", makePrototype(RegularKind::Block16x8), 2, 12, true},
            {"past the last row", makePrototype(RegularKind::Block16x8), 2, 13, false},
            {"past the last column", makePrototype(RegularKind::Block4x4), 17, 5, false},
            {"top edge refused", makePrototype(RegularKind::Block18x6), 1, 0, false},
            {"top edge allowed", makePrototype(RegularKind::Block10x6), 5, 0, true},
            {"top-left corner refused", makePrototype(RegularKind::Block10x6), 0, 0, false},
            {"top-right corner refused", makePrototype(RegularKind::Block10x6), 10, 0, false},
            {"left edge below the corner", makePrototype(RegularKind::Block10x6), 0, 1, true},
            {"corner allowed, left edge refused", makePrototype(RegularKind::Block4x8), 0, 0, false},
            {"top edge without the sides", makePrototype(RegularKind::Block4x8), 1, 0, true},
            {"corner with every permission", makePrototype(RegularKind::Block4x4), 16, 0, true},
            {"ends on the last row", makePrototype(RegularKind::Block18x3), 1, 17, true},
            {"wider than the map", makePrototype(RegularKind::Block18x3), 3, 17, false},
            {"negative column", makePrototype(RegularKind::Block2x2), -1, 5, false},
        };
        for (const FitCase &c : cases)
        {
            SCOPED_TRACE(c.name);
            TileStateGrid local(20, 20);
            EXPECT_EQ(c.block->fitsAt(local, c.column, c.row), c.fits);
            // A refused fit must leave no marks, or later blocks would be kept off ground that
            // nobody uses.
            if (!c.fits) { EXPECT_EQ(local.values, TileStateGrid(20, 20).values); }
        }
    }

    // Plants one state at a time on a tile the block at (3, 3) would cover, since it spans columns
    // and rows 3 to 10. The tile (6, 7) lies in the middle, so a fit that marked tiles while still
    // checking would already have changed the grid before reaching it.
    TEST_F(BuildBlockTest, FitNeedsEveryTileFreeAndLeavesTheGridUnchangedOnFailure)
    {
        useMap(20, 20);
        Block8x8 prototype;
        for (const int value : {int(BuildingPlacement::Unusable), int(BuildingPlacement::NearUnusable),
                                int(BuildingPlacement::BlockInterior), int(BuildingPlacement::BlockBorder)})
        {
            SCOPED_TRACE(value);
            TileStateGrid local(20, 20);
            local.at(6, 7) = value;   // inside, not a corner
            // Taken after the value is planted, so the comparison expects that value to survive
            // too.
            const auto before = local.values;
            EXPECT_FALSE(prototype.fitsAt(local, 3, 3));
            EXPECT_EQ(local.values, before);
        }
    }

    TEST_F(BuildBlockTest, TryCreateAtBuildsTheTemplateThere)
    {
        Block8x5 prototype;
        // An unplaced prototype sits at (1000, 1000), off any map, until tryCreateAt makes a
        // separate block at a real position.
        EXPECT_EQ(prototype.x, 1000);
        EXPECT_EQ(prototype.powerPylon, TilePosition(1000, 1000));

        // Uses the fixture's grid and not a local one, because the marks left by this call are
        // what make the repeated attempt at the end return null.
        std::shared_ptr<BuildBlock> block = prototype.tryCreateAt(6, 9, grid);
        ASSERT_NE(block, nullptr);
        EXPECT_NE(dynamic_cast<Block8x5 *>(block.get()), nullptr);
        EXPECT_EQ(block->x, 6);
        EXPECT_EQ(block->y, 9);
        EXPECT_EQ(block->powerPylon, TilePosition(6, 9));
        EXPECT_EQ(block->pylons.front().tile, TilePosition(6, 9));
        EXPECT_EQ(grid.at(6, 9), BuildingPlacement::BlockInterior);

        // The same spot is taken now.
        EXPECT_EQ(prototype.tryCreateAt(6, 9, grid), nullptr);
    }

    struct StartFitCase
    {
        const char *name;
        TilePosition tile;
        // Written to a single tile of an otherwise clear grid, so the outcome depends on this
        // state and position alone.
        int value;
        bool fits;
    };

    // Near the depot a start layout tolerates NearUnusable and BlockBorder, but Unusable is
    // refused there too, even when combined with NearUnusable. Column 13 and row 25 lie outside
    // the depot neighbourhood, so the same tolerated states are refused there. Column 11 belongs
    // to the layout's ring, whose tiles do not have to be free.
    TEST_F(BuildBlockTest, StartLayoutMayUseNearUnusableTilesOnlyNextToTheDepot)
    {
        // StartNormalLeft around (20, 20) covers (12..19, 19..25); the depot neighbourhood is (18..25, 18..24).
        const std::vector<StartFitCase> cases = {
            {"free", {18, 21}, 0, true},
            {"near unusable next to the depot", {18, 21}, BuildingPlacement::NearUnusable, true},
            {"near unusable farther out", {13, 21}, BuildingPlacement::NearUnusable, false},
            {"unusable next to the depot", {19, 21}, BuildingPlacement::Unusable, false},
            {"unusable with an unusable neighbour", {19, 21}, BuildingPlacement::Unusable | BuildingPlacement::NearUnusable, false},
            {"another block's border next to the depot", {19, 24}, BuildingPlacement::BlockBorder, true},
            {"another block's border farther out", {17, 25}, BuildingPlacement::BlockBorder, false},
            {"unusable on the border only", {11, 21}, BuildingPlacement::Unusable, true},
        };
        for (const StartFitCase &c : cases)
        {
            SCOPED_TRACE(c.name);
            TileStateGrid local(40, 40);
            local.at(c.tile.x, c.tile.y) = c.value;
            const auto before = local.values;
            // The arguments are the depot's tile, not the layout's corner, which is why the tile
            // (18, 21) to its left is part of the layout.
            const auto block = StartNormalLeft().tryCreateAt(20, 20, local);
            EXPECT_EQ(block != nullptr, c.fits);
            if (!c.fits) { EXPECT_EQ(local.values, before); }
        }
    }

    TEST_F(BuildBlockTest, StartLayoutMarksItsInteriorAndBorder)
    {
        const auto block = StartNormalLeft().tryCreateAt(20, 20, grid);
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(block->x, 12);
        EXPECT_EQ(block->y, 19);
        EXPECT_EQ(block->powerPylon, TilePosition(18, 21));
        // Offsets (4, 3), (4, -2), (0, 3) and (0, -2) from the depot at (20, 20). The order
        // matters to this comparison.
        EXPECT_EQ(block->cannons, (std::vector<TilePosition>{{24, 23}, {24, 18}, {20, 23}, {20, 18}}));

        // The scan goes one tile beyond the ring on each side, so marks that spread too far are
        // caught. The ring's column 20 runs along the depot's own left column, so depot tiles
        // there are marked as border.
        for (int r = 17; r <= 27; ++r)
            for (int c = 10; c <= 21; ++c)
            {
                const bool inside = c >= 12 && c <= 19 && r >= 19 && r <= 25;
                const bool ring = !inside && c >= 11 && c <= 20 && r >= 18 && r <= 26;
                EXPECT_EQ(grid.at(c, r), inside ? BuildingPlacement::BlockInterior
                                         : ring ? BuildingPlacement::BlockBorder
                                                : 0)
                    << c << ", " << r;
            }
    }

    TEST_F(BuildBlockTest, StartLayoutStaysOffTheTopRowAndTheSideColumns)
    {
        // StartNormalLeft reaches 8 columns left and 1 row up of the depot.
        EXPECT_EQ(StartNormalLeft().tryCreateAt(8, 20, grid), nullptr);
        // With the depot at column 9 the layout starts at column 1, and at column 8 it would start
        // at column 0. This accepted layout marks the shared grid at columns 1 to 8, well away
        // from the later attempts around column 30, so their results depend on the map's bounds.
        EXPECT_NE(StartNormalLeft().tryCreateAt(9, 20, grid), nullptr);
        EXPECT_EQ(StartNormalLeft().tryCreateAt(30, 1, grid), nullptr);
        EXPECT_NE(StartNormalLeft().tryCreateAt(30, 2, grid), nullptr);
        // StartNormalRight reaches 12 columns right of the depot.
        EXPECT_EQ(StartNormalRight().tryCreateAt(28, 30, grid), nullptr);
        // Off the map altogether.
        EXPECT_EQ(StartNormalRight().tryCreateAt(1000, 1000, grid), nullptr);
    }

    // Builds a tree of three levels, a pylon with a medium and a large site below it, and then
    // changes the copy at each level: a field of the medium, the tile of the nested large and the
    // top list itself. A copy that shared any of these children would alter the original.
    TEST_F(BuildBlockTest, BuildLocationCopiesAreDeep)
    {
        BuildLocation pylon({{4, 4}}, 120, 0, 300, false);
        pylon.poweredMedium.emplace_back(BuildBlock::Slot{{6, 4}}, 130, -1, 320, true);
        pylon.poweredMedium.back().poweredLarge.emplace_back(BuildBlock::Slot{{6, 8}}, 140, -1, 340, false);

        BuildLocation copy = pylon;
        copy.poweredMedium[0].framesUntilPowered = 200;
        copy.poweredMedium[0].poweredLarge[0].location.tile = {0, 0};
        copy.poweredLarge.emplace_back(BuildBlock::Slot{{9, 9}}, 1, 2, 3, false);

        // The medium keeps the -1 it was created with, although the copy's value is now 200.
        EXPECT_EQ(pylon.poweredMedium[0].framesUntilPowered, -1);
        EXPECT_EQ(pylon.poweredMedium[0].poweredLarge[0].location.tile, TilePosition(6, 8));
        EXPECT_TRUE(pylon.poweredLarge.empty());
        // The fields that were not changed must have been carried over, so an empty copy would not
        // pass.
        EXPECT_EQ(copy.location, pylon.location);
        EXPECT_EQ(copy.builderFrames, 120);
        EXPECT_EQ(copy.distance, 300);
    }
}
