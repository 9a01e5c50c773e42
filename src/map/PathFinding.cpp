/*
 * Answers how far apart two points are by ground, which chokes lie between them and where a unit
 * should head next. Distance and waypoint queries first try a navigation grid; failing that, they
 * use BWEM's path over areas and chokes, or a search limited to chokes the unit fits through.
 * Changes to tiles and mining areas are passed to both grids of every pair. findTilePath stands
 * apart: it searches single tiles in scratch arrays shared by all its calls, so it must not run on
 * two threads at once or be called again from its own callbacks.
 */
#include "map/PathFinding.h"

#include "map/Map.h"
#include "shell/Geo.h"

#include <BWAPI/Game.h>
#include <BWEM/Map.h>

#include "map/NavGridBuild.h"
#include "map/Walkability.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <queue>
#include <set>

namespace PathFinding
{
    // A std::map keeps its elements in place, so a pointer from getNavGrid stays good while
    // further grids are added, but not past reset.
    std::map<std::pair<int, int>, NavGridPair> navGrids;

    namespace
    {
        // Parent of every tile reached by the current tile search: valid where the tile's mark is the
        // current search's. Marks instead of clearing every parent at each search: the wall search
        // runs hundreds of short searches in one frame, and clearing the whole map each time was a
        // large share of them.
        std::vector<BWAPI::TilePosition> tileParents;
        std::vector<std::uint32_t> tileSearchMarks;
        // 0 stands for a tile no search has touched, so a running search has a mark of at least 1.
        std::uint32_t tileSearchMark = 0;
        int mapWidth = 0;
        int mapHeight = 0;
        long tileSearchCounter = 0;
        const BWAPI::TilePosition noParent(1000, 1000);

        BWAPI::Game &game() { return *BWAPI::BroodwarPtr; }

        // Tried in this order, so nearer tiles win: straight neighbours, diagonal ones, two tiles
        // straight, then two tiles one way and one the other.
        constexpr BWAPI::Position offsets[20] = {{-32, 0},   {0, -32},  {32, 0},   {0, 32},   {-32, -32}, {32, -32}, {32, 32},
                                                 {-32, 32},  {-64, 0},  {0, -64},  {64, 0},   {0, 64},    {-64, -32}, {-32, -64},
                                                 {32, -64},  {64, -32}, {64, 32},  {32, 64},  {-32, 64},  {-64, 32}};

        bool validPosition(int x, int y) { return x >= 0 && y >= 0 && x < Map::widthPixels && y < Map::heightPixels; }
        const BWEM::Area *areaAt(int x, int y) { return BWEM::Map::Instance().GetArea(BWAPI::WalkPosition(x / 8, y / 8)); }

        // Width is tested first and binds every type. A worker then passes a choke whose own
        // blocked flag is set, while other types need both that flag and BWEM's to be clear. A
        // chokepoint without a Choke record lets nobody through.
        bool fits(const BWEM::ChokePoint *cp, BWAPI::UnitType type)
        {
            const Choke *choke = Map::chokeOf(cp);
            if (!choke || choke->width < unitSize(type)) return false;
            if (type.isWorker() && choke->blocked) return true;
            return !cp->Blocked() && !choke->blocked;
        }

        BWAPI::Position middleOf(const BWEM::ChokePoint *cp)
        {
            const BWAPI::WalkPosition m = cp->Pos(BWEM::ChokePoint::middle);
            return BWAPI::Position(m.x * 8, m.y * 8);
        }

        int approx(BWAPI::Position a, BWAPI::Position b) { return int(Geo::approxDistance(a.x - b.x, a.y - b.y)); }
    }

    void reset()
    {
        navGrids.clear();
        mapWidth = Map::width;
        mapHeight = Map::height;
        tileParents.assign(std::size_t(std::max(0, mapWidth * mapHeight)), noParent);
        tileSearchMarks.assign(tileParents.size(), 0);
        tileSearchMark = 0;
    }

