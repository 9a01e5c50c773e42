// The navigation grids of a real map's start-up against the search written as plainly as its
// definition reads: the nodes themselves, a binary heap that swaps entries, and relaxation that
// keeps the child flags as it goes. Ties between equal costs decide the links, so every cost,
// link and flag must come out the same, in both grids of every pair.
#include "MapTestSupport.h"

#include "map/Base.h"
#include "map/Choke.h"
#include "map/Map.h"
#include "map/MapSpecificOverride.h"
#include "map/NavGrid.h"
#include "map/PathFinding.h"
#include "map/Walkability.h"

#include <BWAPI/Game.h>
#include <BWAPI/Player.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

namespace
{
    // Links are indexes into the node vector. Bit d of flags is set while the neighbour in
    // direction d has this node as its next.
    struct PlainNode
    {
        int cost = NavGrid::unreached;
        int next = -1; // node index
        unsigned flags = 0;
    };

    // One entry stands for all four straight or all four diagonal steps out of a node. Its key is
    // the cost those steps give, so tiles are settled in order of cost: a goal's neighbours at 32
    // and 45, a tile two straight steps away at 64.
    struct PlainEntry
    {
        bool diagonal;
        int node;
        unsigned key;
    };

    class PlainSearch
    {
    public:
        // Runs the whole search, reading Map and Walkability as they are now, so it must be built
        // while they still match what the compared grid was built from.
        PlainSearch(int x, int y, int w, int h) : width(Map::width), height(Map::height), nodes(std::size_t(width * height))
        {
            // A rectangle smaller than the map gets a ring of goals around it: 4 by 3 at (10, 10)
            // gives the ring from (9, 9) to (14, 13). A side as long as the map's or longer, such
            // as 1000, makes (x, y) itself the only goal.
            if (w >= 0 && w < width && h >= 0 && h < height)
            {
                // These rows include the corners and the columns below leave them out, so no tile
                // is seeded twice: 6 + 6 + 3 + 3 = 18 goals for 4 by 3, before clipping at the
                // map's edge.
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
            else
                seed(x, y);
            while (!heap.empty())
            {
                const PlainEntry e = pop();
                // Seeding does not test passability, so a goal on a blocked or mining-area tile is
                // dropped here: it keeps cost 0 but nothing spreads from it.
                if (nodes[std::size_t(e.node)].cost == NavGrid::unreached || !passable(e.node)) continue;
                for (int d : e.diagonal ? std::vector<int>{1, 3, 5, 7} : std::vector<int>{0, 2, 4, 6}) relax(e.node, d);
            }
        }

        int width, height;
        std::vector<PlainNode> nodes;

    private:
        // Even directions are straight and odd ones diagonal, which the search loop and relax both
        // rely on; the order also gives the bit numbers in flags.
        static constexpr int dx[8] = {-1, -1, 1, 1, 0, -1, 0, 1};
        static constexpr int dy[8] = {0, 1, 0, 1, -1, -1, 1, -1};
        std::vector<PlainEntry> heap;

        bool onMap(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height; }
        bool passable(int i) const
        {
            const bool mining = std::size_t(i) < Map::myMiningAreaTiles.size() && Map::myMiningAreaTiles[std::size_t(i)];
            return Walkability::isWalkable(i % width, i / width) && !mining;
        }

        void push(PlainEntry e)
        {
            heap.push_back(e);
            // Moves up only past a strictly larger key, so a new entry stays below an equal
            // parent.
            for (std::size_t i = heap.size() - 1; i > 0 && heap[(i - 1) / 2].key > heap[i].key; i = (i - 1) / 2)
                std::swap(heap[(i - 1) / 2], heap[i]);
        }

        PlainEntry pop()
        {
            const PlainEntry top = heap.front();
            heap.front() = heap.back();
            heap.pop_back();
            for (std::size_t i = 0;;)
            {
                std::size_t child = 2 * i + 1;
                if (child >= heap.size()) break;
                // Of two equal children the right one moves up. Taking the left would still keep a
                // valid heap, but ties would pop in another order and links could change.
                if (child + 1 < heap.size() && heap[child].key >= heap[child + 1].key) ++child;
                if (heap[i].key <= heap[child].key) break;
                std::swap(heap[i], heap[child]);
                i = child;
            }
            return top;
        }

        void pushBoth(int i)
        {
            push({false, i, unsigned(nodes[std::size_t(i)].cost) + 32});
            push({true, i, unsigned(nodes[std::size_t(i)].cost) + 45});
        }

        void seed(int x, int y)
        {
            if (!onMap(x, y)) return;
            nodes[std::size_t(x + y * width)].cost = 0;
            nodes[std::size_t(x + y * width)].next = -1;
            pushBoth(x + y * width);
        }

        void relax(int p, int d)
        {
            const int px = p % width, py = p / width, nx = px + dx[d], ny = py + dy[d];
            if (!onMap(nx, ny)) return;
            const int n = nx + ny * width;
            PlainNode &node = nodes[std::size_t(n)];
            // Held one below unreached, so a very distant tile still counts as reached.
            const int c = std::min(nodes[std::size_t(p)].cost + (d % 2 ? 45 : 32), NavGrid::unreached - 1);
            // An equal cost is refused, so the first parent to offer the lowest cost keeps the
            // link.
            if (c >= node.cost) return;
            auto cornerOk = [](int x, int y) {
                return Walkability::isWalkable(x, y) || (Map::mapSpecificOverride && Map::mapSpecificOverride->canCutCorner(x, y));
            };
            // From (5, 5) to (6, 6), both (6, 5) and (5, 6) must be walkable or allowed by the
            // map. An unwalkable target skips this test, so it can take a diagonal link as its way
            // out.
            if (d % 2 && Walkability::isWalkable(nx, ny) && (!cornerOk(nx, py) || !cornerOk(px, ny))) return;
            node.cost = c;
            // Links and flags must stay each other's inverse: a parent left behind loses its bit,
            // found by trying the eight directions from it, before p gains its own.
            if (node.next != p)
            {
                if (node.next >= 0)
                    for (int back = 0; back < 8; ++back)
                    {
                        const int ox = node.next % width + dx[back], oy = node.next / width + dy[back];
                        if (onMap(ox, oy) && ox + oy * width == n) nodes[std::size_t(node.next)].flags &= ~(1u << back);
                    }
                node.next = p;
                nodes[std::size_t(p)].flags |= 1u << d;
            }
            // An impassable tile gets a cost and a link out but is not expanded, so no route
            // crosses it.
            if (passable(n)) pushBoth(n);
        }
    };

