#include "shell/Geo.h"

#include <BWAPI/Game.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cmath>
#include <numbers>
#include <set>
#include <vector>

namespace Geo
{
    namespace
    {
        struct Box
        {
            int left;
            int top;
            int right;
            int bottom;
        };

        Box footprint(BWAPI::UnitType type, int x, int y)
        {
            const UnitDimensions &d = dimensions(type);
            return Box{x - d.left, y - d.up, x + d.right, y + d.down};
        }

        bool isWalkable(int walkX, int walkY) { return BWAPI::BroodwarPtr->isWalkable(walkX, walkY); }

        // A valid position whose walk tile is walkable (the game answers false beyond the map's
        // right and bottom edges).
        bool walkablePosition(int x, int y) { return x >= 0 && y >= 0 && isWalkable(x / 8, y / 8); }

        // The walk tiles under a square of pixels, each read from the game at most once: the scans
        // below test every pixel, sixty-four to a walk tile.
        class WalkWindow
        {
        public:
            WalkWindow(int x, int y, int radius)
                : left(walkOf(x - radius)), top(walkOf(y - radius)), width(walkOf(x + radius) - left + 1),
                  height(walkOf(y + radius) - top + 1), cells(size_t(width) * size_t(height), unknown)
            {
            }

            bool walkablePosition(int px, int py)
            {
                if (px < 0 || py < 0) return false;
                const int i = px / 8 - left, j = py / 8 - top;
                if (i < 0 || j < 0 || i >= width || j >= height) return Geo::walkablePosition(px, py);
                uint8_t &cell = cells[size_t(j) * size_t(width) + size_t(i)];
                if (cell == unknown) cell = isWalkable(px / 8, py / 8) ? 1 : 0;
                return cell == 1;
            }

            // A distance below which no unwalkable pixel of the window lies, (dx, dy) measured from
            // (x, y): the least of a bound for each unwalkable walk tile. The octagonal distance is
            // at least 59/64 of the larger of |dx| and |dy|, which is least at the tile's pixel
            // nearest (x, y) along each axis. Pixels beyond the window are at least as far as its
            // nearest edge.
            unsigned unwalkableLowerBound(int x, int y)
            {
                const int outside = std::min({x - 8 * left + 1, 8 * (left + width) - x, y - 8 * top + 1, 8 * (top + height) - y});
                unsigned least = unsigned(59 * std::max(0, outside)) / 64;
                for (int j = 0; j < height; ++j)
                    for (int i = 0; i < width; ++i)
                    {
                        const int wx = left + i, wy = top + j;
                        // Walk tiles above or left of the map hold only negative pixels: unwalkable.
                        if (wx >= 0 && wy >= 0)
                        {
                            uint8_t &cell = cells[size_t(j) * size_t(width) + size_t(i)];
                            if (cell == unknown) cell = isWalkable(wx, wy) ? 1 : 0;
                            if (cell == 1) continue;
                        }
                        const int gapX = std::max({0, 8 * wx - x, x - (8 * wx + 7)});
                        const int gapY = std::max({0, 8 * wy - y, y - (8 * wy + 7)});
                        least = std::min(least, unsigned(59 * std::max(gapX, gapY)) / 64);
                    }
                return least;
            }

        private:
            static constexpr uint8_t unknown = 2;
            // Floor division, so negative pixels fall on walk tiles below zero.
            static int walkOf(int px) { return px >= 0 ? px / 8 : -((7 - px) / 8); }

            int left, top, width, height;
            std::vector<uint8_t> cells;
        };

        bool given(BWAPI::Position p) { return p != BWAPI::Positions::Invalid; }

        // The point i / n of the way from (x1, y1) to (x2, y2), rounded half away from zero.
        BWAPI::Position pointOnSegment(int x1, int y1, int x2, int y2, unsigned i, unsigned n)
        {
            const double t = double(i) / double(n);
            return BWAPI::Position(x1 + int(std::round(t * (x2 - x1))), y1 + int(std::round(t * (y2 - y1))));
        }

        // Brings a direction difference into -128..127.
        int wrapDirection(int d)
        {
            d %= 256;
            if (d >= 128) d -= 256;
            if (d < -128) d += 256;
            return d;
        }
    }

