/*
 * Checks the template data for consistency, then checks that blocks built from it follow that
 * data. The data tests place nothing: everyLayout gathers the layouts, allSlots flattens each into
 * rectangles, and tilesOf turns rectangles into comparable tile sets. The block tests let a
 * prototype's tryCreateAt place a block and compare its slot lists with the template, or with a
 * twin that went through the plain claimArea. Creation marks the grid it is given, so repeated
 * placements need a fresh one. Template coordinates count from the block's corner for regular
 * blocks and from the depot's corner for start layouts.
 */
#include "placement/BlockTemplates.h"

#include "map/Map.h"
#include "map/Walkability.h"
#include "units/UnitUtil.h"

#include <BWAPI/UnitType.h>

#include "FreeMapTest.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

using namespace BlockTemplates;
using BWAPI::TilePosition;

namespace
{
    struct Rect
    {
        int x, y, w, h;
    };

    // The size depends on the list alone, since a slot entry holds just its position. Position
    // stays at zero for callers to fill in, and the default branch serves the large sites.
    Rect sizeOf(SlotList list)
    {
        switch (list)
        {
        case SlotList::Pylons: return {0, 0, BuildBlock::pylonWidth, BuildBlock::pylonHeight};
        case SlotList::Mediums: return {0, 0, BuildBlock::mediumWidth, BuildBlock::mediumHeight};
        default: return {0, 0, BuildBlock::largeWidth, BuildBlock::largeHeight};
        }
    }

    struct PlacedSlot
    {
        SlotList list;
        SlotEntry entry;
        Rect rect;
    };

    // Lists the slots in the fixed order pylons, mediums, larges. The slot numbers in failure
    // messages index this joined list: with 4 pylons, slot 4 is the first medium.
    std::vector<PlacedSlot> allSlots(const SlotLayout &layout)
    {
        std::vector<PlacedSlot> result;
        auto add = [&](SlotList list, std::span<const SlotEntry> entries) {
            for (const SlotEntry &entry : entries)
            {
                Rect r = sizeOf(list);
                result.push_back({list, entry, {entry.column, entry.row, r.w, r.h}});
            }
        };
        add(SlotList::Pylons, layout.pylons);
        add(SlotList::Mediums, layout.mediums);
        add(SlotList::Larges, layout.larges);
        return result;
    }

    // Uses the same overlap test as the blocks themselves, so these checks and the claiming code
    // agree on what sharing ground means.
    bool overlap(const Rect &a, const Rect &b) { return BuildBlock::overlaps(a.x, a.y, a.w, a.h, b.x, b.y, b.w, b.h); }

    // Covers x to x + w - 1 and y to y + h - 1, so {0, 0, 4, 3} gives 12 tiles ending at (3, 2). A
    // zero width or height gives an empty set.
    std::set<TilePosition> tilesOf(const Rect &r)
    {
        std::set<TilePosition> tiles;
        for (int j = 0; j < r.h; ++j)
            for (int i = 0; i < r.w; ++i) tiles.emplace(r.x + i, r.y + j);
        return tiles;
    }

    struct NamedLayout
    {
        std::string name;
        // Points into the template instead of copying it, so regularTemplate and startTemplate
        // must return references to data that outlives this list.
        const SlotLayout *layout;
        std::set<TilePosition> ground;   // the tiles slots may use
    };

    // Yields one entry per regular template, a second one where a mirrored variant exists, and one
    // per start template. A regular block may use its full rectangle, while a start layout may use
    // just its interior tiles, because its rectangle can also contain depot tiles.
    std::vector<NamedLayout> everyLayout()
    {
        std::vector<NamedLayout> result;
        for (RegularKind kind : regularKinds())
        {
            const RegularTemplate &data = regularTemplate(kind);
            const std::set<TilePosition> ground = tilesOf({0, 0, data.width, data.height});
            result.push_back({data.name, &data.normal, ground});
            // A null mirrored pointer means the template has a single variant. Both variants share
            // the same ground because mirroring leaves width and height as they are.
            if (data.mirrored) result.push_back({std::string(data.name) + " mirrored", data.mirrored, ground});
        }
        for (StartKind kind : startKinds())
        {
            const StartTemplate &data = startTemplate(kind);
            // With the depot at (0, 0), tiles to its left or above it have negative coordinates.
            // The slot entries of start layouts use the same origin, so the two can be compared
            // directly.
            const auto interior = interiorTiles(data, 0, 0);
            result.push_back({data.name, &data.slots, {interior.begin(), interior.end()}});
        }
        return result;
    }

