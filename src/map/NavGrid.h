#pragma once

#include "map/GridStorage.h"

#include <BWAPI/Position.h>

#include <cstdint>
#include <set>
#include <vector>

// A distance field over the map's tiles toward one target: every tile knows its travel cost and
// the neighbouring tile one step closer. Built once, then repaired lazily: blocked and freed tiles
// are only noted, and the next update() reworks the parts of the field they affect.
class NavGrid
{
public:
    // 16 bytes: a repair walks large parts of a grid, and of many grids in one frame, so the
    // nodes are kept small to cross as few cache lines as they can.
    struct GridNode
    {
        std::uint16_t x = 0; // the tile
        std::uint16_t y = 0;
        std::uint16_t cost = 0xFFFF; // 0xFFFF: unreached
        std::uint8_t childFlags = 0; // bit d: the neighbour in direction d has this node as its next
        GridNode *next = nullptr;    // one step closer to the target; null at the target and when unreached
    };

    static constexpr std::uint16_t unreached = 0xFFFF;
    static constexpr int straightCost = 32;
    static constexpr int diagonalCost = 45;

    // Target rectangle [x, x + w) x [y, y + h); its surrounding ring is the goal. A rectangle at
    // least as wide or high as the map makes the single tile (x, y) the goal.
    NavGrid(int x, int y, int w, int h);
    NavGrid(NavGrid &&) = default;
    NavGrid &operator=(NavGrid &&) = default;
    NavGrid(const NavGrid &) = delete;
    NavGrid &operator=(const NavGrid &) = delete;

    // A grid equal to this one, node for node, whose `next` links lead into its own nodes: what
    // building another grid with the same arguments from the same map would give, without the
    // search. Pending tiles and queued expansions are copied too.
    NavGrid duplicate() const;

    // Repairs what pending changes invalidated and runs the queue dry. Call before reading costs.
    void update();
    void onTilesBlocked(int x, int y, int w, int h);
    void onTilesFreed(int x, int y, int w, int h);
    // Tiles whose passability changed for another reason (our mining areas).
    void reseed(const std::set<BWAPI::TilePosition> &tiles);
    // Tiles that became impassable; repaired at the next update.
    void addPending(const std::set<BWAPI::TilePosition> &tiles);

    // The node of the tile; null off the map.
    GridNode *nodeAt(int x, int y);
    const GridNode *nodeAt(int x, int y) const;

    int targetX = 0;
    int targetY = 0;
    using Nodes = std::vector<GridNode, GridStorage::Allocator<GridNode>>;
    Nodes nodes; // index x + map width x y; never resized after construction

private:
    NavGrid() = default;

    // A pending expansion, 8 bytes so that the heap stays compact: the node's index and whether
    // its straight or its diagonal neighbours are to be relaxed.
    struct Entry
    {
        std::uint32_t key; // wider than the costs so long routes cannot wrap
        // Node index x 2, + 1 for the diagonal neighbours; + passableMark when update() queued it
        // for a node it had just found passable, which it then need not look up again.
        std::uint32_t slot;

        static constexpr std::uint32_t passableMark = 1u << 31;
        std::uint32_t index() const { return (slot & ~passableMark) >> 1; }
        bool diagonal() const { return slot & 1; }
        bool knownPassable() const { return slot & passableMark; }
    };

    void searchFromSeeds(const std::vector<BWAPI::TilePosition> &seeds);
    // reseed() over tiles given in tile order (x, then y), each once.
    void reseedInOrder(const std::vector<BWAPI::TilePosition> &tiles);
    void addPendingTile(int x, int y);
    void pushEntries(GridNode *node) { pushEntries(indexOf(node), node->cost); }
    // The straight and the diagonal entry of the node at `index`, reached at `cost`.
    void pushEntries(std::uint32_t index, std::uint32_t cost, std::uint32_t mark = 0);
    void push(Entry entry);
    Entry pop();
    std::uint32_t indexOf(const GridNode *node) const { return std::uint32_t(node - nodes.data()); }
    void invalidate();
    bool isSeed(int x, int y) const;

    int width = 0;
    int height = 0;
    int rectW = 0;
    int rectH = 0;
    bool singleTile = false;
    std::vector<Entry> queue; // binary min-heap on key
    // Node indices of the tiles blocked since the last repair, in no order and perhaps repeated:
    // the nodes a repair resets do not depend on the order it starts from them.
    std::vector<std::uint32_t> pending;
    // Every node's cost again, packed and kept equal to the nodes': a repair reads the costs of four
    // neighbours for each entry it takes and of every tile around the part it reset, and at two
    // bytes a tile a whole grid's costs stay in the processor's cache, where its nodes do not.
    std::vector<std::uint16_t> costs;
};