    int edgeToEdgeDistance(BWAPI::UnitType typeA, int xA, int yA, BWAPI::UnitType typeB, int xB, int yB)
    {
        return edgeToEdgeDistance(dimensions(typeA), xA, yA, dimensions(typeB), xB, yB);
    }

    int edgeToPointDistance(BWAPI::UnitType type, int x, int y, int px, int py)
    {
        const Box box = footprint(type, x, y);
        const int gapX = std::max({0, box.left - px, px - box.right - 1});
        const int gapY = std::max({0, box.top - py, py - box.bottom - 1});
        return int(approxDistance(gapX, gapY));
    }

    bool footprintsOverlap(BWAPI::UnitType typeA, int xA, int yA, BWAPI::UnitType typeB, int xB, int yB)
    {
        const Box a = footprint(typeA, xA, yA);
        const Box b = footprint(typeB, xB, yB);
        return !(a.right < b.left || b.right < a.left || a.bottom < b.top || b.bottom < a.top);
    }

    bool footprintWalkable(BWAPI::UnitType type, int x, int y)
    {
        // Division truncating toward zero is monotonic, so the walk tiles under the footprint's
        // pixels form one contiguous range per axis.
        const Box box = footprint(type, x, y);
        for (int wx = box.left / 8; wx <= box.right / 8; ++wx)
            for (int wy = box.top / 8; wy <= box.bottom / 8; ++wy)
                if (!isWalkable(wx, wy)) return false;
        return true;
    }

    BWAPI::Position nearestUnwalkablePosition(int radius, int x, int y, BWAPI::Position away)
    {
        if (radius > 256) return nearestUnwalkablePositionWide(radius, x, y, BWAPI::Position(x, y), away);

        const bool hasAway = given(away);
        const double awayAngle = hasAway ? std::atan2(double(y - away.y), double(x - away.x)) : 0.0;
        WalkWindow window(x, y, radius);
        // Most answers lie close by. When the first offsets are all walkable, the offsets nearer
        // than any unwalkable walk tile of the window are walkable too and are passed over at once;
        // the first unwalkable offset in the table's order stays the answer.
        constexpr std::size_t plainScan = 1024;
        const auto end = offsetTable.end();
        for (auto it = offsetTable.begin(); it != end; ++it)
        {
            if (it->distance > radius) break;
            if (!hasAway && it - offsetTable.begin() == std::ptrdiff_t(plainScan))
            {
                const unsigned bound = window.unwalkableLowerBound(x, y);
                if (bound > unsigned(radius)) break;
                it = std::partition_point(it, end, [bound](const Offset &o) { return unsigned(o.distance) < bound; });
                if (it == end || it->distance > radius) break;
            }
            const int px = x + it->dx;
            const int py = y + it->dy;
            if (window.walkablePosition(px, py)) continue;
            if (!hasAway || std::abs(std::atan2(double(it->dy), double(it->dx)) - awayAngle) <= std::numbers::pi / 4)
                return BWAPI::Position(px, py);
        }
        return BWAPI::Positions::Invalid;
    }

    BWAPI::Position nearestUnwalkablePositionWide(int radius, int x, int y, BWAPI::Position from, BWAPI::Position away)
    {
        const bool hasAway = given(away);
        const double awayAngle = hasAway ? std::atan2(double(y - away.y), double(x - away.x)) : 0.0;
        BWAPI::Position best = BWAPI::Positions::Invalid;
        unsigned bestDistance = UINT_MAX;
        WalkWindow window(x, y, radius);
        const int bottom = y + radius;
        for (int i = x - radius; i <= x + radius; ++i)
            for (int j = y - radius; j <= bottom; ++j)
            {
                if (window.walkablePosition(i, j))
                {
                    // The rest of this walk tile's pixels in the column are walkable too.
                    if (j >= 0) j = std::min(bottom, j | 7);
                    continue;
                }
                if (hasAway && std::abs(std::atan2(double(j - y), double(i - x)) - awayAngle) > std::numbers::pi / 2)
                    continue;
                const unsigned d = approxDistance(i - from.x, j - from.y);
                if (d < bestDistance)
                {
                    bestDistance = d;
                    best = BWAPI::Position(i, j);
                }
            }
        return best;
    }

