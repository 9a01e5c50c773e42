/*
 * Turns a chokepoint of the BWEM terrain analysis into pixel measurements: gap width, a centre,
 * the two ends of the passage, and which side of it each half tile lies on. The constructor first
 * estimates width and centre from BWEM's end points; only gaps under 128 pixels go on to the wall
 * analysis, and the ramp search follows only if that succeeds and the ground heights differ. The
 * wall analysis collects unwalkable cells on both sides of the gap, derives the ends from them and
 * hands the fences to the side flood. A walkability cache shared by all chokes answers the ground
 * queries and has to match the current map.
 */
#include "map/Choke.h"

#include "map/ChokeSideFlood.h"
#include "map/Map.h"
#include "shell/Geo.h"

#include <BWAPI/Game.h>
#include <BWEM/Map.h>

#include <algorithm>
#include <cmath>
#include <deque>
#include <limits>
#include <numbers>
#include <unordered_map>

// Walks one step along the current leg and turns when the leg reaches the bound n. The bound grows
// only after the -y leg, so ring 1 ends at (-1,-1) and the next leg runs (0,-1), (1,-1), (2,-1)
// into ring 2.
void SpiralIterator::next()
{
    switch (d)
    {
    case 0:
        if (++dx == n) d = 1;
        break;
    case 1:
        if (++dy == n) d = 2;
        break;
    case 2:
        if (-(--dx) == n) d = 3;
        break;
    default:
        if (-(--dy) == n)
        {
            d = 0;
            ++n;
        }
        break;
    }
}

namespace
{
    constexpr double pi = std::numbers::pi;

    const BWAPI::Game &game() { return *BWAPI::BroodwarPtr; }

    int walkWidth() { return Map::width * 4; }
    int walkHeight() { return Map::height * 4; }
    bool walkOnMap(int x, int y) { return x >= 0 && y >= 0 && x < walkWidth() && y < walkHeight(); }

    // The game's walkability of every walk tile, and whether all four walk tiles of each half tile
    // are walkable, read from the game once per map: the analyses ask millions of times.
    struct Walkable
    {
        // -1 matches no real map size, so the first query fills the cache.
        int width = -1;
        int height = -1;
        std::vector<std::uint8_t> walkTiles;    // walk tile x + y x (4 x map width)
        std::vector<std::uint8_t> wholeHalfTiles; // half tile x + y x (2 x map width)
    } walkableCache;

    const Walkable &walkableGrids()
    {
        // Only the size is compared, so a new map of the same size depends on readWalkability
        // having been called at the start of the game.
        if (walkableCache.width != Map::width || walkableCache.height != Map::height) Choke::readWalkability();
        return walkableCache;
    }

    // Ground off the map counts as unwalkable, so the map edge acts as a wall; the bounds test
    // must come first to keep the index in range.
    bool walkable(int x, int y) { return walkOnMap(x, y) && walkableGrids().walkTiles[std::size_t(x + y * walkWidth())]; }
    bool validPosition(BWAPI::Position p) { return p.x >= 0 && p.y >= 0 && p.x < Map::widthPixels && p.y < Map::heightPixels; }

    // Reduces an angle to 0..pi, because a line has no forward or backward: -pi/2 becomes pi/2.
    // Both 0 and pi can come out for the same direction, which angleDifference evens out.
    double fold(double a)
    {
        while (a < 0) a += pi;
        while (a > pi) a -= pi;
        return a;
    }
    double angleOf(int dx, int dy) { return fold(std::atan2(double(dy), double(dx))); }
    // Expects both angles in 0..pi. The difference wraps at pi: 10 and 170 degrees are 20 apart,
    // not 160.
    double angleDifference(double a, double b)
    {
        const double d = std::abs(a - b);
        return std::min(d, pi - d);
    }

    // Top() is in walk tiles, four to a tile, while the game's ground height is asked by tile.
    int groundHeightOfTop(const BWEM::Area *area)
    {
        const BWAPI::WalkPosition top = area->Top();
        return game().getGroundHeight(top.x / 4, top.y / 4);
    }

    using WallSet = std::set<BWAPI::WalkPosition>;

