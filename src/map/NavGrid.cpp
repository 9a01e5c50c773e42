#include "map/NavGrid.h"

#include "map/Map.h"
#include "map/Walkability.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <utility>

namespace
{
    // Direction codes from a node to the neighbour it relaxes; odd codes are diagonal.
    constexpr int dx[8] = {-1, -1, 1, 1, 0, -1, 0, 1};
    constexpr int dy[8] = {0, 1, 0, 1, -1, -1, 1, -1};

    // Costs stay below the unreached marker however long the route.
    constexpr int maxCost = NavGrid::unreached - 1;

    // Working storage of invalidate(), kept between calls: every grid's repair uses it in turn. The
    // marks are all clear between repairs.
    struct InvalidationScratch
    {
        std::vector<std::uint32_t> reached; // node indices
        std::vector<std::uint8_t> marks;
    } invalidationScratch;

    // Working storage of the reseeding calls, kept between them: every grid is told in turn.
    struct ReseedScratch
    {
        std::vector<BWAPI::TilePosition> tiles;
        std::vector<BWAPI::TilePosition> neighbours;
    } reseedScratch;

    // The direction code of the step from one node to a neighbouring one.
    int directionBetween(const NavGrid::GridNode &from, const NavGrid::GridNode &to)
    {
        // Indexed by (x step + 1) x 3 + (y step + 1).
        constexpr int byStep[9] = {5, 0, 1, 4, -1, 6, 7, 2, 3};
        return byStep[(to.x - from.x + 1) * 3 + (to.y - from.y + 1)];
    }
}

NavGrid::NavGrid(int x, int y, int w, int h)
    : targetX(x), targetY(y), width(Map::width), height(Map::height), rectW(w), rectH(h)
{
    // Each node is written once, whole, rather than defaulted and then given its tile.
    nodes.reserve(std::size_t(width) * std::size_t(height));
    for (int ty = 0; ty < height; ++ty)
        for (int tx = 0; tx < width; ++tx) nodes.push_back(GridNode{std::uint16_t(tx), std::uint16_t(ty), unreached, 0, nullptr});

    singleTile = !(w >= 0 && w < width && h >= 0 && h < height);
    std::vector<BWAPI::TilePosition> seeds;
    if (singleTile)
        seeds.emplace_back(x, y);
    else
    {
        for (int i = -1; i <= w; ++i)
        {
            seeds.emplace_back(x + i, y - 1);
            seeds.emplace_back(x + i, y + h);
        }
        for (int i = 0; i < h; ++i)
        {
            seeds.emplace_back(x - 1, y + i);
            seeds.emplace_back(x + w, y + i);
        }
    }
    searchFromSeeds(seeds);
}

