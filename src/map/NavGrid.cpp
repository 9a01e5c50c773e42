#include "map/NavGrid.h"

#include "map/Map.h"
#include "map/Walkability.h"

#include <algorithm>
#include <deque>

namespace
{
    // Direction codes from a node to the neighbour it relaxes; odd codes are diagonal.
    constexpr int dx[8] = {-1, -1, 1, 1, 0, -1, 0, 1};
    constexpr int dy[8] = {0, 1, 0, 1, -1, -1, 1, -1};
    constexpr int straightDirections[4] = {0, 2, 4, 6};
    constexpr int diagonalDirections[4] = {1, 3, 5, 7};
    // Children are collected in this order during invalidation.
    constexpr int childOrder[8] = {1, 3, 5, 7, 0, 2, 4, 6};

    // Costs stay below the unreached marker however long the route.
    constexpr int maxCost = NavGrid::unreached - 1;

    bool gridSet(const std::vector<bool> &grid, int index) { return std::size_t(index) < grid.size() && grid[std::size_t(index)]; }
}

NavGrid::NavGrid(int x, int y, int w, int h)
    : targetX(x), targetY(y), width(Map::width), height(Map::height), rectW(w), rectH(h)
{
    nodes.resize(std::size_t(width) * std::size_t(height));
    for (int ty = 0; ty < height; ++ty)
        for (int tx = 0; tx < width; ++tx)
        {
            GridNode &n = nodes[std::size_t(tx + ty * width)];
            n.x = std::uint16_t(tx);
            n.y = std::uint16_t(ty);
            n.ix = tx;
            n.iy = ty;
        }

    singleTile = !(w >= 0 && w < width && h >= 0 && h < height);
    if (singleTile)
        seed(x, y);
    else
    {
        for (int i = -1; i <= w; ++i)
        {
            seed(x + i, y - 1);
            seed(x + i, y + h);
        }
        for (int i = 0; i < h; ++i)
        {
            seed(x - 1, y + i);
            seed(x + w, y + i);
        }
    }
    update();
}

NavGrid::GridNode *NavGrid::nodeAt(int x, int y)
{
    if (x < 0 || y < 0 || x >= width || y >= height) return nullptr;
    return &nodes[std::size_t(x + y * width)];
}

const NavGrid::GridNode *NavGrid::nodeAt(int x, int y) const { return const_cast<NavGrid *>(this)->nodeAt(x, y); }

bool NavGrid::isSeed(int x, int y) const
{
    if (singleTile) return x == targetX && y == targetY;
    const bool inRing = x >= targetX - 1 && x <= targetX + rectW && y >= targetY - 1 && y <= targetY + rectH;
    const bool inRect = x >= targetX && x < targetX + rectW && y >= targetY && y < targetY + rectH;
    return inRing && !inRect;
}

void NavGrid::seed(int x, int y)
{
    GridNode *n = nodeAt(x, y);
    if (!n) return;
    n->cost = 0;
    n->next = nullptr;
    pushEntries(n);
}

bool NavGrid::passable(const GridNode &node) const
{
    const int index = node.ix + node.iy * width;
    return gridSet(Walkability::walkable, index) && !gridSet(Map::myMiningAreaTiles, index);
}

void NavGrid::pushEntries(GridNode *node)
{
    push({false, node, std::uint32_t(node->cost) + straightCost});
    push({true, node, std::uint32_t(node->cost) + diagonalCost});
}

void NavGrid::push(Entry entry)
{
    queue.push_back(entry);
    std::size_t i = queue.size() - 1;
    while (i > 0)
    {
        const std::size_t parent = (i - 1) / 2;
        if (queue[parent].key <= queue[i].key) break;
        std::swap(queue[parent], queue[i]);
        i = parent;
    }
}

NavGrid::Entry NavGrid::pop()
{
    const Entry top = queue.front();
    queue.front() = queue.back();
    queue.pop_back();
    std::size_t i = 0;
    const std::size_t size = queue.size();
    while (true)
    {
        const std::size_t left = 2 * i + 1, right = left + 1;
        if (left >= size) break;
        std::size_t child = left;
        if (right < size && queue[left].key >= queue[right].key) child = right;
        if (queue[i].key <= queue[child].key) break;
        std::swap(queue[i], queue[child]);
        i = child;
    }
    return top;
}