    // Needs the bases, the chokes and our main choke to be known already: a choke that becomes the
    // main choke later gets no grid from here.
    void initialize()
    {
        reset();
        std::vector<NavGridTarget> targets;
        for (const Base *base : Map::bases) targets.push_back({base->centre.x / 32, base->centre.y / 32, 4, 3});
        const Choke *mainChoke = Map::getPlayerBases(game().self()).mainChoke;
        for (const auto &[cp, choke] : Map::chokes)
            if (choke && (choke == mainChoke || choke->analysed))
                targets.push_back({choke->centre.x / 32, choke->centre.y / 32, 1000, 1000});
        addNavGrids(targets);
    }

    void addNavGrids(const std::vector<NavGridTarget> &targets)
    {
        // The first target of a key wins, as one by one.
        std::vector<NavGridTarget> fresh;
        std::set<std::pair<int, int>> keys;
        // Known keys are dropped before building, which spares the work and keeps the existing
        // pair with all the changes it has taken in. The builder keeps the order of fresh, so
        // index i joins each pair to its key.
        for (const NavGridTarget &t : targets)
            if (!navGrids.count({t.x, t.y}) && keys.insert({t.x, t.y}).second) fresh.push_back(t);
        std::vector<NavGridPair> pairs = buildNavGridPairs(fresh);
        for (std::size_t i = 0; i < fresh.size(); ++i) navGrids.emplace(std::pair(fresh[i].x, fresh[i].y), std::move(pairs[i]));
    }

    void addNavGrids(int x, int y, int w, int h)
    {
        addNavGrids(std::vector<NavGridTarget>{{x, y, w, h}});
    }

    // Both grids of a pair must get the same events, or they stop being alike. The footprint
    // starts at the given top-left tile.
    void onTilesBlocked(BWAPI::UnitType type, int tileX, int tileY)
    {
        for (auto &[key, pair] : navGrids)
        {
            pair.first.onTilesBlocked(tileX, tileY, type.tileWidth(), type.tileHeight());
            pair.second.onTilesBlocked(tileX, tileY, type.tileWidth(), type.tileHeight());
        }
    }

    void onTilesFreed(BWAPI::UnitType type, int tileX, int tileY)
    {
        for (auto &[key, pair] : navGrids)
        {
            pair.first.onTilesFreed(tileX, tileY, type.tileWidth(), type.tileHeight());
            pair.second.onTilesFreed(tileX, tileY, type.tileWidth(), type.tileHeight());
        }
    }

    // setBaseOwner calls this when we lose a base, after clearing its mining tiles; for a base we
    // gain it calls addPendingTiles instead.
    void onMiningAreaChanged(const std::set<BWAPI::TilePosition> &tiles)
    {
        for (auto &[key, pair] : navGrids)
        {
            pair.first.reseed(tiles);
            pair.second.reseed(tiles);
        }
    }

    void addPendingTiles(const std::set<BWAPI::TilePosition> &tiles)
    {
        for (auto &[key, pair] : navGrids)
        {
            pair.first.addPending(tiles);
            pair.second.addPending(tiles);
        }
    }

    NavGrid *getNavGrid(bool second, int x, int y)
    {
        // Division truncates toward zero: a point just left of or above the map is not tile 0.
        if (x < 0 || y < 0) return nullptr;
        // The key is the exact tile: (300, 250) looks up (9, 7). A point one tile away finds
        // nothing, even if it lies within the same target rectangle.
        const auto it = navGrids.find({x / 32, y / 32});
        if (it == navGrids.end()) return nullptr;
        NavGrid &grid = second ? it->second.second : it->second.first;
        // Every look-up through here brings the grid up to date first; code that reads navGrids
        // directly has to do so itself, as pathSatisfies does.
        grid.update();
        return &grid;
    }

    NavGrid *getNavGrid(int x, int y) { return getNavGrid(false, x, y); }

