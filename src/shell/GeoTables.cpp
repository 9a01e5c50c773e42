/*
 * Builds the lookup tables behind the geometry functions. The offset table is a global that stays
 * empty until buildOffsetTable runs, so that call must come before any nearest-point search, which
 * relies on the ascending distances to stop early and to skip ahead. The other tables are
 * function-local statics that need no set-up call and stay unchanged afterwards.
 */
#include "shell/Geo.h"

#include <array>
#include <cmath>
#include <cstdlib>
#include <numbers>

namespace Geo
{
    std::vector<Offset> offsetTable;

    void buildOffsetTable()
    {
        // Scanning -256..256 on each axis misses nothing: once the longer side passes 256, the
        // approximate distance does too.
        constexpr int maxDistance = 256;
        constexpr int side = maxDistance + 1;

        // The distance depends only on |dx| and |dy|: one quadrant's distances serve all four.
        std::vector<unsigned> quadrant(std::size_t(side) * side);
        for (int ax = 0; ax <= maxDistance; ++ax)
            for (int ay = 0; ay <= maxDistance; ++ay) quadrant[std::size_t(ax * side + ay)] = approxDistance(ax, ay);
        auto distance = [&](int dx, int dy) { return quadrant[std::size_t(std::abs(dx) * side + std::abs(dy))]; };

        // Counting sort by distance; walking dx, then dy, in ascending order keeps each distance's
        // entries ordered by dx, then dy.
        std::array<std::size_t, maxDistance + 2> bucketStart{};
        for (int dx = -maxDistance; dx <= maxDistance; ++dx)
            for (int dy = -maxDistance; dy <= maxDistance; ++dy)
            {
                const unsigned d = distance(dx, dy);
                // Counted one slot up, so that the running sum below leaves in bucketStart[d] the
                // number of nearer offsets, which is the first index for distance d.
                if (d <= maxDistance) ++bucketStart[d + 1];
            }
        for (int d = 1; d <= maxDistance + 1; ++d) bucketStart[d] += bucketStart[d - 1];

        offsetTable.assign(bucketStart[maxDistance + 1], Offset{});
        for (int dx = -maxDistance; dx <= maxDistance; ++dx)
            for (int dy = -maxDistance; dy <= maxDistance; ++dy)
            {
                const unsigned d = distance(dx, dy);
                // Each placement moves its bucket's start on by one. (0, 0) takes index 0; the
                // eight offsets at distance 1, diagonals included, take 1 to 8, from (-1, -1) to
                // (1, 1).
                if (d <= maxDistance) offsetTable[bucketStart[d]++] = Offset{int(d), dx, dy};
            }
    }

    const std::array<UnitDimensions, unitTypeCount> &dimensionTable()
    {
        // Filled at the first call. The row index is the type id, and dimensions() reads it
        // unchecked, so unitTypeCount must stay above every id passed in.
        static const std::array<UnitDimensions, unitTypeCount> table = [] {
            std::array<UnitDimensions, unitTypeCount> rows{};
            for (int id = 0; id < unitTypeCount; ++id)
            {
                const BWAPI::UnitType type(id);
                rows[id] = UnitDimensions{type.tileWidth(),     type.tileHeight(),     type.dimensionLeft(),
                                          type.dimensionUp(),   type.dimensionRight(), type.dimensionDown()};
            }
            return rows;
        }();
        return table;
    }

    const std::array<std::uint32_t, 64> &arctanTable()
    {
        // The binary search in direction() needs ascending entries, and the last one equals its
        // largest key, so the index never passes 63. For (1, -2) the ratio is -512; the first
        // entry not below 512 is 542 at index 45, giving 64 - 45 = 19.
        static constexpr std::array<std::uint32_t, 64> table = {
            7,    13,   19,   26,   32,   38,   45,   51,   58,   65,   71,   78,   85,   92,   99,   107,
            114,  122,  129,  137,  146,  154,  163,  172,  181,  190,  200,  211,  221,  233,  244,  256,
            269,  283,  297,  312,  329,  346,  364,  384,  405,  428,  452,  479,  509,  542,  578,  619,
            664,  716,  775,  844,  926,  1023, 1141, 1287, 1476, 1726, 2076, 2600, 3471, 5211, 10429, 4294967295u};
        return table;
    }

    const std::array<BWAPI::Position, 256> &directionVectors()
    {
        static const std::array<BWAPI::Position, 256> table = [] {
            std::array<BWAPI::Position, 256> vectors{};
            for (int d = 0; d < 256; ++d)
            {
                // Clockwise from up; y grows downward, hence the minus on the cosine. Direction 0
                // gives (0, -256) and 64 gives (256, 0); movementStep reads -64 as row 192.
                const double angle = d * 2.0 * std::numbers::pi / 256.0;
                vectors[d] = BWAPI::Position(int(std::lround(256.0 * std::sin(angle))),
                                             int(std::lround(-256.0 * std::cos(angle))));
            }
            return vectors;
        }();
        return table;
    }

    const std::vector<BWAPI::Position> &outlinePattern()
    {
        static const std::vector<BWAPI::Position> pattern = [] {
            std::vector<BWAPI::Position> points;
            const auto column = [&points](int x, std::initializer_list<int> ys) {
                for (int y : ys) points.emplace_back(x, y);
            };
            const auto columnRange = [&points](int x, int fromY, int toY) {
                for (int y = fromY; y <= toY; ++y) points.emplace_back(x, y);
            };

            // Columns run from -54 to 53 and rows from -38 to 37, so the mirror of x is -1 - x,
            // not -x: an edit to column -53 belongs in column 52 too.
            columnRange(-54, -30, 29);
            column(-53, {-33, -32, -31, 30, 31, 32});
            column(-52, {-35, -34, 33, 34});
            for (int x = -51; x <= -50; ++x) column(x, {-36, 35});
            for (int x = -49; x <= -47; ++x) column(x, {-37, 36});
            for (int x = -46; x <= 45; ++x) column(x, {-38, 37});
            for (int x = 46; x <= 48; ++x) column(x, {-37, 36});
            for (int x = 49; x <= 50; ++x) column(x, {-36, 35});
            column(51, {-35, -34, 33, 34});
            column(52, {-33, -32, -31, 30, 31, 32});
            columnRange(53, -30, 29);
            return points;
        }();
        return pattern;
    }
}