    ::testing::AssertionResult sameAsPlain(const NavGrid &grid, const PlainSearch &plain)
    {
        if (grid.nodes.size() != plain.nodes.size()) return ::testing::AssertionFailure() << "node count";
        for (std::size_t i = 0; i < grid.nodes.size(); ++i)
        {
            const NavGrid::GridNode &n = grid.nodes[i];
            // The grid links by pointer, so the link becomes an index here, with -1 for none.
            const int next = n.next ? int(n.next - grid.nodes.data()) : -1;
            const PlainNode &p = plain.nodes[i];
            if (n.cost != p.cost || next != p.next || n.childFlags != p.flags || n.x != int(i) % plain.width ||
                n.y != int(i) / plain.width)
                return ::testing::AssertionFailure() << "tile (" << int(i) % plain.width << ", " << int(i) / plain.width << "): cost "
                                                     << n.cost << " vs " << p.cost << ", next " << next << " vs " << p.next
                                                     << ", flags " << int(n.childFlags) << " vs " << p.flags;
        }
        return ::testing::AssertionSuccess();
    }

    class NavGridSearch : public testing::TestWithParam<const char *>
    {
    };
}

TEST_P(NavGridSearch, StartUpGridsEqualThePlainSearch)
{
    auto map = MapTest::realMap(GetParam());
    if (!map) GTEST_SKIP() << "real maps not available";
    MapTest::GameFixture fixture(std::move(*map));
    PathFinding::reset();
    fixture.initializeMap();
    PathFinding::initialize();

    // The arguments each grid was built with, as the start-up chose them: first insertion wins.
    std::map<std::pair<int, int>, std::pair<int, int>> sizes;
    // Keys are the tile of the centre: (288, 336) gives (9, 10). Bases go in first, so on a shared
    // tile the 4 by 3 ring wins over the choke's single goal.
    for (const Base *base : Map::bases) sizes.try_emplace({base->centre.x / 32, base->centre.y / 32}, 4, 3);
    for (const auto &[cp, choke] : Map::chokes) sizes.try_emplace({choke->centre.x / 32, choke->centre.y / 32}, 1000, 1000);

    ASSERT_FALSE(PathFinding::navGrids.empty());
    for (const auto &[key, pair] : PathFinding::navGrids)
    {
        SCOPED_TRACE("grid toward (" + std::to_string(key.first) + ", " + std::to_string(key.second) + ")");
        const auto [w, h] = sizes.at(key);
        const PlainSearch plain(key.first, key.second, w, h);
        EXPECT_TRUE(sameAsPlain(pair.first, plain));
        EXPECT_TRUE(sameAsPlain(pair.second, plain));
        // Catches a copy whose links still point into the first grid's nodes.
        const NavGrid::GridNode *begin = pair.second.nodes.data(), *end = begin + pair.second.nodes.size();
        EXPECT_TRUE(std::all_of(begin, end, [&](const NavGrid::GridNode &n) { return !n.next || (n.next >= begin && n.next < end); }))
            << "the second grid links into its own nodes";
    }
    PathFinding::navGrids.clear();
}

// Destination has a map override; Heartbreak Ridge is not square.
INSTANTIATE_TEST_SUITE_P(Maps, NavGridSearch, testing::Values("FightingSpirit", "Destination", "HeartbreakRidge"));

// Grids built together as one batch: a key keeps the grid of its first target, also against a
// pair the map holds already, and every grid equals the plain search with its own arguments.
TEST(NavGridBatch, FirstTargetOfAKeyWins)
{
    auto map = MapTest::realMap("FightingSpirit");
    if (!map) GTEST_SKIP() << "real maps not available";
    MapTest::GameFixture fixture(std::move(*map));
    PathFinding::reset();
    fixture.initializeMap();
    // Drops the start-up's grids, since the count checked below covers only the pairs added here.
    PathFinding::reset();

    PathFinding::addNavGrids(40, 40, 4, 3);
    // Two of the five lose: (40, 40) to the pair added above and the second (60, 60) to the first
    // in this batch, which leaves 1 + 3 = 4 pairs.
    PathFinding::addNavGrids(std::vector<PathFinding::NavGridTarget>{
        {60, 60, 1000, 1000}, {40, 40, 1000, 1000}, {60, 60, 4, 3}, {20, 100, 4, 3}, {100, 20, 1000, 1000}});

    const struct
    {
        int x, y, w, h;
    } expected[] = {{40, 40, 4, 3}, {60, 60, 1000, 1000}, {20, 100, 4, 3}, {100, 20, 1000, 1000}};
    ASSERT_EQ(PathFinding::navGrids.size(), std::size(expected));
    for (const auto &e : expected)
    {
        SCOPED_TRACE("grid toward (" + std::to_string(e.x) + ", " + std::to_string(e.y) + ")");
        const auto it = PathFinding::navGrids.find({e.x, e.y});
        ASSERT_NE(it, PathFinding::navGrids.end());
        const PlainSearch plain(e.x, e.y, e.w, e.h);
        EXPECT_TRUE(sameAsPlain(it->second.first, plain));
        EXPECT_TRUE(sameAsPlain(it->second.second, plain));
    }
    PathFinding::navGrids.clear();
}
