// The footprint offsets of the threat grids, against the plain definition: every pixel of the
// reach box within range of the footprint puts its walk tile in the set.
#include "shell/Geo.h"
#include "units/RangeGrid.h"

#include <BWAPI/UnitType.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace
{
    RangeGrid::Offsets pixelByPixel(BWAPI::UnitType type, int range)
    {
        const Geo::UnitDimensions &d = Geo::dimensions(type);
        const int iLow = -(d.left + range), jLow = -(d.up + range);
        const int columns = std::max(0, ((d.right + range) >> 3) - (iLow >> 3) + 1);
        const int rows = std::max(0, ((d.down + range) >> 3) - (jLow >> 3) + 1);
        std::vector<bool> found(std::size_t(columns * rows));
        for (int i = iLow; i <= d.right + range; ++i)
            for (int j = jLow; j <= d.down + range; ++j)
                if (Geo::edgeToPointDistance(type, 0, 0, i, j) <= range)
                    found[std::size_t(((i >> 3) - (iLow >> 3)) * rows + (j >> 3) - (jLow >> 3))] = true;
        RangeGrid::Offsets offsets;
        for (int c = 0; c < columns; ++c)
            for (int r = 0; r < rows; ++r)
                if (found[std::size_t(c * rows + r)]) offsets.emplace_back(c + (iLow >> 3), r + (jLow >> 3));
        return offsets;
    }
}

TEST(RangeGrid, FootprintOffsetsMatchThePixelDefinitionForEveryType)
{
    // Ranges as the grids use them: occupancy, small and large weapon reaches with either
    // margin, the siege hole, detection, and reaches that the margin drives below zero.
    // The offsets depend on the footprint's extents only, so each set of extents is tried once.
    const int ranges[] = {-20, -1, 0, 1, 7, 8, 15, 44, 58, 97, 160, 208, 272, 303, 400};
    std::set<std::tuple<int, int, int, int>> extentsSeen;
    for (const BWAPI::UnitType type : BWAPI::UnitTypes::allUnitTypes())
        for (const int range : ranges)
        {
            const Geo::UnitDimensions &d = Geo::dimensions(type);
            if (range == ranges[0] && !extentsSeen.emplace(d.left, d.up, d.right, d.down).second) break;
            SCOPED_TRACE(type.getName() + " within " + std::to_string(range));
            EXPECT_EQ(RangeGrid::footprintOffsets(type, range), pixelByPixel(type, range));
        }
}

TEST(RangeGrid, FootprintOffsetsMatchAtEveryRangeForOddFootprints)
{
    // Footprints whose extents are not multiples of the walk tile: every short range, where the
    // walk-tile rounding matters most, then a spread of long ones.
    std::vector<int> ranges;
    for (int range = -3; range <= 80; ++range) ranges.push_back(range);
    for (int range = 81; range <= 420; range += 11) ranges.push_back(range);
    for (const BWAPI::UnitType type : {BWAPI::UnitTypes::Protoss_Dragoon, BWAPI::UnitTypes::Terran_Siege_Tank_Siege_Mode,
                                       BWAPI::UnitTypes::Zerg_Sunken_Colony, BWAPI::UnitTypes::Terran_Bunker})
        for (const int range : ranges)
        {
            SCOPED_TRACE(type.getName() + " within " + std::to_string(range));
            ASSERT_EQ(RangeGrid::footprintOffsets(type, range), pixelByPixel(type, range));
        }
}

TEST(RangeGrid, AddSkipsTilesOffTheMapAndForgettingKeepsTheResult)
{
    RangeGrid grid;
    grid.resize(4, 4);
    grid.add(BWAPI::UnitTypes::Protoss_Zealot, 30, 2, 4, 4);
    const RangeGrid::Offsets before = RangeGrid::footprintOffsets(BWAPI::UnitTypes::Protoss_Zealot, 30);
    int touched = 0;
    for (const auto &[dx, dy] : before) touched += dx >= 0 && dy >= 0;
    int sum = 0;
    for (int v : grid.data) sum += v;
    EXPECT_EQ(sum, 2 * touched) << "only the tiles on the map change";

    RangeGrid::forgetFootprintOffsets();
    EXPECT_EQ(RangeGrid::footprintOffsets(BWAPI::UnitTypes::Protoss_Zealot, 30), before);
}