// The first search of a grid is the same search as update() runs, entry for entry, but over
// compact per-tile arrays (costs, steps, passability) that stay in the processor's cache; the
// nodes are written once at the end. In a first search every link is new, so the child flags are
// simply those of the final links.
void NavGrid::searchFromSeeds(const std::vector<BWAPI::TilePosition> &seeds)
{
    const std::size_t count = nodes.size();
    std::vector<std::uint16_t> cost(count, unreached);
    std::vector<std::int8_t> stepIn(count, -1); // direction of the step from the node's next to it
    std::vector<std::uint8_t> walkable(count, 0), open(count, 0);
    // Tiles beyond a shorter grid count as unset.
    const std::vector<bool> &walkableTiles = Walkability::walkable, &miningTiles = Map::myMiningAreaTiles;
    const std::size_t walkableCount = std::min(count, walkableTiles.size()), miningCount = std::min(count, miningTiles.size());
    for (std::size_t i = 0; i < walkableCount; ++i) walkable[i] = walkableTiles[i];
    for (std::size_t i = 0; i < count; ++i) open[i] = walkable[i] && !(i < miningCount && miningTiles[i]);
    const MapSpecificOverride *override = Map::mapSpecificOverride.get();
    auto cornerOk = [&](int x, int y) {
        return walkable[std::size_t(x + y * width)] || (override && override->canCutCorner(x, y));
    };
    auto pushBoth = [&](std::uint32_t index) {
        push({std::uint32_t(cost[index]) + straightCost, index * 2});
        push({std::uint32_t(cost[index]) + diagonalCost, index * 2 + 1});
    };

    for (const BWAPI::TilePosition &t : seeds)
    {
        if (t.x < 0 || t.y < 0 || t.x >= width || t.y >= height) continue;
        const std::uint32_t index = std::uint32_t(t.x + t.y * width);
        cost[index] = 0;
        stepIn[index] = -1;
        pushBoth(index);
    }

    const int w = width;
    while (!queue.empty())
    {
        const Entry e = pop();
        const std::uint32_t from = e.slot >> 1;
        if (cost[from] == unreached || !open[from]) continue;
        // An entry queued before its node's cost fell relaxes nothing: the entry of the lower
        // cost came first, with a smaller key, and left every neighbour at most this far.
        if (e.key != std::uint32_t(cost[from]) + (e.diagonal() ? diagonalCost : straightCost)) continue;
        const int px = int(from) % w, py = int(from) / w;
        // The neighbours in direction order, those on the map: 0, 2, 4, 6 straight, 1, 3, 5, 7 diagonal.
        if (!e.diagonal())
        {
            const int c = std::min(int(cost[from]) + straightCost, maxCost);
            auto straight = [&](std::uint32_t to, int d) {
                if (c >= cost[to]) return;
                cost[to] = std::uint16_t(c);
                stepIn[to] = std::int8_t(d);
                if (open[to]) pushBoth(to);
            };
            if (px > 0) straight(from - 1, 0);
            if (px + 1 < w) straight(from + 1, 2);
            if (py > 0) straight(from - std::uint32_t(w), 4);
            if (py + 1 < height) straight(from + std::uint32_t(w), 6);
        }
        else
        {
            const int c = std::min(int(cost[from]) + diagonalCost, maxCost);
            // Inlined by force: called four times an entry, it is the search's innermost step.
            auto diagonal = [&](int sx, int sy, int d) __attribute__((always_inline)) {
                const std::uint32_t to = std::uint32_t(int(from) + sx + sy * w);
                if (c >= cost[to]) return;
                if (walkable[to] && (!cornerOk(px + sx, py) || !cornerOk(px, py + sy))) return;
                cost[to] = std::uint16_t(c);
                stepIn[to] = std::int8_t(d);
                if (open[to]) pushBoth(to);
            };
            if (px > 0 && py + 1 < height) diagonal(-1, 1, 1);
            if (px + 1 < w && py + 1 < height) diagonal(1, 1, 3);
            if (px > 0 && py > 0) diagonal(-1, -1, 5);
            if (px + 1 < w && py > 0) diagonal(1, -1, 7);
        }
    }

    for (std::size_t i = 0; i < count; ++i)
    {
        GridNode &n = nodes[i];
        n.cost = cost[i];
        if (stepIn[i] < 0) continue;
        const int d = stepIn[i];
        GridNode &next = nodes[std::size_t(n.x - dx[d] + (n.y - dy[d]) * width)];
        n.next = &next;
        next.childFlags |= std::uint8_t(1u << d);
    }
    costs = std::move(cost);
}

NavGrid::GridNode *NavGrid::nodeAt(int x, int y)
{
    if (x < 0 || y < 0 || x >= width || y >= height) return nullptr;
    return &nodes[std::size_t(x + y * width)];
}

const NavGrid::GridNode *NavGrid::nodeAt(int x, int y) const { return const_cast<NavGrid *>(this)->nodeAt(x, y); }

NavGrid NavGrid::duplicate() const
{
    NavGrid copy;
    copy.targetX = targetX;
    copy.targetY = targetY;
    copy.nodes = nodes;
    for (GridNode &node : copy.nodes)
        if (node.next) node.next = copy.nodes.data() + (node.next - nodes.data());
    copy.width = width;
    copy.height = height;
    copy.rectW = rectW;
    copy.rectH = rectH;
    copy.singleTile = singleTile;
    copy.queue = queue;
    copy.pending = pending;
    copy.costs = costs;
    return copy;
}

bool NavGrid::isSeed(int x, int y) const
{
    if (singleTile) return x == targetX && y == targetY;
    const bool inRing = x >= targetX - 1 && x <= targetX + rectW && y >= targetY - 1 && y <= targetY + rectH;
    const bool inRect = x >= targetX && x < targetX + rectW && y >= targetY && y < targetY + rectH;
    return inRing && !inRect;
}

// Binary heap moves that carry the moving entry in a hole instead of swapping it at every level;
// the entries end where the swapping sift would put them.
// Inlined by force: every entry of a repair comes through here.
__attribute__((always_inline)) inline void NavGrid::push(Entry entry)
{
    std::size_t i = queue.size();
    queue.push_back(entry);
    Entry *heap = queue.data();
    while (i > 0)
    {
        const std::size_t parent = (i - 1) / 2;
        if (heap[parent].key <= entry.key) break;
        heap[i] = heap[parent];
        i = parent;
    }
    heap[i] = entry;
}