    void walkablePositionsOnLine(int x1, int y1, int x2, int y2, std::vector<BWAPI::Position> &out)
    {
        const unsigned n = approxDistance(x1 - x2, y1 - y2);
        if (n == 0) return;
        std::set<BWAPI::Position> seen;
        for (unsigned i = 0; i <= n; ++i)
        {
            const BWAPI::Position p = pointOnSegment(x1, y1, x2, y2, i, n);
            if (walkablePosition(p.x, p.y) && seen.insert(p).second) out.push_back(p);
        }
    }

    void tilesOnLine(int tx1, int ty1, int tx2, int ty2, std::vector<BWAPI::TilePosition> &out)
    {
        const unsigned n = approxDistance(tx1 - tx2, ty1 - ty2);
        if (n == 0) return;
        const int width = BWAPI::BroodwarPtr->mapWidth();
        const int height = BWAPI::BroodwarPtr->mapHeight();
        std::set<BWAPI::TilePosition> seen;
        for (unsigned i = 0; i <= n; ++i)
        {
            const BWAPI::Position p = pointOnSegment(tx1, ty1, tx2, ty2, i, n);
            const BWAPI::TilePosition tile(p.x, p.y);
            if (tile.x >= 0 && tile.y >= 0 && tile.x < width && tile.y < height && seen.insert(tile).second)
                out.push_back(tile);
        }
    }

    BWAPI::Position scaleToLength(int length, int dx, int dy)
    {
        const unsigned d = approxDistance(dx, dy);
        if (d == 0) return BWAPI::Positions::Invalid;
        const float factor = float(length) / float(d);
        return BWAPI::Position(int(float(dx) * factor), int(float(dy) * factor));
    }

    void offsetPattern(int x, int y, std::vector<BWAPI::Position> &out)
    {
        for (const BWAPI::Position &offset : outlinePattern()) out.emplace_back(x + offset.x, y + offset.y);
    }

    int sideOfRectangle(int tileX, int tileY, int width, int height, int px, int py)
    {
        const int left = tileX * 32;
        const int right = (tileX + width) * 32;
        const int top = tileY * 32;
        const int bottom = (tileY + height) * 32;

        const bool inHorizontalSpan = px >= left && px <= right;
        const bool inVerticalSpan = py >= top && py <= bottom;
        if (inHorizontalSpan && inVerticalSpan) return 8;
        if (inHorizontalSpan) return py < top ? 0 : 1;
        if (inVerticalSpan) return px < left ? 2 : 3;

        // Corner regions: the side the point is farther from wins.
        const bool isLeft = px < left;
        const bool isAbove = py < top;
        const int horizontal = isLeft ? left - px : px - right;
        const int vertical = isAbove ? top - py : py - bottom;
        if (isAbove) return horizontal >= vertical ? (isLeft ? 2 : 3) : 0;
        return horizontal < vertical ? 1 : (isLeft ? 2 : 3);
    }

    int direction(int dx, int dy)
    {
        if (dx == 0) return dy <= 0 ? 0 : -128;

        const std::int64_t r = std::int64_t(dy) * 256 / dx;
        const std::uint64_t magnitude = std::uint64_t(r < 0 ? -r : r);
        const auto &table = arctanTable();
        const std::uint32_t key = magnitude > UINT32_MAX ? UINT32_MAX : std::uint32_t(magnitude);
        int k = int(std::lower_bound(table.begin(), table.end(), key) - table.begin());
        if (r < 0) k = -k;
        return dx > 0 ? 64 + k : -64 + k;
    }

    void movementStep(int &x, int &y, int &heading, int wantedHeading, int turnRate, int &speed, int acceleration,
                      int topSpeed)
    {
        const BWAPI::Position &vector = directionVectors()[((heading % 256) + 256) % 256];
        x += (vector.x * speed) >> 8;
        y += (vector.y * speed) >> 8;

        const int diff = wrapDirection(heading - wantedHeading);
        if (std::abs(diff) < turnRate)
            heading = wantedHeading;
        else
        {
            const int turnedRight = wrapDirection(heading + turnRate);
            const int turnedLeft = wrapDirection(heading - turnRate);
            const int rightError = std::abs(wrapDirection(turnedRight - wantedHeading));
            const int leftError = std::abs(wrapDirection(turnedLeft - wantedHeading));
            heading = rightError < leftError ? turnedRight : turnedLeft;
        }

        speed = std::max(std::min(speed + acceleration, topSpeed), 0);
    }
}