    // The first pair farthest apart, in set order.
    std::pair<BWAPI::WalkPosition, BWAPI::WalkPosition> farthestPair(const WallSet &wall)
    {
        // The wall must not be empty. A wall of one cell yields that cell twice.
        std::pair<BWAPI::WalkPosition, BWAPI::WalkPosition> best{*wall.begin(), *wall.begin()};
        long bestD = -1;
        for (auto i = wall.begin(); i != wall.end(); ++i)
            for (auto j = std::next(i); j != wall.end(); ++j)
            {
                const long dx = i->x - j->x, dy = i->y - j->y;
                if (dx * dx + dy * dy > bestD)
                {
                    bestD = dx * dx + dy * dy;
                    best = {*i, *j};
                }
            }
        return best;
    }

    // Border pixels of the 4 x 4 pixel square at the walk tile's top-left corner, clockwise from
    // that corner.
    std::array<BWAPI::Position, 12> outline(BWAPI::WalkPosition w)
    {
        const int x = 8 * w.x, y = 8 * w.y;
        return {BWAPI::Position(x, y),         BWAPI::Position(x + 1, y),     BWAPI::Position(x + 2, y),
                BWAPI::Position(x + 3, y),     BWAPI::Position(x + 3, y + 1), BWAPI::Position(x + 3, y + 2),
                BWAPI::Position(x + 3, y + 3), BWAPI::Position(x + 2, y + 3), BWAPI::Position(x + 1, y + 3),
                BWAPI::Position(x, y + 3),     BWAPI::Position(x, y + 2),     BWAPI::Position(x, y + 1)};
    }

    // Compares all 144 point pairs. The strict comparison keeps the first pair among equals, so
    // the order of outline's points decides ties.
    std::pair<BWAPI::Position, BWAPI::Position> closestOutlinePoints(BWAPI::WalkPosition a, BWAPI::WalkPosition b)
    {
        const auto oa = outline(a), ob = outline(b);
        std::pair<BWAPI::Position, BWAPI::Position> best{oa[0], ob[0]};
        long bestD = std::numeric_limits<long>::max();
        for (const auto &p : oa)
            for (const auto &q : ob)
            {
                const long dx = p.x - q.x, dy = p.y - q.y;
                if (dx * dx + dy * dy < bestD)
                {
                    bestD = dx * dx + dy * dy;
                    best = {p, q};
                }
            }
        return best;
    }

    BWAPI::Position midpoint(BWAPI::Position a, BWAPI::Position b) { return BWAPI::Position((a.x + b.x) / 2, (a.y + b.y) / 2); }

    double euclid(BWAPI::Position a, BWAPI::Position b) { return std::hypot(double(a.x - b.x), double(a.y - b.y)); }
}

void Choke::readWalkability()
{
    Walkable &cache = walkableCache;
    cache.width = Map::width;
    cache.height = Map::height;
    const int w = walkWidth(), h = walkHeight();
    cache.walkTiles.assign(std::size_t(w) * std::size_t(h), 0);
    // The walk tiles must be complete before the half tiles below are derived from them, 2 x 2
    // walk tiles to each.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) cache.walkTiles[std::size_t(x + y * w)] = game().isWalkable(x, y);
    const int hw = 2 * Map::width, hh = 2 * Map::height;
    cache.wholeHalfTiles.assign(std::size_t(hw) * std::size_t(hh), 0);
    auto at = [&](int x, int y) { return cache.walkTiles[std::size_t(x + y * w)] != 0; };
    for (int y = 0; y < hh; ++y)
        for (int x = 0; x < hw; ++x)
            cache.wholeHalfTiles[std::size_t(x + y * hw)] =
                at(2 * x, 2 * y) && at(2 * x + 1, 2 * y) && at(2 * x, 2 * y + 1) && at(2 * x + 1, 2 * y + 1);
}