    // The 1 counts the centre pixel: a Dragoon reaches 15 left and 16 right, so its size is 15 +
    // 16 + 1 = 32.
    int unitSize(BWAPI::UnitType type)
    {
        return std::max(type.dimensionLeft() + type.dimensionRight(), type.dimensionUp() + type.dimensionDown()) + 1;
    }

    BWAPI::Position resolvePosition(int mode, int x, int y)
    {
        // Bit 1 wins over bit 2 and skips every test, so even a point off the map comes back
        // unchanged.
        if (mode & 1) return BWAPI::Position(x, y);
        if (validPosition(x, y) && areaAt(x, y)) return BWAPI::Position(x, y);
        if (mode & 2)
            for (const BWAPI::Position &o : offsets)
                if (validPosition(x + o.x, y + o.y) && areaAt(x + o.x, y + o.y)) return BWAPI::Position(x + o.x, y + o.y);
        return BWAPI::Positions::Invalid;
    }

    // Tries the grid toward the target first, whatever the mode and type, as that is a plain
    // look-up of the cost at the start's tile. Only without a grid, or when the start is not
    // reached in it, does the choke path decide.
    int getGroundDistance(int mode, int x1, int y1, int x2, int y2, BWAPI::UnitType type)
    {
        if (NavGrid *grid = getNavGrid(false, x2, y2))
        {
            // Off-map starts (the no-position value among them) count as not reached.
            const NavGrid::GridNode *node = grid->nodeAt(x1 / 32, y1 / 32);
            if (x1 >= 0 && y1 >= 0 && node && node->cost != NavGrid::unreached) return node->cost;
        }
        const BWAPI::Position p1 = resolvePosition(mode, x1, y1);
        const BWAPI::Position p2 = resolvePosition(mode, x2, y2);
        // A point that cannot be placed in an area gives the straight-line distance, not -1, so a
        // result here does not prove a ground route.
        if (p1 == BWAPI::Positions::Invalid || p2 == BWAPI::Positions::Invalid)
            return int(Geo::approxDistance(x1 - x2, y1 - y2));
        int length = -1;
        getChokePath(mode, x1, y1, x2, y2, type, &length);
        return length;
    }

    int getGroundDistance(int x1, int y1, int x2, int y2, BWAPI::UnitType type)
    {
        return getGroundDistance(0, x1, y1, x2, y2, type);
    }

    BWEM::CPPath getChokePath(int x1, int y1, int x2, int y2, BWAPI::UnitType type, int *length)
    {
        return getChokePath(0, x1, y1, x2, y2, type, length);
    }

    BWEM::CPPath getChokePath(int mode, int x1, int y1, int x2, int y2, BWAPI::UnitType type, int *length)
    {
        int ownLength = -1;
        // The path choice below needs somewhere to put the length even when the caller passes no
        // pointer.
        int &len = length ? *length : ownLength;
        len = -1;
        const BWAPI::Position p1 = resolvePosition(mode, x1, y1);
        const BWAPI::Position p2 = resolvePosition(mode, x2, y2);
        if (p1 == BWAPI::Positions::Invalid || p2 == BWAPI::Positions::Invalid) return {};
        BWEM::CPPath path = BWEM::Map::Instance().GetPath(p1, p2, &len);
        const bool libraryPathUsable = !Map::mapSpecificOverride || Map::mapSpecificOverride->canUseBwemPath(type);
        // If minChokeWidth already admits the type, BWEM's path is returned without testing its
        // chokes one by one, unless the map override forbids it for this type.
        if (Map::minChokeWidth >= unitSize(type) && libraryPathUsable) return path;
        // An empty path counts as not fitting. That hands two points in one area, or without a
        // route, to findChokePath, which tells them apart through the length.
        bool allFit = !path.empty();
        for (const auto *cp : path) allFit = allFit && fits(cp, type);
        if (!allFit) return findChokePath(mode, type, &len, p1.x, p1.y, p2.x, p2.y);
        return path;
    }