TEST(RangeGrid, AddChangesExactlyTheOffsetTilesOnTheMapAtEveryEdge)
{
    // A 6 x 5 tile map (24 x 20 walk tiles): footprints near each edge and corner, one wider than
    // the map.
    const struct
    {
        BWAPI::UnitType type;
        int range;
        int x, y;
    } cases[] = {
        {BWAPI::UnitTypes::Protoss_Zealot, 30, 4, 4},          {BWAPI::UnitTypes::Protoss_Zealot, 30, 190, 155},
        {BWAPI::UnitTypes::Protoss_Dragoon, 128, 0, 80},       {BWAPI::UnitTypes::Protoss_Dragoon, 128, 100, 0},
        {BWAPI::UnitTypes::Terran_Siege_Tank_Siege_Mode, 400, 96, 80}, {BWAPI::UnitTypes::Protoss_Nexus, 0, 150, 20},
    };
    for (const auto &c : cases)
    {
        RangeGrid grid;
        grid.resize(6, 5);
        grid.add(c.type, c.range, 3, c.x, c.y);
        std::vector<int> expected(grid.data.size(), 0);
        for (const auto &[dx, dy] : RangeGrid::footprintOffsets(c.type, c.range))
        {
            const int wx = (c.x >> 3) + dx, wy = (c.y >> 3) + dy;
            if (wx >= 0 && wy >= 0 && wx < grid.width && wy < grid.height) expected[std::size_t(wx * grid.height + wy)] = 3;
        }
        EXPECT_TRUE(std::equal(expected.begin(), expected.end(), grid.data.begin()))
            << c.type.getName() << " range " << c.range << " at " << c.x << "," << c.y;
    }
}

TEST(RangeGrid, MoveLeavesTheSameValuesAsTakingOffAndAddingAgain)
{
    // A 6 x 5 tile map (24 x 20 walk tiles) that already holds other footprints: steps of one walk
    // tile each way, diagonal and long jumps, moves within one walk tile, across and beyond every
    // edge, and footprints wider than the map.
    const struct
    {
        BWAPI::UnitType type;
        int range;
        int fromX, fromY, toX, toY;
    } cases[] = {
        {BWAPI::UnitTypes::Zerg_Zergling, 0, 100, 80, 108, 80},
        {BWAPI::UnitTypes::Zerg_Zergling, 0, 100, 80, 103, 85},
        {BWAPI::UnitTypes::Protoss_Dragoon, 176, 90, 70, 90, 62},
        {BWAPI::UnitTypes::Protoss_Dragoon, 176, 90, 70, 99, 79},
        {BWAPI::UnitTypes::Protoss_Dragoon, 176, 90, 70, 20, 150},
        {BWAPI::UnitTypes::Protoss_Dragoon, 176, 4, 4, 0, 0},
        {BWAPI::UnitTypes::Protoss_Dragoon, 176, 185, 150, 191, 159},
        {BWAPI::UnitTypes::Protoss_Zealot, 30, 2, 150, 40, 2},
        {BWAPI::UnitTypes::Protoss_Zealot, 30, 100, 80, 1000, 900},
        {BWAPI::UnitTypes::Terran_Siege_Tank_Siege_Mode, 432, 96, 80, 104, 72},
        {BWAPI::UnitTypes::Terran_Siege_Tank_Siege_Mode, 0, 96, 80, 120, 80},
        {BWAPI::UnitTypes::Zerg_Overlord, 270, 60, 60, 68, 52},
    };
    for (const auto &c : cases)
    {
        RangeGrid moved, reference;
        for (RangeGrid *grid : {&moved, &reference})
        {
            grid->resize(6, 5);
            grid->add(BWAPI::UnitTypes::Protoss_Zealot, 30, 5, 60, 90);
            grid->add(c.type, c.range, -2, c.fromX, c.fromY);
        }
        moved.move(c.type, c.range, -2, c.fromX, c.fromY, c.toX, c.toY);
        reference.add(c.type, c.range, 2, c.fromX, c.fromY);
        reference.add(c.type, c.range, -2, c.toX, c.toY);
        EXPECT_TRUE(std::equal(reference.data.begin(), reference.data.end(), moved.data.begin()))
            << c.type.getName() << " range " << c.range << " from " << c.fromX << "," << c.fromY << " to " << c.toX << "," << c.toY;
    }
}