    class BlockTemplatesTest : public FreeMapTest
    {
    protected:
        // Tests that depend on the map's edges replace this 64x64 map through useMap.
        BlockTemplatesTest() : FreeMapTest(64, 64) {}
    };

    // Checking tile by tile, not just by bounds, also catches a start layout slot that stays
    // within the rectangle but runs onto the depot.
    TEST_F(BlockTemplatesTest, EverySlotStandsOnTheTemplatesGround)
    {
        for (const NamedLayout &named : everyLayout())
            for (const PlacedSlot &slot : allSlots(*named.layout))
                for (const TilePosition &tile : tilesOf(slot.rect))
                    EXPECT_TRUE(named.ground.contains(tile))
                        << named.name << ": slot (" << int(slot.entry.column) << ", " << int(slot.entry.row) << ")";
    }

    // Compares each slot with all the others of its layout. Primary here means anything that is
    // not Secondary, so Boxed slots must keep their ground to themselves too. A secondary slot
    // that overlaps nothing would be wrongly labelled and fails as well.
    TEST_F(BlockTemplatesTest, PrimarySlotsNeverShareGroundAndSecondarySlotsAlwaysDo)
    {
        for (const NamedLayout &named : everyLayout())
        {
            const auto slots = allSlots(*named.layout);
            for (size_t i = 0; i < slots.size(); ++i)
            {
                bool overlapsAnother = false;
                for (size_t j = 0; j < slots.size(); ++j)
                {
                    // A slot overlaps itself, so without the i == j test each secondary slot would
                    // pass the check below on its own.
                    if (i == j || !overlap(slots[i].rect, slots[j].rect)) continue;
                    overlapsAnother = true;
                    const bool bothPrimary =
                        slots[i].entry.kind != SlotKind::Secondary && slots[j].entry.kind != SlotKind::Secondary;
                    EXPECT_FALSE(bothPrimary) << named.name << ": slots " << i << " and " << j;
                }
                if (slots[i].entry.kind == SlotKind::Secondary)
                {
                    EXPECT_TRUE(overlapsAnother) << named.name << ": secondary slot " << i;
                }
            }
        }
    }

    TEST_F(BlockTemplatesTest, ThePowerPylonIsTheFirstPylonSlotAndPowersTheBlocksSites)
    {
        for (const NamedLayout &named : everyLayout())
        {
            SCOPED_TRACE(named.name);
            const SlotLayout &layout = *named.layout;
            // Guards the pylons[0] accesses below, which would be undefined on an empty list.
            ASSERT_FALSE(layout.pylons.empty());
            // Code that takes the first pylon slot relies on this order to get the pylon that
            // powers the rest of the block.
            EXPECT_EQ(TilePosition(layout.pylons[0].column, layout.pylons[0].row), layout.powerPylon);
            EXPECT_EQ(layout.pylons[0].kind, SlotKind::Primary);

            const TilePosition pylon = layout.powerPylon;
            // A Forge is 3x2 and a Gateway 4x3, so they stand in for whatever building later takes
            // a medium or large site. The power check depends on the size as well as on the
            // position.
            for (const SlotEntry &medium : layout.mediums)
                EXPECT_TRUE(UnitUtil::isInPowerField(pylon.x, pylon.y, medium.column, medium.row,
                                                     BWAPI::UnitTypes::Protoss_Forge))
                    << "medium (" << int(medium.column) << ", " << int(medium.row) << ")";
            for (const SlotEntry &large : layout.larges)
                EXPECT_TRUE(UnitUtil::isInPowerField(pylon.x, pylon.y, large.column, large.row,
                                                     BWAPI::UnitTypes::Protoss_Gateway))
                    << "large (" << int(large.column) << ", " << int(large.row) << ")";
        }
    }