    // Dijkstra's search with chokes as nodes. An entry's cost is the distance from the start
    // through the middles of the chokes crossed so far, and its area is the one entered on passing
    // its choke.
    BWEM::CPPath findChokePath(int mode, BWAPI::UnitType type, int *length, int x1, int y1, int x2, int y2)
    {
        int ownLength = -1;
        int &len = length ? *length : ownLength;
        len = -1;
        const BWEM::Map &map = BWEM::Map::Instance();
        const BWAPI::WalkPosition w1(x1 / 8, y1 / 8), w2(x2 / 8, y2 / 8);
        const BWEM::Area *a1 = (mode & 1) ? map.GetNearestArea(w1) : map.GetArea(w1);
        const BWEM::Area *a2 = (mode & 1) ? map.GetNearestArea(w2) : map.GetArea(w2);
        if (!a1 || !a2) return {};
        const BWAPI::Position start(x1, y1), goal(x2, y2);
        if (a1 == a2)
        {
            // The path is empty here as it is on failure; only a length other than -1 shows that
            // the goal was reached.
            len = approx(start, goal);
            return {};
        }

        struct Entry
        {
            const BWEM::ChokePoint *cp;
            int cost;
            const BWEM::Area *area;
            const BWEM::ChokePoint *previous;
            long order;
            // Equal costs leave the heap in the order they were pushed, which keeps the result the
            // same from run to run.
            bool operator>(const Entry &o) const { return cost != o.cost ? cost > o.cost : order > o.order; }
        };
        std::priority_queue<Entry, std::vector<Entry>, std::greater<Entry>> heap;
        long order = 0;
        auto other = [](const BWEM::ChokePoint *cp, const BWEM::Area *a) {
            return cp->GetAreas().first == a ? cp->GetAreas().second : cp->GetAreas().first;
        };
        for (const auto *cp : a1->ChokePoints())
            if (fits(cp, type)) heap.push({cp, approx(start, middleOf(cp)), other(cp, a1), nullptr, order++});

        std::map<const BWEM::ChokePoint *, const BWEM::ChokePoint *> settled;
        while (!heap.empty())
        {
            const Entry e = heap.top();
            heap.pop();
            // A choke can be in the heap several times with different predecessors. The first one
            // popped is the cheapest, so later ones are dropped.
            if (!settled.try_emplace(e.cp, e.previous).second) continue;
            if (e.area == a2)
            {
                // With 300 from the start to choke A, 500 from A to B and 200 from B to the goal,
                // B is popped at 800, the length is 1000 and the path is A, B.
                len = e.cost + approx(middleOf(e.cp), goal);
                BWEM::CPPath path;
                for (const BWEM::ChokePoint *c = e.cp; c; c = settled[c]) path.insert(path.begin(), c);
                return path;
            }
            for (const auto *cp : e.area->ChokePoints())
                if (!settled.count(cp) && fits(cp, type))
                    heap.push({cp, e.cost + approx(middleOf(e.cp), middleOf(cp)), other(cp, e.area), e.cp, order++});
        }
        return {};
    }

    Choke *getNarrowChokeOnPath(int x1, int y1, int x2, int y2, BWAPI::UnitType type)
    {
        // Mode 2 lets an end just outside an area, such as on a blocked tile, move to a nearby
        // point instead of giving no path.
        for (const auto *cp : getChokePath(2, x1, y1, x2, y2, type))
            if (Choke *choke = Map::chokeOf(cp); choke && choke->analysed) return choke;
        return nullptr;
    }

    // The multiplier allows for detours on the ground; flyers ignore it and defaultFrames. 1000
    // pixels at speed 5 with 1.4 give 1000 * 1.4 / 5 = 280 frames.
    int expectedTravelTime(int mode, int defaultFrames, int x1, int y1, int x2, int y2, BWAPI::UnitType type,
                           double multiplier)
    {
        const double speed = type.topSpeed();
        if (speed < 0.0001) return 0;
        if (type.isFlyer()) return int(double(Geo::approxDistance(x1 - x2, y1 - y2)) / speed);
        const int d = getGroundDistance(mode, x1, y1, x2, y2, type);
        if (d == -1) return defaultFrames;
        return int(double(d) * multiplier / speed);
    }