Choke::Choke(const BWEM::ChokePoint *cp) : chokePoint(cp)
{
    const BWAPI::WalkPosition e1 = cp->Pos(BWEM::ChokePoint::end1);
    const BWAPI::WalkPosition e2 = cp->Pos(BWEM::ChokePoint::end2);
    const BWAPI::WalkPosition m = cp->Pos(BWEM::ChokePoint::middle);
    // Distance between BWEM's end cells in pixels plus 15: ends six walk tiles apart give 48 + 15
    // = 63. A successful analysis replaces this estimate.
    width = int(euclid(BWAPI::Position(e1.x * 8, e1.y * 8), BWAPI::Position(e2.x * 8, e2.y * 8))) + 15;
    centre = BWAPI::Position(m.x * 8 + 4, m.y * 8 + 4);

    const auto &areas = cp->GetAreas();
    // Ramp stays false unless both areas exist, so analyseRamp may dereference them.
    if (areas.first && areas.second) ramp = groundHeightOfTop(areas.first) != groundHeightOfTop(areas.second);

    if (width < 128)
    {
        analyse();
        if (analysed && ramp) analyseRamp();
    }

    // Keep the centre we have when the spiral leaves the map before finding walkable ground.
    const BWAPI::WalkPosition c(centre.x / 8, centre.y / 8);
    if (!walkable(c.x, c.y))
    {
        // The analysis may have moved the centre onto unwalkable ground, so this runs last. The
        // first walkable cell on the spiral wins, and the ring bound ends the search if there is
        // none.
        SpiralIterator spiral;
        const int limit = std::max(walkWidth(), walkHeight());
        while (spiral.n <= limit)
        {
            spiral.next();
            const int x = c.x + spiral.dx, y = c.y + spiral.dy;
            if (walkable(x, y))
            {
                centre = BWAPI::Position(x * 8 + 4, y * 8 + 4);
                break;
            }
        }
    }
}

int Choke::sideAt(BWAPI::Position p) const
{
    if (sideGrid.empty() || !validPosition(p)) return 0;
    // Sixteen pixels to a half tile: on a map 128 tiles wide, (100, 40) is cell (6, 2), index 6 +
    // 2 x 256 = 518.
    return sideGrid[size_t(p.x / 16 + (p.y / 16) * 2 * Map::width)];
}