    TEST_F(BlockTemplatesTest, StartLayoutShapesAreConsistent)
    {
        // The depot's 4x3 footprint at the template origin: columns 0 to 3, rows 0 to 2.
        const std::set<TilePosition> depot = tilesOf({0, 0, 4, 3});
        for (StartKind kind : startKinds())
        {
            const StartTemplate &data = startTemplate(kind);
            SCOPED_TRACE(data.name);
            const auto interiorList = interiorTiles(data, 0, 0);
            const std::set<TilePosition> interior(interiorList.begin(), interiorList.end());
            const auto borderList = borderTiles(data, 0, 0);
            const std::set<TilePosition> border(borderList.begin(), borderList.end());
            // The sets drop duplicates, so equal sizes prove that neither list names a tile twice.
            EXPECT_EQ(interior.size(), interiorList.size());
            EXPECT_EQ(border.size(), borderList.size());

            // The interior spans exactly the layout's rectangle and leaves the depot free.
            int minX = 1000, minY = 1000, maxX = -1000, maxY = -1000;
            for (const TilePosition &tile : interior)
            {
                minX = std::min(minX, tile.x), maxX = std::max(maxX, tile.x);
                minY = std::min(minY, tile.y), maxY = std::max(maxY, tile.y);
                EXPECT_FALSE(depot.contains(tile));
                EXPECT_FALSE(border.contains(tile));
            }
            // Ties the stored rectangle to the real tiles. StartNormalLeft, for example, has
            // interior columns -8 to -1 and rows -1 to 5, which gives topLeft (-8, -1), width -1 +
            // 8 + 1 = 8 and height 5 + 1 + 1 = 7.
            EXPECT_EQ(TilePosition(minX, minY), data.topLeft);
            EXPECT_EQ(maxX - minX + 1, data.width);
            EXPECT_EQ(maxY - minY + 1, data.height);

            // Every border tile is next to the interior.
            for (const TilePosition &tile : border)
            {
                // Diagonal neighbours count, so corner tiles of the ring pass. The probe at dx =
                // dy = 0 cannot hide an error, because the loop above already requires interior
                // and border to be disjoint.
                bool touches = false;
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx) touches |= interior.contains({tile.x + dx, tile.y + dy});
                EXPECT_TRUE(touches) << "border (" << tile.x << ", " << tile.y << ")";
            }

            // Cannon spots stand beside the depot, outside the layout.
            EXPECT_GE(data.cannons.size(), 3u);
            // A cannon takes 2x2 tiles, and each of them has to stay clear, not just the top-left
            // one.
            for (const TilePosition &cannon : data.cannons)
                for (const TilePosition &tile : tilesOf({cannon.x, cannon.y, 2, 2}))
                {
                    EXPECT_FALSE(interior.contains(tile)) << "cannon (" << cannon.x << ", " << cannon.y << ")";
                    EXPECT_FALSE(depot.contains(tile)) << "cannon (" << cannon.x << ", " << cannon.y << ")";
                }
            // Without secondary slots, no two sites of a start layout may overlap, given the rule
            // tested for primary slots above.
            for (const PlacedSlot &slot : allSlots(data.slots)) EXPECT_NE(slot.entry.kind, SlotKind::Secondary);
        }
    }

    TEST_F(BlockTemplatesTest, PrototypesWaitAtTheNoTileAndCreateBlocksOfTheirOwnTemplate)
    {
        for (const auto &prototype : regularPrototypes())
        {
            // Casting to a reference throws std::bad_cast if a prototype has another class, so a
            // wrong type fails the test instead of yielding a null pointer.
            const auto &data = dynamic_cast<const RegularBlock &>(*prototype).data;
            SCOPED_TRACE(data.name);
            // Invalid is (1000, 1000) in tile units, a position on no map, which marks a block
            // that has not been placed.
            EXPECT_EQ(TilePosition(prototype->x, prototype->y), BWAPI::TilePositions::Invalid);
            EXPECT_EQ(prototype->powerPylon, BWAPI::TilePositions::Invalid);
            // Which variant a block takes depends on its column, so the expected count comes from
            // layoutFor at the prototype's own column and not from data.normal.
            EXPECT_EQ(prototype->pylons.size(), layoutFor(data, prototype->x).pylons.size());

            TileStateGrid local(64, 64);
            // Column 2 is far from the right edge of the 64 wide map, which is why the checks
            // below expect the normal variant.
            const auto block = prototype->tryCreateAt(2, 3, local);
            ASSERT_NE(block, nullptr);
            const BuildBlock &made = *block, &model = *prototype;
            // typeid on a reference to a polymorphic object gives its dynamic type, so this
            // compares the concrete block classes.
            EXPECT_EQ(typeid(made), typeid(model));
            EXPECT_EQ(block->powerPylon, block->pylons.front().tile);
            EXPECT_EQ(block->powerPylon, TilePosition(2 + data.normal.powerPylon.x, 3 + data.normal.powerPylon.y));
            EXPECT_EQ(block->mediums.size(), data.normal.mediums.size());
            EXPECT_EQ(block->larges.size(), data.normal.larges.size());
            EXPECT_TRUE(block->cannons.empty());
        }
        for (const auto &prototype : startPrototypes())
        {
            const auto &data = dynamic_cast<const StartLayoutBlock &>(*prototype).data;
            SCOPED_TRACE(data.name);
            TileStateGrid local(64, 64);
            const auto block = prototype->tryCreateAt(30, 30, local);
            ASSERT_NE(block, nullptr);
            const BuildBlock &made = *block, &model = *prototype;
            EXPECT_EQ(typeid(made), typeid(model));
            // For start layouts tryCreateAt takes the depot's tile, while the block stores its own
            // corner. StartNormalLeft with topLeft (-8, -1) and the depot at (30, 30) ends up at
            // (22, 29).
            EXPECT_EQ(TilePosition(block->x, block->y), TilePosition(30 + data.topLeft.x, 30 + data.topLeft.y));
            EXPECT_EQ(block->powerPylon, block->pylons.front().tile);
            EXPECT_EQ(block->cannons.size(), data.cannons.size());
            // Cannon spots are offset from the depot tile, not from the block's corner.
            EXPECT_EQ(block->cannons.front(), TilePosition(30 + data.cannons[0].x, 30 + data.cannons[0].y));
        }
    }

    struct VariantCase
    {
        RegularKind kind;
        int column;
        bool mirrored;
    };

    TEST_F(BlockTemplatesTest, BlocksNearTheRightEdgeTakeTheMirroredLayout)
    {
        useMap(40, 20);
        // On the 40 wide map the 17 wide block covers columns 23 to 39, or 22 to 38 when moved
        // left by one, and that single free column already gives the normal layout. The 13 wide
        // block is still mirrored at 24 to 36 with three columns free, and normal at 22 to 34 with
        // five. The switching column therefore differs between templates.
        const std::vector<VariantCase> cases = {
            {RegularKind::Block17x6, 23, true},    // ends on the last column
            {RegularKind::Block17x6, 22, false},
            {RegularKind::Block13x6, 27, true},    // ends on the last column
            {RegularKind::Block13x6, 24, true},    // three columns short of the edge
            {RegularKind::Block13x6, 22, false},
        };
        for (const VariantCase &c : cases)
        {
            const RegularTemplate &data = regularTemplate(c.kind);
            SCOPED_TRACE(std::string(data.name) + " at column " + std::to_string(c.column));
            TileStateGrid local(40, 20);
            const auto block = makePrototype(c.kind)->tryCreateAt(c.column, 2, local);
            ASSERT_NE(block, nullptr);
            const SlotLayout &expected = c.mirrored ? *data.mirrored : data.normal;
            EXPECT_EQ(block->powerPylon, TilePosition(c.column + expected.powerPylon.x, 2 + expected.powerPylon.y));
            EXPECT_EQ(block->pylons.front().tile, block->powerPylon);
            // Adds no template row, so the first medium has to lie in row 0 of both variants.
            EXPECT_EQ(block->mediums.front().tile, TilePosition(c.column + expected.mediums[0].column, 2));

            // A release lays the same variant again.
            block->claimArea(block->x, block->y, block->width(), block->height(), false);
            // The claim above covers the whole rectangle and so takes out the slots. Releasing a
            // single corner tile is enough to lay the layout again, and it must be the variant
            // chosen at creation, since powerPylon still belongs to that one.
            block->releaseArea(block->x, block->y, 1, 1);
            EXPECT_EQ(block->pylons.front().tile, block->powerPylon);
        }
    }

    // For each rule, one block goes through claim and a twin through claimArea with the same
    // footprint. The twin's lists plus the rule's added sites are the expected result, so anything
    // else that claim changes shows up as a difference.
    TEST_F(BlockTemplatesTest, ClaimingATriggerOpensExactlyTheListedSites)
    {
        for (RegularKind kind : regularKinds())
        {
            const RegularTemplate &data = regularTemplate(kind);
            for (const ClaimRule &rule : data.claimRules)
            {
                SCOPED_TRACE(std::string(data.name) + " trigger (" + std::to_string(rule.trigger.x) + ", " +
                             std::to_string(rule.trigger.y) + ") " + std::to_string(rule.trigger.width) + "x" +
                             std::to_string(rule.trigger.height));
                // Assigning a new grid inside the call clears the marks of the previous block.
                // Without this the second creation at (5, 5) would find its ground taken and
                // return null.
                const auto block = makePrototype(kind)->tryCreateAt(5, 5, grid = TileStateGrid(64, 64));
                ASSERT_NE(block, nullptr);
                const Rect trigger{rule.trigger.x, rule.trigger.y, rule.trigger.width, rule.trigger.height};

                // What the plain claim leaves.
                auto twin = makePrototype(kind)->tryCreateAt(5, 5, grid = TileStateGrid(64, 64));
                twin->claimArea(5 + trigger.x, 5 + trigger.y, trigger.w, trigger.h, false);

                ASSERT_TRUE(block->claim(5 + trigger.x, 5 + trigger.y, trigger.w, trigger.h));
                std::vector<BuildBlock::Slot> pylons = twin->pylons, mediums = twin->mediums;
                for (const AddedSlot &added : rule.added)
                {
                    const Rect rect{added.slot.column, added.slot.row, sizeOf(added.list).w, sizeOf(added.list).h};
                    // The trigger's ground has just been built on, so a site opened by it must lie
                    // elsewhere.
                    EXPECT_FALSE(overlap(rect, trigger));
                    // The site has to touch the block's rectangle; this does not demand that it
                    // lies fully inside.
                    EXPECT_TRUE(overlap(rect, {0, 0, data.width, data.height}));
                    // The line below files anything that is not a pylon under mediums, which is
                    // correct as long as rules add no large sites.
                    EXPECT_NE(added.list, SlotList::Larges);
                    (added.list == SlotList::Pylons ? pylons : mediums)
                        .push_back({{5 + added.slot.column, 5 + added.slot.row},
                                    added.slot.kind == SlotKind::Secondary,
                                    added.slot.kind != SlotKind::Boxed});
                }
                // Vector equality depends on order, so opened sites must follow the surviving ones
                // in the order the rule lists them.
                EXPECT_EQ(block->pylons, pylons);
                EXPECT_EQ(block->mediums, mediums);
                EXPECT_EQ(block->larges, twin->larges);
            }
        }
    }

    TEST_F(BlockTemplatesTest, OpenedSitesOnBlockedGroundAreDropped)
    {
        Block8x5 block({10, 10}, {10, 10});
        // Blocked after the block was built, so its slot lists still ignore the tile and the claim
        // itself has to notice it.
        setUnwalkable(17, 11);   // under the pylon site (6, 0) that the claim opens, and the medium (5, 0)

        ASSERT_TRUE(block.claim(12, 10, 2, 2));
        std::vector<TilePosition> mediums;
        for (const auto &slot : block.mediums) mediums.push_back(slot.tile);
        EXPECT_EQ(mediums, (std::vector<TilePosition>{{10, 12}, {14, 12}}));
        // The opened pylon at (14, 10) covers columns 14 and 15, clear of the blocked tile (17,
        // 11), so it stays while the one at (16, 10) is dropped.
        EXPECT_EQ(block.pylons.back(), (BuildBlock::Slot{{14, 10}, true, true}));
        for (const auto &slot : block.pylons) EXPECT_NE(slot.tile, TilePosition(12, 10));
        for (const auto &slot : block.pylons) EXPECT_NE(slot.tile, TilePosition(16, 10));
    }

    // Follows a chain in which each claimed pylon opens the next site two columns further left,
    // from (16, 13) down to (10, 13). The claims must run in this order, because each one after
    // the first uses the site opened before it.
    TEST_F(BlockTemplatesTest, PylonsAlongTheMiddleRowOpenTheNextSiteInTurn)
    {
        Block16x8 block({10, 10}, {18, 13});
        ASSERT_TRUE(block.claim(16, 13, 2, 2));   // (6, 3)
        EXPECT_EQ(block.mediums.back(), (BuildBlock::Slot{{13, 13}, false, false}));
        EXPECT_EQ(block.pylons.back(), (BuildBlock::Slot{{14, 13}, true, true}));

        // This claim covers columns 14 and 15 and so also takes the medium at (13, 13), which
        // spans columns 13 to 15.
        ASSERT_TRUE(block.claim(14, 13, 2, 2));   // (4, 3)
        EXPECT_EQ(block.pylons.back(), (BuildBlock::Slot{{12, 13}, false, true}));
        ASSERT_TRUE(block.claim(12, 13, 2, 2));   // (2, 3)
        EXPECT_EQ(block.pylons.back(), (BuildBlock::Slot{{10, 13}, false, true}));
    }

    // A rule fires only on an exact match of position and size. For any other footprint claim must
    // return the same overlap result and leave the same lists as claimArea, which the twin shows.
    TEST_F(BlockTemplatesTest, OtherFootprintsClaimLikeTheBaseAndMissesChangeNothing)
    {
        struct Case
        {
            const char *name;
            BuildBlock::Footprint footprint;
            bool overlaps;
        };
        const std::vector<Case> cases = {
            {"a trigger's tile with another size", {16, 13, 3, 2}, true},
            {"a trigger shifted by one", {17, 13, 2, 2}, true},
            {"a trigger seen from outside", {4, 13, 2, 2}, false},
            {"a large site", {10, 10, 4, 3}, true},
        };
        for (const Case &c : cases)
        {
            SCOPED_TRACE(c.name);
            Block16x8 block({10, 10}, {18, 13});
            Block16x8 twin({10, 10}, {18, 13});
            const auto &f = c.footprint;
            EXPECT_EQ(block.claim(f.x, f.y, f.width, f.height), c.overlaps);
            twin.claimArea(f.x, f.y, f.width, f.height, false);
            EXPECT_EQ(block.pylons, twin.pylons);
            EXPECT_EQ(block.mediums, twin.mediums);
            EXPECT_EQ(block.larges, twin.larges);
        }

        // The base claim never runs the rules.
        Block8x5 block({10, 10}, {10, 10});
        // Through claim, this footprint opens the site at (14, 10), as the test on blocked ground
        // shows; claimArea must not add it.
        block.claimArea(12, 10, 2, 2, false);
        for (const auto &slot : block.pylons) EXPECT_NE(slot.tile, TilePosition(14, 10));
    }

    // Tries each of the 24 x 24 = 576 tiles as the depot position and checks the layouts that were
    // accepted. Rows at the bottom are deliberately left out of the checks, which cover only row 0
    // and columns 0 and 23.
    TEST_F(BlockTemplatesTest, StartLayoutsNeverTouchTheTopRowOrTheSideColumns)
    {
        useMap(24, 24);
        for (StartKind kind : startKinds())
        {
            const auto prototype = makePrototype(kind);
            SCOPED_TRACE(startTemplate(kind).name);
            int created = 0;
            for (int row = 0; row < 24; ++row)
                for (int column = 0; column < 24; ++column)
                {
                    // A new grid for each attempt keeps one accepted layout from blocking the next
                    // position.
                    TileStateGrid local(24, 24);
                    const auto block = prototype->tryCreateAt(column, row, local);
                    if (!block) continue;
                    ++created;
                    for (const TilePosition &tile : interiorTiles(startTemplate(kind), column, row))
                    {
                        EXPECT_GT(tile.y, 0);
                        EXPECT_GT(tile.x, 0);
                        EXPECT_LT(tile.x, 23);
                    }
                }
            // Without this the test would pass even if each attempt returned null.
            EXPECT_GT(created, 0);
        }
    }
}