__attribute__((always_inline)) inline void NavGrid::pushEntries(std::uint32_t index, std::uint32_t cost, std::uint32_t mark)
{
    push({cost + straightCost, (index * 2) | mark});
    push({cost + diagonalCost, (index * 2 + 1) | mark});
}

NavGrid::Entry NavGrid::pop()
{
    Entry *heap = queue.data();
    const Entry top = heap[0];
    // The last entry fills the root's hole and leaves the vector at the end. The hole first runs
    // down the path of smaller children to a leaf, then the last entry climbs back up that path
    // past every entry of its key or more: the place, and so the heap, that sinking it from the
    // root would give, with one comparison a level on the way down instead of two.
    const std::size_t size = queue.size() - 1;
    const Entry last = heap[size];
    std::size_t i = 0, left = 1;
    for (; left + 1 < size; left = 2 * i + 1)
    {
        const std::size_t child = left + std::size_t(heap[left].key >= heap[left + 1].key);
        heap[i] = heap[child];
        i = child;
    }
    // A left child without a right one, the moving entry aside, ends the path.
    if (left < size)
    {
        heap[i] = heap[left];
        i = left;
    }
    while (i > 0)
    {
        const std::size_t parent = (i - 1) / 2;
        if (heap[parent].key < last.key) break;
        heap[i] = heap[parent];
        i = parent;
    }
    heap[i] = last;
    queue.pop_back();
    return top;
}

void NavGrid::update()
{
    if (!pending.empty()) invalidate();
    if (queue.empty()) return;
    // The packed grids read once per entry and neighbour: their sizes and starts are taken once.
    // Tiles beyond a shorter grid count as unset.
    const std::vector<bool> &walkableTiles = Walkability::walkable, &miningTiles = Map::myMiningAreaTiles;
    const std::size_t walkableCount = walkableTiles.size(), miningCount = miningTiles.size();
    const std::vector<bool>::const_iterator walkableBits = walkableTiles.begin(), miningBits = miningTiles.begin();
    auto walkableAt = [&](std::size_t i) { return i < walkableCount && walkableBits[std::ptrdiff_t(i)]; };
    auto openAt = [&](std::size_t i) { return walkableAt(i) && !(i < miningCount && miningBits[std::ptrdiff_t(i)]); };
    const MapSpecificOverride *override = Map::mapSpecificOverride.get();
    GridNode *const base = nodes.data();
    std::uint16_t *const cost = costs.data();
    const int w = width;
    auto cornerOk = [&](int x, int y) { return walkableAt(std::size_t(x + y * w)) || (override && override->canCutCorner(x, y)); };
    // The step from p, reached at cost c, to its neighbour in direction D, which is on the map: a
    // lower cost takes p as the neighbour's next, moving the child flag from its former next. The
    // direction is a constant of each call, so the straight and the diagonal steps each get their
    // own code with the neighbour's offset built in.
    auto relax = [&]<int D>(GridNode *p, std::size_t from, int c) __attribute__((always_inline)) {
        const std::size_t index = std::size_t(std::ptrdiff_t(from) + dx[D] + std::ptrdiff_t(dy[D]) * w);
        if (c >= cost[index]) return;
        GridNode *n = base + index;
        if constexpr (D & 1)
            if (walkableAt(index) && (!cornerOk(n->x, p->y) || !cornerOk(p->x, n->y))) return;
        n->cost = std::uint16_t(c);
        cost[index] = std::uint16_t(c);
        if (n->next != p)
        {
            if (GridNode *old = n->next) old->childFlags &= std::uint8_t(~(1u << directionBetween(*old, *n)));
            n->next = p;
            p->childFlags |= std::uint8_t(1u << D);
        }
        if (openAt(index)) pushEntries(std::uint32_t(index), std::uint32_t(c), Entry::passableMark);
    };
    // Near the map's edges a neighbour may be off the map.
    auto relaxOnMap = [&]<int D>(GridNode *p, std::size_t from, int c) __attribute__((always_inline)) {
        const int nx = p->x + dx[D], ny = p->y + dy[D];
        if (nx >= 0 && ny >= 0 && nx < w && ny < height) relax.template operator()<D>(p, from, c);
    };
    while (!queue.empty())
    {
        const Entry e = pop();
        const std::size_t from = e.index();
        GridNode *node = base + from;
        const int nodeCost = cost[from];
        // An entry this loop queued was for a passable node with a cost, and costs only fall in
        // the loop; the others are checked.
        if (!e.knownPassable() && (nodeCost == unreached || !openAt(from))) continue;
        // An entry queued before its node's cost fell relaxes nothing: the entry of the lower cost
        // was queued when the cost fell, popped before this one with its smaller key, and left
        // every neighbour at most as far as this one would.
        const int stepCost = e.diagonal() ? diagonalCost : straightCost;
        if (e.key > std::uint32_t(nodeCost) + std::uint32_t(stepCost)) continue;
        const int c = std::min(nodeCost + stepCost, maxCost);
        const int px = node->x, py = node->y;
        // The neighbours in direction order. Away from the map's edges every neighbour is on the map.
        const bool inside = unsigned(px - 1) < unsigned(w - 2) && unsigned(py - 1) < unsigned(height - 2);
        // Each direction of the four a constant, in order, so that each gets its own code.
        auto relaxAll = [&]<int... D>(std::integer_sequence<int, D...>) __attribute__((always_inline)) {
            if (inside)
                (relax.template operator()<D>(node, from, c), ...);
            else
                (relaxOnMap.template operator()<D>(node, from, c), ...);
        };
        if (e.diagonal())
            relaxAll(std::integer_sequence<int, 1, 3, 5, 7>{});
        else
            relaxAll(std::integer_sequence<int, 0, 2, 4, 6>{});
    }
}

