/*
 * Keeps the building slots of one placement block in step with what stands or is planned on its
 * ground. Templates add slots through layout; claimArea takes away those under a footprint, and
 * releaseArea lays the template again and then filters out what is repeated, blocked or still
 * claimed. The fit tests decide whether a template may lie at a spot and, on success, mark the
 * shared tile-state grid, so each successful fit restricts the later ones. Slots store only their
 * top-left tile, so callers must pass the size that belongs to the list.
 */
#include "placement/BuildBlock.h"

#include "map/Walkability.h"

#include <algorithm>
#include <set>

namespace
{
    void removeOverlapping(std::vector<BuildBlock::Slot> &slots, int32_t slotWidth, int32_t slotHeight, int32_t x,
                           int32_t y, int32_t width, int32_t height)
    {
        std::erase_if(slots, [&](const BuildBlock::Slot &slot) {
            return BuildBlock::overlaps(slot.tile.x, slot.tile.y, slotWidth, slotHeight, x, y, width, height);
        });
    }

    // A release lays the template again over the surviving slots; keep the first entry per tile so
    // the lists do not grow with every release.
    void dropRepeatedTiles(std::vector<BuildBlock::Slot> &slots)
    {
        // erase_if goes from front to back and layout appends, so the entry that survives is the
        // older one with its own flags.
        std::set<BWAPI::TilePosition> seen;
        std::erase_if(slots, [&](const BuildBlock::Slot &slot) { return !seen.insert(slot.tile).second; });
    }

    // The depot grown by two tiles on every side.
    bool inDepotNeighbourhood(int32_t column, int32_t row, int32_t depotX, int32_t depotY)
    {
        // A depot is 4x3 tiles, so one at (10, 20) gives columns 8 to 15 and rows 18 to 24, both
        // ends included.
        return column >= depotX - 2 && column <= depotX + 5 && row >= depotY - 2 && row <= depotY + 4;
    }
}

BuildBlock::BuildBlock(int32_t x, int32_t y, int32_t powerPylonX, int32_t powerPylonY)
    : x(x), y(y), powerPylon(powerPylonX, powerPylonY)
{
}

bool BuildBlock::claim(int32_t x, int32_t y, int32_t width, int32_t height)
{
    return claimArea(x, y, width, height, false);
}

bool BuildBlock::claimArea(int32_t x, int32_t y, int32_t width, int32_t height, bool remember)
{
    if (!overlaps(this->x, this->y, this->width(), this->height(), x, y, width, height)) return false;

    removeOverlapping(pylons, pylonWidth, pylonHeight, x, y, width, height);
    removeOverlapping(mediums, mediumWidth, mediumHeight, x, y, width, height);
    removeOverlapping(larges, largeWidth, largeHeight, x, y, width, height);
    // Remembered even when no slot was hit, because a later layout may put one there.
    if (remember) claimedAreas.push_back({x, y, width, height});
    return true;
}

bool BuildBlock::releaseArea(int32_t x, int32_t y, int32_t width, int32_t height)
{
    if (!overlaps(this->x, this->y, this->width(), this->height(), x, y, width, height)) return false;

    // The cannon spots are fixed at construction; layout would append them again.
    const std::vector<BWAPI::TilePosition> fixedCannons = cannons;
    layout();
    cannons = fixedCannons;

    dropRepeatedTiles(pylons);
    dropRepeatedTiles(mediums);
    dropRepeatedTiles(larges);

    removeBlockedSlots(pylons, pylonWidth, pylonHeight);
    removeBlockedSlots(mediums, mediumWidth, mediumHeight);
    removeBlockedSlots(larges, largeWidth, largeHeight);

    // Passes false, since remembering again would append to claimedAreas while this loop iterates
    // over it.
    for (const Footprint &area : claimedAreas) claimArea(area.x, area.y, area.width, area.height, false);
    return true;
}