    int expectedTravelTimeWithMargin(int mode, int x1, int y1, int x2, int y2, BWAPI::UnitType type)
    {
        return expectedTravelTime(mode, -1, x1, y1, x2, y2, type, 1.4);
    }

    BWAPI::Position getWaypoint(NavGrid *grid, int tiles, bool checkWalkable, int x, int y, int targetX, int targetY)
    {
        if (grid && x >= 0 && y >= 0)
        {
            const NavGrid::GridNode *node = grid->nodeAt(x / 32, y / 32);
            for (int step = 0; node && step < tiles; ++step) node = node->next;
            // Keeps the unit's offset within its tile: from (100, 70), a node at tile (5, 2) gives
            // (4 + 160, 6 + 64) = (164, 70). A route that ends before enough steps falls through
            // to the chokes.
            if (node) return BWAPI::Position(x % 32 + node->x * 32, y % 32 + node->y * 32);
        }

        int length = -1;
        const BWEM::CPPath path = getChokePath(0, x, y, targetX, targetY, BWAPI::UnitTypes::Protoss_Dragoon, &length);
        if (length == -1) return BWAPI::Positions::Invalid;

        BWAPI::Position aim(targetX, targetY);
        for (const auto *cp : path)
        {
            const Choke *choke = Map::chokeOf(cp);
            // A choke within 128 pixels is passed over, so a unit already at one aims for the
            // next, or for the target after the last.
            if (!choke || Geo::approxDistance(choke->centre.x - x, choke->centre.y - y) <= 128) continue;
            if (validPosition(choke->centre.x, choke->centre.y)) aim = choke->centre;
            break;
        }

        const BWAPI::Position v = Geo::scaleToLength(tiles * 32, aim.x - x, aim.y - y);
        if (v == BWAPI::Positions::Invalid) return BWAPI::Position(targetX, targetY);
        const BWAPI::Position p(x + v.x, y + v.y);
        if (!checkWalkable) return p;
        const int vLength = int(Geo::approxDistance(v.x, v.y));
        if (vLength <= 16) return p;
        // Samples the way every 16 pixels, half a tile, short of the end: a length of 64 tests 16,
        // 32 and 48.
        for (int step = 16; step < vLength; step += 16)
        {
            const BWAPI::Position s = Geo::scaleToLength(step, aim.x - x, aim.y - y);
            const int px = x + s.x, py = y + s.y;
            if (!validPosition(px, py) || !Walkability::isWalkable(px / 32, py / 32)) return BWAPI::Positions::Invalid;
        }
        return p;
    }

    bool pathSatisfies(const std::function<bool(const NavGrid::GridNode &)> &predicate, int tileX, int tileY,
                       int targetTileX, int targetTileY)
    {
        const auto it = navGrids.find({targetTileX, targetTileY});
        if (it == navGrids.end()) return true;
        NavGrid &grid = it->second.first;
        grid.update();
        const NavGrid::GridNode *node = grid.nodeAt(tileX, tileY);
        if (!node) return false; // a start off the map has no route
        // The starting node is tested too. A route that breaks off before the cost falls below 90
        // fails, even if every node on it passed.
        for (int steps = 0; node->cost >= 90; ++steps)
        {
            // Bounds the walk along the next pointers; a route still going after 1000 nodes is
            // accepted.
            if (steps >= 1000) return true;
            if (!node->next || !predicate(*node)) return false;
            node = node->next;
        }
        return true;
    }