void NavGrid::addPendingTile(int x, int y)
{
    if (x < 0 || y < 0 || x >= width || y >= height) return;
    pending.push_back(std::uint32_t(x + y * width));
    // A grid nobody reads for a long game keeps no more than one entry a tile.
    if (pending.size() > nodes.size())
    {
        std::sort(pending.begin(), pending.end());
        pending.erase(std::unique(pending.begin(), pending.end()), pending.end());
    }
}

void NavGrid::onTilesBlocked(int x, int y, int w, int h)
{
    for (int ty = y; ty < y + h; ++ty)
        for (int tx = x; tx < x + w; ++tx) addPendingTile(tx, ty);

    // Diagonal steps that went round a corner of the rectangle are no longer allowed.
    struct Corner
    {
        int x, y, direction;
    };
    const Corner corners[8] = {{x, y - 1, 1},     {x + w - 1, y - 1, 3},     {x + w, y, 5},         {x - 1, y, 7},
                               {x + w, y + h - 1, 1}, {x - 1, y + h - 1, 3}, {x, y + h, 5}, {x + w - 1, y + h, 7}};
    for (const Corner &c : corners)
        if (const GridNode *n = nodeAt(c.x, c.y); n && (n->childFlags & (1u << c.direction))) addPendingTile(c.x, c.y);
}

void NavGrid::addPending(const std::set<BWAPI::TilePosition> &tiles)
{
    for (const auto &t : tiles) addPendingTile(t.x, t.y);
}