bool BuildBlock::edgesAllow(int32_t column, int32_t row, int32_t mapWidth) const
{
    if (column == 0 && !allowLeftEdge()) return false;
    if (column == mapWidth - 1 && !allowRightEdge()) return false;
    if (row == 0 && !allowTopEdge()) return false;
    // Reached only when the top and side edges are allowed by themselves; a template can accept
    // both and still refuse the corner. The bottom row has no rule.
    if (row == 0 && (column == 0 || column == mapWidth - 1) && !allowTopCorner()) return false;
    return true;
}

bool BuildBlock::fitsAt(TileStateGrid &tileStateGrid, int32_t column, int32_t row) const
{
    const int32_t w = width();
    const int32_t h = height();
    // The inside test has to come first, because at does no bounds check.
    auto tileFits = [&](int32_t c, int32_t r) {
        return tileStateGrid.inside(c, r) && tileStateGrid.at(c, r) == 0 && edgesAllow(c, r, tileStateGrid.width);
    };

    // Corners first: most misses are decided there.
    if (!tileFits(column, row) || !tileFits(column + w - 1, row) || !tileFits(column + w - 1, row + h - 1) ||
        !tileFits(column, row + h - 1))
        return false;
    for (int32_t r = row; r < row + h; ++r)
        for (int32_t c = column; c < column + w; ++c)
            if (!tileFits(c, r)) return false;

    // The ring makes later regular blocks keep one tile of space: a 2x2 block at (5, 5) marks
    // columns 4 to 7, so the next one to its right can start at column 8, sharing the ring. Bits
    // are added, so earlier marks stay.
    for (int32_t r = row - 1; r <= row + h; ++r)
        for (int32_t c = column - 1; c <= column + w; ++c)
        {
            if (!tileStateGrid.inside(c, r)) continue;
            const bool onRing = r == row - 1 || r == row + h || c == column - 1 || c == column + w;
            tileStateGrid.at(c, r) |= onRing ? BuildingPlacement::BlockBorder : BuildingPlacement::BlockInterior;
        }
    return true;
}

bool BuildBlock::startLayoutFitsAt(int32_t depotX, int32_t depotY, const std::vector<BWAPI::TilePosition> &interiorTiles,
                                   const std::vector<BWAPI::TilePosition> &borderTiles,
                                   TileStateGrid &tileStateGrid) const
{
    for (const BWAPI::TilePosition &tile : interiorTiles)
    {
        if (!tileStateGrid.inside(tile.x, tile.y)) return false;
        const int32_t value = tileStateGrid.at(tile.x, tile.y);
        // Next to the depot the layout may use tiles that are only near unusable ground, but never
        // unusable ground itself, whatever other bits the tile carries.
        if (inDepotNeighbourhood(tile.x, tile.y, depotX, depotY) ? (value & BuildingPlacement::Unusable) != 0
                                                                 : value != 0)
            return false;
        if (!edgesAllow(tile.x, tile.y, tileStateGrid.width)) return false;
    }

    // Marks only after every interior tile has passed, so a refused layout leaves the grid as it
    // was. Border tiles were not tested and may lie off the map.
    for (const BWAPI::TilePosition &tile : interiorTiles) tileStateGrid.at(tile.x, tile.y) |= BuildingPlacement::BlockInterior;
    for (const BWAPI::TilePosition &tile : borderTiles)
        if (tileStateGrid.inside(tile.x, tile.y)) tileStateGrid.at(tile.x, tile.y) |= BuildingPlacement::BlockBorder;
    return true;
}

void BuildBlock::removeBlockedSlots(std::vector<Slot> &slots, int32_t width, int32_t height)
{
    std::erase_if(slots, [&](const Slot &slot) {
        for (int32_t j = 0; j < height; ++j)
            for (int32_t i = 0; i < width; ++i)
                if (!Walkability::isWalkable(slot.tile.x + i, slot.tile.y + j)) return true;
        return false;
    });
}