    std::vector<BWAPI::TilePosition> findTilePath(const std::function<bool(const TileSearchEntry &)> &reached, int extra,
                                                  BWAPI::TilePosition start, BWAPI::TilePosition goal,
                                                  const std::function<bool(int x, int y)> &passable)
    {
        // Covers a search made before reset or after the map size changed; the indexing below
        // relies on arrays of exactly width x height.
        if (mapWidth != Map::width || mapHeight != Map::height || tileParents.size() != std::size_t(mapWidth * mapHeight))
        {
            mapWidth = Map::width;
            mapHeight = Map::height;
            tileParents.assign(std::size_t(std::max(0, mapWidth * mapHeight)), noParent);
            tileSearchMarks.assign(tileParents.size(), 0);
        }
        // When the counter wraps to 0, old marks could match new searches, so all are wiped and
        // counting restarts at 1.
        if (++tileSearchMark == 0)
        {
            std::fill(tileSearchMarks.begin(), tileSearchMarks.end(), 0);
            tileSearchMark = 1;
        }
        auto onGrid = [](int x, int y) { return x >= 0 && y >= 0 && x < mapWidth && y < mapHeight; };
        if (!onGrid(start.x, start.y)) return {};
        auto parentOf = [](int x, int y) -> BWAPI::TilePosition & { return tileParents[std::size_t(x + y * mapWidth)]; };
        auto reachedBefore = [](int x, int y) { return tileSearchMarks[std::size_t(x + y * mapWidth)] == tileSearchMark; };
        auto setParent = [](int x, int y, BWAPI::TilePosition parent) {
            tileSearchMarks[std::size_t(x + y * mapWidth)] = tileSearchMark;
            tileParents[std::size_t(x + y * mapWidth)] = parent;
        };
        auto h = [&goal](int x, int y) {
            const int ax = std::abs(x - goal.x), ay = std::abs(y - goal.y);
            return 10 * std::max(ax, ay) + 4 * std::min(ax, ay);
        };
        // For a start 10 tiles across and 3 down from the goal the estimate is 10 * 10 + 4 * 3 =
        // 112; with extra = 2, tiles estimated above 132 stay closed. This keeps a failing search
        // from flooding the map.
        const int bound = h(start.x, start.y) + 10 * extra;

        auto later = [](const TileSearchEntry &a, const TileSearchEntry &b) {
            return a.f != b.f ? a.f > b.f : a.order < b.order; // smallest f first, the latest insertion among equals
        };
        std::priority_queue<TileSearchEntry, std::vector<TileSearchEntry>, decltype(later)> open(later);
        open.push({start.x, start.y, 0, h(start.x, start.y), tileSearchCounter++});
        // The start counts as reached so that no neighbour can take it as its child and loop the result.
        setParent(start.x, start.y, start);

        constexpr int ox[8] = {1, 0, -1, 0, 1, -1, -1, 1};
        constexpr int oy[8] = {0, 1, 0, -1, 1, 1, -1, -1};
        while (!open.empty())
        {
            const TileSearchEntry e = open.top();
            open.pop();
            if ((e.x == goal.x && e.y == goal.y) || (reached && reached(e)))
            {
                std::vector<BWAPI::TilePosition> path;
                // The start itself is left out, so a search that stops right at the start returns
                // the same empty list as one that fails.
                for (BWAPI::TilePosition t(e.x, e.y); t != start; t = parentOf(t.x, t.y)) path.push_back(t);
                std::reverse(path.begin(), path.end());
                return path;
            }
            for (int d = 0; d < 8; ++d)
            {
                const int nx = e.x + ox[d], ny = e.y + oy[d];
                // A tile is marked when first pushed, so it enters the heap at most once and keeps
                // its first parent.
                if (!onGrid(nx, ny) || reachedBefore(nx, ny)) continue;
                if (passable && !passable(nx, ny)) continue;
                // Directions 4 to 7 are diagonal: both tiles beside the step must be passable, so
                // a path cannot cut a corner or slip between two blocked tiles that touch
                // diagonally.
                if (d >= 4 && passable && (!passable(nx, e.y) || !passable(e.x, ny))) continue;
                if (h(nx, ny) > bound) continue;
                setParent(nx, ny, BWAPI::TilePosition(e.x, e.y));
                const int g = e.g + (d >= 4 ? 14 : 10);
                open.push({nx, ny, g, g + h(nx, ny), tileSearchCounter++});
            }
        }
        return {};
    }
}