// Follows a wall from the unwalkable cell s by a breadth-first walk over the walkable cells beside
// it. An unwalkable cell joins when its direction from the nearest member is within 45 degrees of
// theta, so theta must be set first. Members joined earlier influence later tests, so the order of
// the neighbour tables affects the result.
std::set<BWAPI::WalkPosition> Choke::collectWallCells(BWAPI::WalkPosition s) const
{
    WallSet wall{s};
    // The wall's members in the order they joined. The nearest member of a cell is the first in
    // set order at the least distance above zero: the least (distance, position) pair, which a
    // cell asked about again brings up to date from the members that joined since.
    std::vector<BWAPI::WalkPosition> joinOrder{s};
    struct Nearest
    {
        std::size_t seen = 0; // members of joinOrder already compared
        unsigned distance = std::numeric_limits<unsigned>::max();
        BWAPI::WalkPosition at;
    };
    std::unordered_map<std::uint64_t, Nearest> nearestOf;
    auto nearestMember = [&](BWAPI::WalkPosition k) -> const BWAPI::WalkPosition * {
        // Cells just off the map have negative coordinates; the cast to 32 bits keeps their keys
        // distinct.
        Nearest &n = nearestOf[(std::uint64_t(std::uint32_t(k.x)) << 32) | std::uint32_t(k.y)];
        for (; n.seen < joinOrder.size(); ++n.seen)
        {
            const BWAPI::WalkPosition &q = joinOrder[n.seen];
            const unsigned d = Geo::approxDistance(k.x - q.x, k.y - q.y);
            // Distance zero is the cell itself and gives no direction. While s is the only member,
            // asking about s therefore finds no nearest member.
            if (d > 0 && (d < n.distance || (d == n.distance && q < n.at)))
            {
                n.distance = d;
                n.at = q;
            }
        }
        return n.distance == std::numeric_limits<unsigned>::max() ? nullptr : &n.at;
    };
    static constexpr int firstDx[4] = {0, 0, -1, 1}, firstDy[4] = {-1, 1, 0, 0};
    static constexpr int nDx[4] = {1, -1, 0, 0}, nDy[4] = {0, 0, 1, -1};
    static constexpr int kDx[8] = {1, 1, 1, -1, -1, -1, 0, 0}, kDy[8] = {-1, 0, 1, -1, 0, 1, -1, 1};

    BWAPI::WalkPosition first = BWAPI::WalkPositions::Invalid;
    for (int i = 0; i < 4; ++i)
        if (walkable(s.x + firstDx[i], s.y + firstDy[i]))
        {
            first = BWAPI::WalkPosition(s.x + firstDx[i], s.y + firstDy[i]);
            break;
        }
    // With no walkable cell directly beside s there is nowhere to walk, and the wall is s alone.
    if (first == BWAPI::WalkPositions::Invalid) return wall;

    std::set<BWAPI::WalkPosition> visited;
    std::deque<std::pair<BWAPI::WalkPosition, int>> queue{{first, 0}};
    while (!queue.empty())
    {
        const auto [cellPos, depth] = queue.front();
        queue.pop_front();
        // Depth counts the steps since a wall cell last joined; beyond 8 the walk gives up on that
        // branch. Cells are marked when taken out, so one may be queued several times but is
        // expanded once.
        if (depth > 8 || !visited.insert(cellPos).second) continue;
        for (int i = 0; i < 4; ++i)
        {
            const BWAPI::WalkPosition w(cellPos.x + nDx[i], cellPos.y + nDy[i]);
            if (!walkable(w.x, w.y) || visited.count(w)) continue;
            bool touches = false, joined = false;
            for (int j = 0; j < 8; ++j)
            {
                const BWAPI::WalkPosition k(w.x + kDx[j], w.y + kDy[j]);
                if (walkable(k.x, k.y)) continue;
                touches = true;
                // The wall member nearest to k tells whether k continues the wall along the passage.
                const BWAPI::WalkPosition *nearest = nearestMember(k);
                if (nearest && angleDifference(angleOf(k.x - nearest->x, k.y - nearest->y), theta) <= pi / 4)
                {
                    if (wall.insert(k).second) joinOrder.push_back(k);
                    joined = true;
                }
            }
            // Cells touching no unwalkable ground are dropped, which keeps the walk hugging walls
            // instead of spreading over open ground.
            if (touches) queue.push_back({w, joined ? 0 : depth + 1});
        }
    }
    return wall;
}

