#pragma once

#include <BWAPI/Position.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace BuildingPlacement
{
    // Bits of one tile-state grid value; 0 is a free tile.
    enum TileState : int32_t
    {
        Unusable = 1,        // not buildable, or a resource stands on it
        NearUnusable = 2,    // next to an unusable tile
        BlockInterior = 4,   // inside a laid block
        BlockBorder = 8,     // on the one-tile ring around a laid block
    };
}

// One TileState bit set per map tile, index column + row x width. Building placement sizes it to the
// map, so its width and height are the map's.
struct TileStateGrid
{
    int32_t width = 0;
    int32_t height = 0;
    std::vector<int32_t> values;

    TileStateGrid() = default;
    TileStateGrid(int32_t width, int32_t height) : width(width), height(height), values(size_t(width) * size_t(height), 0) {}

    bool inside(int32_t column, int32_t row) const { return column >= 0 && row >= 0 && column < width && row < height; }
    int32_t &at(int32_t column, int32_t row) { return values[size_t(column) + size_t(row) * size_t(width)]; }
    int32_t at(int32_t column, int32_t row) const { return values[size_t(column) + size_t(row) * size_t(width)]; }
};

// A rectangle of tiles reserved for our buildings and cut into building sites: 2x2 pylon slots
// (also Photon Cannons), 3x2 medium slots and 4x3 large slots. Each template is a subclass; the
// templates themselves are in BlockTemplates.h.
class BuildBlock
{
public:
    static constexpr int32_t pylonWidth = 2, pylonHeight = 2;
    static constexpr int32_t mediumWidth = 3, mediumHeight = 2;
    static constexpr int32_t largeWidth = 4, largeHeight = 3;

    // One building site; its size follows from the list it is in.
    struct Slot
    {
        BWAPI::TilePosition tile;
        bool secondary = false;   // shares ground with another slot of the block
        bool hasExit = true;      // false when boxed in by the block's other slots
        bool operator==(const Slot &) const = default;
    };

    struct Footprint
    {
        int32_t x = 0;
        int32_t y = 0;
        int32_t width = 0;
        int32_t height = 0;
        bool operator==(const Footprint &) const = default;
    };

    int32_t x;
    int32_t y;
    BWAPI::TilePosition powerPylon;
    std::vector<Slot> pylons;
    std::vector<Slot> mediums;
    std::vector<Slot> larges;
    std::vector<BWAPI::TilePosition> cannons;   // Photon Cannon spots around the depot (start layouts)
    std::vector<Footprint> claimedAreas;        // claims that survive a release

    BuildBlock(int32_t x, int32_t y, int32_t powerPylonX, int32_t powerPylonY);

    virtual ~BuildBlock() = default;
    virtual int width() const = 0;
    virtual int height() const = 0;
    virtual bool allowTopEdge() const { return true; }
    virtual bool allowLeftEdge() const { return true; }
    virtual bool allowRightEdge() const { return true; }
    // The top-left or top-right corner tile of the map.
    virtual bool allowTopCorner() const { return true; }
    // A new building of ours; templates with claim rules open further slots here.
    virtual bool claim(int32_t x, int32_t y, int32_t width, int32_t height);
    // Called on a prototype. A regular template takes the candidate top-left tile, a start layout the
    // depot's top-left tile. Null when it does not fit; on success the grid is marked.
    virtual std::shared_ptr<BuildBlock> tryCreateAt(int32_t column, int32_t row, TileStateGrid &tileStateGrid) const = 0;
    // Appends the template's slots (and cannon spots) for the current x, y.
    virtual void layout() = 0;

    // Removes every slot overlapping the footprint; whether the footprint overlaps the block at all.
    // `remember` keeps the footprint claimed across releases.
    bool claimArea(int32_t x, int32_t y, int32_t width, int32_t height, bool remember);
    // A footprint overlapping the block was freed: lays the slots again, except those on tiles that
    // are not walkable and those under remembered claims. Whether the footprint overlapped.
    bool releaseArea(int32_t x, int32_t y, int32_t width, int32_t height);

    // Fit test of a regular template with its top-left tile at (column, row); marks the grid on success.
    bool fitsAt(TileStateGrid &tileStateGrid, int32_t column, int32_t row) const;
    // Fit test of a start layout around the depot at (depotX, depotY); marks the grid on success.
    bool startLayoutFitsAt(int32_t depotX, int32_t depotY, const std::vector<BWAPI::TilePosition> &interiorTiles,
                           const std::vector<BWAPI::TilePosition> &borderTiles, TileStateGrid &tileStateGrid) const;

    // Drops every slot with a footprint tile that is not walkable now.
    static void removeBlockedSlots(std::vector<Slot> &slots, int32_t width, int32_t height);

    // Whether two footprints share at least one tile.
    static bool overlaps(int32_t ax, int32_t ay, int32_t aw, int32_t ah, int32_t bx, int32_t by, int32_t bw, int32_t bh)
    {
        return ax < bx + bw && bx < ax + aw && ay < by + bh && by < ay + ah;
    }

protected:
    // The edge and corner permissions for one tile of the map.
    bool edgesAllow(int32_t column, int32_t row, int32_t mapWidth) const;
};