void NavGrid::invalidate()
{
    // Breadth-first down the links from the pending tiles: every node reached is reset. Which
    // nodes are reset does not depend on the order they are reached in: each has one next.
    std::vector<std::uint32_t> &reached = invalidationScratch.reached;
    reached.assign(pending.begin(), pending.end());
    pending.clear();
    // Each reset node marks the tiles around it, itself among them, in a grid of marks stored
    // column by column with a margin of one tile all round, so that a node on the map's edge marks
    // without a bounds check and the tiles come out of the marks in tile order (x, then y) by
    // reading them straight through. The marks are all clear between repairs.
    const std::size_t columnHeight = std::size_t(height) + 2;
    std::vector<std::uint8_t> &marks = invalidationScratch.marks;
    if (marks.size() < (std::size_t(width) + 2) * columnHeight) marks.resize((std::size_t(width) + 2) * columnHeight);
    std::uint8_t *const columnMarks = marks.data();
    bool anyReset = false;
    int minX = width, minY = height, maxX = -1, maxY = -1;
    // A child flag is only ever set toward a neighbour on the map, so its node is found by index.
    std::ptrdiff_t step[8];
    for (int d = 0; d < 8; ++d) step[d] = dx[d] + std::ptrdiff_t(dy[d]) * width;
    GridNode *const base = nodes.data();
    for (std::size_t next = 0; next < reached.size(); ++next)
    {
        const std::uint32_t index = reached[next];
        GridNode *node = base + index;
        for (unsigned bits = node->childFlags; bits; bits &= bits - 1)
        {
            const std::uint32_t childIndex = std::uint32_t(std::ptrdiff_t(index) + step[std::countr_zero(bits)]);
            GridNode *child = base + childIndex;
            if (child->next != node) continue;
            child->cost = unreached;
            costs[childIndex] = unreached;
            child->next = nullptr;
            reached.push_back(childIndex);
            anyReset = true;
            // The child's own children are read when the walk comes to it: asked for now, they
            // are in the cache by then instead of each costing a wait on memory.
            for (unsigned grand = child->childFlags; grand; grand &= grand - 1)
                __builtin_prefetch(child + step[std::countr_zero(grand)]);
            const int x = child->x, y = child->y;
            // Column x + 1 of the marks holds the map's column x, row y + 1 its row y.
            std::uint8_t *mark = columnMarks + std::size_t(x) * columnHeight + std::size_t(y);
            std::memset(mark, 1, 3);
            std::memset(mark + columnHeight, 1, 3);
            std::memset(mark + 2 * columnHeight, 1, 3);
            minX = std::min(minX, x);
            maxX = std::max(maxX, x);
            minY = std::min(minY, y);
            maxY = std::max(maxY, y);
        }
        node->childFlags = 0;
    }
    if (!anyReset) return;

    // The tiles around the reset nodes, each once and in tile order, which is the order the repair
    // has always taken them in; read column by column over the marks' bounding box, which leaves
    // the marks clear again. A tile keeps its route exactly when it has a cost: a reset node has
    // none, a goal tile has 0 and no next, and every other node with a cost has its next. A Nexus
    // beside a grid's target resets most of the grid, and sorting that many nodes took longer than
    // the repair. The margin's marks are only cleared.
    const int firstX = std::max(minX - 1, 0), lastX = std::min(maxX + 1, width - 1);
    const int firstY = std::max(minY - 1, 0), lastY = std::min(maxY + 1, height - 1);
    for (int x = minX - 1; x <= maxX + 1; ++x)
    {
        std::uint8_t *column = columnMarks + std::size_t(x + 1) * columnHeight;
        if (x < firstX || x > lastX)
        {
            std::memset(column + (minY - 1 + 1), 0, std::size_t(maxY - minY + 3));
            continue;
        }
        column[firstY] = 0; // the margin above the map, when the box reaches it
        column[lastY + 2] = 0; // and below it
        for (int y = firstY; y <= lastY; ++y)
        {
            if (!column[y + 1]) continue;
            column[y + 1] = 0;
            const std::uint32_t index = std::uint32_t(x + y * width);
            if (costs[index] != unreached) pushEntries(index, costs[index]);
        }
    }
}

void NavGrid::onTilesFreed(int x, int y, int w, int h)
{
    // The tiles in the order a set of them would give.
    std::vector<BWAPI::TilePosition> &tiles = reseedScratch.tiles;
    tiles.clear();
    for (int tx = x; tx < x + w; ++tx)
        for (int ty = y; ty < y + h; ++ty) tiles.emplace_back(tx, ty);
    reseedInOrder(tiles);
}

void NavGrid::reseed(const std::set<BWAPI::TilePosition> &tiles)
{
    std::vector<BWAPI::TilePosition> &ordered = reseedScratch.tiles;
    ordered.assign(tiles.begin(), tiles.end());
    reseedInOrder(ordered);
}

void NavGrid::reseedInOrder(const std::vector<BWAPI::TilePosition> &tiles)
{
    // The neighbours are taken in tile order, each once, as from a set of them.
    std::vector<BWAPI::TilePosition> &neighbours = reseedScratch.neighbours;
    neighbours.clear();
    for (const auto &t : tiles)
    {
        GridNode *n = nodeAt(t.x, t.y);
        if (!n) continue;
        if (isSeed(t.x, t.y))
        {
            // A goal tile stays a goal: it starts from 0 again rather than from its neighbours.
            n->cost = 0;
            costs[indexOf(n)] = 0;
            n->next = nullptr;
            pushEntries(n);
            continue;
        }
        n->cost = unreached;
        costs[indexOf(n)] = unreached;
        n->next = nullptr;
        for (int d = 0; d < 8; ++d)
            if (nodeAt(t.x + dx[d], t.y + dy[d])) neighbours.emplace_back(t.x + dx[d], t.y + dy[d]);
    }
    std::sort(neighbours.begin(), neighbours.end());
    neighbours.erase(std::unique(neighbours.begin(), neighbours.end()), neighbours.end());
    for (const auto &t : neighbours)
    {
        GridNode *n = nodeAt(t.x, t.y);
        if (n->next || (n->cost == 0 && isSeed(t.x, t.y))) pushEntries(n);
    }
}