// Every early return leaves the constructor's width and centre and keeps analysed false, though
// theta and the ends may already be set. Callers have to check analysed before relying on the
// ends.
void Choke::analyse()
{
    const int r = width / 2 + 64;
    const BWAPI::Position e1 = Geo::nearestUnwalkablePosition(r, centre.x, centre.y);
    if (e1 == BWAPI::Positions::Invalid) return;
    const BWAPI::Position e2 = Geo::nearestUnwalkablePosition(r, centre.x, centre.y, e1);
    if (e2 == BWAPI::Positions::Invalid) return;

    // The passage runs at right angles to the line between the two nearest walls: walls side by
    // side along x give an angle of 0, hence theta = pi/2, a vertical passage.
    theta = fold(std::atan2(double(e1.y - e2.y), double(e1.x - e2.x)) + pi / 2);

    WallSet a = collectWallCells(BWAPI::WalkPosition(e1.x / 8, e1.y / 8));
    WallSet b = collectWallCells(BWAPI::WalkPosition(e2.x / 8, e2.y / 8));

    // Each wall cell's least squared distance to the other wall, by position in set order.
    const std::vector<BWAPI::WalkPosition> cellsA(a.begin(), a.end()), cellsB(b.begin(), b.end());
    std::vector<long> bestA(cellsA.size(), std::numeric_limits<long>::max()), bestB(cellsB.size(), std::numeric_limits<long>::max());
    long m = std::numeric_limits<long>::max();
    for (std::size_t i = 0; i < cellsA.size(); ++i)
        for (std::size_t j = 0; j < cellsB.size(); ++j)
        {
            const long dx = cellsA[i].x - cellsB[j].x, dy = cellsA[i].y - cellsB[j].y, d = dx * dx + dy * dy;
            bestA[i] = std::min(bestA[i], d);
            bestB[j] = std::min(bestB[j], d);
            m = std::min(m, d);
        }
    // Only the cells close to the narrowest gap stay.
    auto keepNear = [m](const std::vector<BWAPI::WalkPosition> &cells, const std::vector<long> &best) {
        WallSet kept;
        // The distances are squared, so 2 x m allows about 1.41 times the narrowest gap: with a
        // gap of 10 walk tiles, m = 100 and cells up to about 14.1 stay. The cells arrive in set
        // order, which makes the end a correct insertion hint.
        for (std::size_t i = 0; i < cells.size(); ++i)
            if (best[i] <= 2 * m) kept.insert(kept.end(), cells[i]);
        return kept;
    };
    a = keepNear(cellsA, bestA);
    b = keepNear(cellsB, bestB);
    if (a.empty() || b.empty()) return;

    auto [a0, a1] = farthestPair(a);
    auto [b0, b1] = farthestPair(b);
    auto angle = [](BWAPI::WalkPosition p, BWAPI::WalkPosition q) { return angleOf(p.x - q.x, p.y - q.y); };
    // Pairs the wall extremes so that the lines across the gap run nearly parallel instead of
    // crossing. With a0 (0,0), a1 (0,10), b0 (8,10), b1 (8,0), the given pairing differs by about
    // 77 degrees and the other by 0, so b0 and b1 swap.
    if (angleDifference(angle(a0, b0), angle(a1, b1)) > angleDifference(angle(a0, b1), angle(a1, b0))) std::swap(b0, b1);

    const auto [p1, p2] = closestOutlinePoints(a0, b0);
    const auto [p3, p4] = closestOutlinePoints(a1, b1);
    end1 = midpoint(p1, p2);
    end2 = midpoint(p3, p4);
    const BWAPI::Position s1 = Geo::scaleToLength(32, end1.x - end2.x, end1.y - end2.y);
    const BWAPI::Position s2 = Geo::scaleToLength(32, end2.x - end1.x, end2.y - end1.y);
    // Both ends on one point give no direction: nothing to measure.
    if (s1 == BWAPI::Positions::Invalid || s2 == BWAPI::Positions::Invalid) return;
    // The points beyond the ends lie outside the passage and form the tips of the fences that the
    // flood draws from p1 to p2 and from p3 to p4.
    beyond1 = end1 + s1;
    beyond2 = end2 + s2;
    if (!validPosition(end1) || !validPosition(end2) || !validPosition(beyond1) || !validPosition(beyond2)) return;

    analysed = true;
    // m is in squared walk tiles: m = 100 gives 8 x 10 - 8 = 72 pixels.
    width = int(std::floor(8 * std::sqrt(double(m)))) - 8;
    length = int(euclid(end1, end2));

    centre = BWAPI::Position((p1.x + p2.x + p3.x + p4.x) / 4, (p1.y + p2.y + p3.y + p4.y) / 4);
    const BWAPI::Position e = Geo::nearestUnwalkablePosition(64, centre.x, centre.y);
    if (e != BWAPI::Positions::Invalid)
    {
        // Looks for the opposite wall round the mirror image of e and centres between the two:
        // centre (100,100) with e (80,100) searches round (120,100), and a hit at (124,100) moves
        // the centre to (102,100).
        const BWAPI::Position f = Geo::nearestUnwalkablePositionWide(64, 2 * centre.x - e.x, 2 * centre.y - e.y, centre, e);
        if (f != BWAPI::Positions::Invalid) centre = midpoint(e, f);
    }

    // The flood fills the inside from the centre, so the centre must be settled first. It replaces
    // sideGrid but only adds to chokeTiles.
    floodChokeSides(ChokeFences{p1, p2, p3, p4, beyond1, beyond2, centre}, Map::width, Map::height, walkableGrids().wholeHalfTiles,
                    sideGrid, chokeTiles);
}