TEST(RangeGrid, EveryShortStepLeavesTheSameValuesAsTakingOffAndAddingAgain)
{
    // The change of a short step is worked out once and kept: every step up to three walk tiles
    // each way, from the middle of a 32 x 24 tile map, where even a sieged tank's reach stays on
    // it, and from spots where the footprint crosses an edge or a corner, for a footprint of a few
    // tiles, reaches of every size and a sieged tank's hole. Each
    // step is taken twice, at different spots, so the kept change is used again after its first
    // working out, and once more after the kept footprints were dropped.
    const struct
    {
        BWAPI::UnitType type;
        int range;
    } footprints[] = {
        {BWAPI::UnitTypes::Zerg_Zergling, 0},
        {BWAPI::UnitTypes::Protoss_Dragoon, 176},
        {BWAPI::UnitTypes::Terran_Siege_Tank_Siege_Mode, 432},
        {BWAPI::UnitTypes::Terran_Siege_Tank_Siege_Mode, -16},
        {BWAPI::UnitTypes::Protoss_Nexus, 0},
    };
    const std::pair<int, int> spots[] = {{512, 380}, {3, 380}, {1020, 2}, {500, 765}, {30, 740}};
    for (int round = 0; round < 2; ++round)
    {
        RangeGrid::forgetFootprintOffsets();
        for (const auto &f : footprints)
            for (const auto &[fromX, fromY] : spots)
                for (int ddx = -3; ddx <= 3; ++ddx)
                    for (int ddy = -3; ddy <= 3; ++ddy)
                    {
                        const int toX = fromX + 8 * ddx, toY = fromY + 8 * ddy;
                        RangeGrid moved, reference;
                        for (RangeGrid *grid : {&moved, &reference})
                        {
                            grid->resize(32, 24);
                            grid->add(BWAPI::UnitTypes::Protoss_Zealot, 30, 5, 500, 390);
                            grid->add(f.type, f.range, 3, fromX, fromY);
                        }
                        moved.move(f.type, f.range, 3, fromX, fromY, toX, toY);
                        reference.add(f.type, f.range, -3, fromX, fromY);
                        reference.add(f.type, f.range, 3, toX, toY);
                        ASSERT_TRUE(std::equal(reference.data.begin(), reference.data.end(), moved.data.begin()))
                            << f.type.getName() << " range " << f.range << " from " << fromX << "," << fromY << " by "
                            << ddx << "," << ddy << " walk tiles";
                    }
    }
}

// Grids are made while the heap holds memory of earlier, freed grids: storage of every size comes
// zeroed all the same, and a grid made again after one was written starts empty.
TEST(RangeGrid, StorageComesZeroedAtEverySizeAfterEarlierStorageWasWrittenAndFreed)
{
    for (const auto &[widthTiles, heightTiles] : {std::pair{1, 1}, std::pair{8, 8}, std::pair{64, 96}, std::pair{256, 256}})
    {
        SCOPED_TRACE(std::to_string(widthTiles) + "x" + std::to_string(heightTiles));
        for (int round = 0; round < 3; ++round)
        {
            RangeGrid grid;
            grid.resize(widthTiles, heightTiles);
            ASSERT_EQ(grid.data.size(), std::size_t(widthTiles * 4) * std::size_t(heightTiles * 4));
            EXPECT_TRUE(std::all_of(grid.data.begin(), grid.data.end(), [](int v) { return v == 0; }));
            std::fill(grid.data.begin(), grid.data.end(), -7);
            RangeGrid copy = grid;
            EXPECT_EQ(copy.data, grid.data);
        }
    }
}