void NavGrid::relax(GridNode *p, int d)
{
    GridNode *n = nodeAt(p->ix + dx[d], p->iy + dy[d]);
    if (!n) return;
    const bool diagonal = d & 1;
    const int c = std::min(int(p->cost) + (diagonal ? diagonalCost : straightCost), maxCost);
    if (c >= n->cost) return;
    if (diagonal && Walkability::isWalkable(n->ix, n->iy))
    {
        auto cornerOk = [](int x, int y) {
            return Walkability::isWalkable(x, y) || (Map::mapSpecificOverride && Map::mapSpecificOverride->canCutCorner(x, y));
        };
        if (!cornerOk(n->ix, p->iy) || !cornerOk(p->ix, n->iy)) return;
    }
    n->cost = std::uint16_t(c);
    if (n->next != p)
    {
        if (GridNode *old = n->next)
            for (int back = 0; back < 8; ++back)
                if (nodeAt(old->ix + dx[back], old->iy + dy[back]) == n) old->childFlags &= std::uint8_t(~(1u << back));
        n->next = p;
        p->childFlags |= std::uint8_t(1u << d);
    }
    if (passable(*n)) pushEntries(n);
}

void NavGrid::update()
{
    if (!pending.empty()) invalidate();
    while (!queue.empty())
    {
        const Entry e = pop();
        GridNode *node = e.node;
        if (node->cost == unreached || !passable(*node)) continue;
        for (int d : e.diagonal ? diagonalDirections : straightDirections) relax(node, d);
    }
}

void NavGrid::onTilesBlocked(int x, int y, int w, int h)
{
    for (int ty = y; ty < y + h; ++ty)
        for (int tx = x; tx < x + w; ++tx)
            if (nodeAt(tx, ty)) pending.insert(BWAPI::TilePosition(tx, ty));

    // Diagonal steps that went round a corner of the rectangle are no longer allowed.
    struct Corner
    {
        int x, y, direction;
    };
    const Corner corners[8] = {{x, y - 1, 1},     {x + w - 1, y - 1, 3},     {x + w, y, 5},         {x - 1, y, 7},
                               {x + w, y + h - 1, 1}, {x - 1, y + h - 1, 3}, {x, y + h, 5}, {x + w - 1, y + h, 7}};
    for (const Corner &c : corners)
        if (const GridNode *n = nodeAt(c.x, c.y); n && (n->childFlags & (1u << c.direction)))
            pending.insert(BWAPI::TilePosition(c.x, c.y));
}

void NavGrid::addPending(const std::set<BWAPI::TilePosition> &tiles)
{
    for (const auto &t : tiles)
        if (nodeAt(t.x, t.y)) pending.insert(t);
}

void NavGrid::invalidate()
{
    std::deque<GridNode *> open;
    for (const auto &t : pending) open.push_back(nodeAt(t.x, t.y));

    std::vector<GridNode *> resetNodes;
    while (!open.empty())
    {
        GridNode *node = open.front();
        open.pop_front();
        for (int d : childOrder)
        {
            if (!(node->childFlags & (1u << d))) continue;
            GridNode *child = nodeAt(node->ix + dx[d], node->iy + dy[d]);
            if (!child || child->next != node) continue;
            child->cost = unreached;
            child->next = nullptr;
            resetNodes.push_back(child);
            open.push_back(child);
        }
        node->childFlags = 0;
    }

    std::set<BWAPI::TilePosition> border;
    for (const GridNode *n : resetNodes)
        for (int d = 0; d < 8; ++d)
            if (nodeAt(n->ix + dx[d], n->iy + dy[d])) border.insert(BWAPI::TilePosition(n->ix + dx[d], n->iy + dy[d]));
    for (const auto &t : border)
    {
        GridNode *n = nodeAt(t.x, t.y);
        if (n->next || (n->cost == 0 && isSeed(t.x, t.y))) pushEntries(n);
    }
    pending.clear();
}

void NavGrid::onTilesFreed(int x, int y, int w, int h)
{
    std::set<BWAPI::TilePosition> tiles;
    for (int ty = y; ty < y + h; ++ty)
        for (int tx = x; tx < x + w; ++tx) tiles.insert(BWAPI::TilePosition(tx, ty));
    reseed(tiles);
}

void NavGrid::reseed(const std::set<BWAPI::TilePosition> &tiles)
{
    std::set<BWAPI::TilePosition> neighbours;
    for (const auto &t : tiles)
    {
        GridNode *n = nodeAt(t.x, t.y);
        if (!n) continue;
        if (isSeed(t.x, t.y))
        {
            // A goal tile stays a goal: it starts from 0 again rather than from its neighbours.
            n->cost = 0;
            n->next = nullptr;
            pushEntries(n);
            continue;
        }
        n->cost = unreached;
        n->next = nullptr;
        for (int d = 0; d < 8; ++d)
            if (nodeAt(t.x + dx[d], t.y + dy[d])) neighbours.insert(BWAPI::TilePosition(t.x + dx[d], t.y + dy[d]));
    }
    for (const auto &t : neighbours)
    {
        GridNode *n = nodeAt(t.x, t.y);
        if (n->next || (n->cost == 0 && isSeed(t.x, t.y))) pushEntries(n);
    }
}