// Tests whether a point lies midway between two walls: the nearest unwalkable position and one
// found round its mirror image.
bool Choke::isRampCentre(int x, int y) const
{
    const BWAPI::Position e = Geo::nearestUnwalkablePosition(64, x, y);
    if (e == BWAPI::Positions::Invalid) return false;
    const BWAPI::Position f =
        Geo::nearestUnwalkablePositionWide(32, 2 * x - e.x, 2 * y - e.y, BWAPI::Position(x, y), BWAPI::Positions::Invalid);
    if (f == BWAPI::Positions::Invalid) return false;
    const BWAPI::Position p(x, y);
    // If the walls are closer to each other than the point is to the first, the point does not lie
    // between them.
    if (euclid(e, p) > euclid(e, f)) return false;
    // Distances of 20 and 21 pixels pass, 20 and 23 do not.
    return std::abs(euclid(e, p) - euclid(f, p)) <= 2;
}

// Finds a high-ground tile bordering low ground near the centre, midway between the ramp's walls.
// Both areas must exist. If no candidate passes, highGroundTile stays invalid.
void Choke::analyseRamp()
{
    const auto &areas = chokePoint->GetAreas();
    const int h1 = groundHeightOfTop(areas.first), h2 = groundHeightOfTop(areas.second);
    const int low = std::min(h1, h2), high = std::max(h1, h2);
    const BWAPI::WalkPosition m = chokePoint->Pos(BWEM::ChokePoint::middle);
    const int mx = m.x / 4, my = m.y / 4;

    // Low tiles within five tiles of BWEM's middle. A tile needs a side neighbour at the same
    // height, so isolated low tiles do not count.
    std::set<BWAPI::TilePosition> lowTiles;
    auto heightAt = [](int x, int y) { return Map::onMap(x, y) ? game().getGroundHeight(x, y) : -1; };
    for (int y = my - 5; y <= my + 5; ++y)
        for (int x = mx - 5; x <= mx + 5; ++x)
            if (Map::onMap(x, y) && heightAt(x, y) == low &&
                (heightAt(x + 1, y) == low || heightAt(x, y + 1) == low || heightAt(x - 1, y) == low || heightAt(x, y - 1) == low))
                lowTiles.insert(BWAPI::TilePosition(x, y));

    // The candidate nearest the centre (the first in scan order among equals) that is a ramp
    // centre wins. The cheap conditions are checked first; the costly ramp-centre test then runs
    // from the nearest candidate outward and stops at the first that passes.
    struct Candidate
    {
        unsigned distance;
        // The scan position breaks distance ties, since std::sort does not keep equal elements in
        // order.
        int order;
        int x, y;
    };
    std::vector<Candidate> candidates;
    for (int i = -64; i <= 64; ++i)
        for (int j = -64; j <= 64; ++j)
        {
            const int x = centre.x + i, y = centre.y + j;
            if (!validPosition(BWAPI::Position(x, y))) continue;
            // Only pixels on a tile's edge have a neighbour in another tile. An inner pixel of a
            // high tile cannot touch a low one, so it is skipped before the dearer lookups.
            if (!(x % 32 == 0 || x % 32 == 31 || y % 32 == 0 || y % 32 == 31)) continue;
            if (!walkable(x / 8, y / 8) || heightAt(x / 32, y / 32) != high) continue;
            const BWAPI::Position around[4] = {{x + 1, y}, {x - 1, y}, {x, y + 1}, {x, y - 1}};
            bool nextToLow = false;
            // The validity test must precede the division: -1 / 32 rounds to 0 and would pass for
            // tile 0.
            for (const auto &a : around)
                if (validPosition(a) && lowTiles.count(BWAPI::TilePosition(a.x / 32, a.y / 32))) nextToLow = true;
            if (!nextToLow) continue;
            candidates.push_back({Geo::approxDistance(i, j), int(candidates.size()), x, y});
        }
    std::sort(candidates.begin(), candidates.end(),
              [](const Candidate &a, const Candidate &b) { return a.distance != b.distance ? a.distance < b.distance : a.order < b.order; });
    for (const Candidate &c : candidates)
        if (isRampCentre(c.x, c.y))
        {
            highGroundTile = BWAPI::TilePosition(c.x / 32, c.y / 32);
            return;
        }
}
