/*
 * Works out how far every walk tile lies from the nearest wall, in three stages that feed one
 * another. analysisWalkability builds a 0/1 grid, classifyGround sorts its zero cells into sea and
 * lake by connected region, and computeAltitudes measures the distance to the sea. That distance
 * is exact because it is found in squares, first down the columns and then along the rows with
 * transform1d. Grids are stored row by row, with index x + y * width.
 */
#include "Altitude.h"

#include "BWAPI/Game.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace BWEM::detail
{
    namespace
    {
        // Only marks a cell as open: the column sweeps test for zero and then overwrite the value
        // with a count.
        constexpr int64_t far = std::numeric_limits<int32_t>::max();

        // One pass of the exact squared distance transform (lower envelope of parabolas) over n
        // samples f; writes the squared distances into d.
        void transform1d(const int64_t *f, int64_t *d, int n, std::vector<int> &v, std::vector<double> &z)
        {
            // v holds the samples whose parabolas form the envelope, and parabola v[k] is the
            // lowest between z[k] and z[k + 1]. n must be at least 1, and d must not overlap f,
            // which is still read while d is written.
            v.resize(n);
            z.resize(n + 1);
            int k = 0;
            v[0] = 0;
            z[0] = -std::numeric_limits<double>::infinity();
            z[1] = std::numeric_limits<double>::infinity();
            const auto intersection = [&](int q, int p) {
                return (double(f[q] + int64_t(q) * q) - double(f[p] + int64_t(p) * p)) / (2.0 * (q - p));
            };
            for (int q = 1; q < n; ++q)
            {
                double s = intersection(q, v[k]);
                // A new parabola that meets the last one at or before that one's start hides it,
                // so the last is dropped. With f = {0, 100, 0}, sample 1 starts at 50.5, sample 2
                // meets it at -48.5 and removes it, then meets sample 0 at 1, and d becomes {0, 1,
                // 0}. The minus infinity in z[0] stops the loop before k falls below 0.
                while (s <= z[k])
                {
                    --k;
                    s = intersection(q, v[k]);
                }
                ++k;
                v[k] = q;
                z[k] = s;
                z[k + 1] = std::numeric_limits<double>::infinity();
            }
            k = 0;
            for (int q = 0; q < n; ++q)
            {
                while (z[k + 1] < q) ++k;
                const int64_t dq = q - v[k];
                d[q] = dq * dq + f[v[k]];
            }
        }
    }

    std::vector<uint8_t> analysisWalkability(const BWAPI::Game &game, int tileWidth, int tileHeight)
    {
        const int width = tileWidth * 4;
        const int height = tileHeight * 4;
        std::vector<uint8_t> walkable(size_t(width) * size_t(height), 1);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
            {
                // Asks the game and not walkable, so grown cells do not grow again.
                if (game.isWalkable(x, y)) continue;
                for (int ny = std::max(0, y - 1); ny <= std::min(height - 1, y + 1); ++ny)
                    for (int nx = std::max(0, x - 1); nx <= std::min(width - 1, x + 1); ++nx) walkable[size_t(nx + ny * width)] = 0;
            }
        // Has to come after the growth, which would otherwise eat into buildable tiles.
        for (int ty = 0; ty < tileHeight; ++ty)
            for (int tx = 0; tx < tileWidth; ++tx)
            {
                if (!game.isBuildable(tx, ty)) continue;
                for (int dy = 0; dy < 4; ++dy)
                    for (int dx = 0; dx < 4; ++dx) walkable[size_t(tx * 4 + dx + (ty * 4 + dy) * width)] = 1;
            }
        return walkable;
    }

    std::vector<Ground> classifyGround(const std::vector<uint8_t> &walkable, int width, int height)
    {
        std::vector<Ground> ground(walkable.size(), Ground::terrain);
        std::vector<uint8_t> seen(walkable.size(), 0);
        std::vector<int> component;
        for (int start = 0; start < width * height; ++start)
        {
            if (walkable[size_t(start)] || seen[size_t(start)]) continue;
            // component is both the queue and the list of members, so the region can be labelled
            // once its size and extent are known.
            component.assign(1, start);
            seen[size_t(start)] = 1;
            int minX = start % width, maxX = minX, minY = start / width, maxY = minY;
            for (size_t k = 0; k < component.size(); ++k)
            {
                const int t = component[k];
                const int x = t % width;
                const int y = t / width;
                minX = std::min(minX, x);
                maxX = std::max(maxX, x);
                minY = std::min(minY, y);
                maxY = std::max(maxY, y);
                const int neighbours[4] = {y > 0 ? t - width : -1, x > 0 ? t - 1 : -1, x + 1 < width ? t + 1 : -1,
                                           y + 1 < height ? t + width : -1};
                for (const int n : neighbours)
                    if (n >= 0 && !walkable[size_t(n)] && !seen[size_t(n)])
                    {
                        seen[size_t(n)] = 1;
                        component.push_back(n);
                    }
            }
            // All the limits must hold together. On a grid 512 wide, for instance, maxX may be at
            // most 509.
            const bool lake = int(component.size()) <= lakeMaxMiniTiles && maxX - minX <= lakeSpan && maxY - minY <= lakeSpan &&
                              minX >= lakeEdgeGap && minY >= lakeEdgeGap && maxX <= width - 1 - lakeEdgeGap &&
                              maxY <= height - 1 - lakeEdgeGap;
            for (const int t : component) ground[size_t(t)] = lake ? Ground::lake : Ground::sea;
        }
        return ground;
    }

    std::vector<int16_t> computeAltitudes(const std::vector<Ground> &ground, int width, int height)
    {
        // Padded by one cell of sea on every side, so the map edge counts as a wall.
        const int pw = width + 2;
        const int ph = height + 2;
        std::vector<int64_t> grid(size_t(pw) * ph, 0);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                grid[size_t(y + 1) * pw + x + 1] = ground[size_t(y) * width + x] == Ground::sea ? 0 : far;

        // Down the columns every cell is sea or open: the squared distance to the column's nearest
        // sea cell, which the padding puts at both ends, is all the first pass has to find. Two
        // sweeps find it, row by row so that they stream through the grid.
        std::vector<int32_t> above(size_t(pw), 0); // rows since the last sea cell above, per column
        for (int y = 1; y < ph; ++y)
        {
            int64_t *row = &grid[size_t(y) * pw];
            for (int x = 0; x < pw; ++x)
            {
                above[size_t(x)] = row[x] == 0 ? 0 : above[size_t(x)] + 1;
                row[x] = int64_t(above[size_t(x)]);
            }
        }
        std::vector<int32_t> below(size_t(pw), 0);
        for (int y = ph - 2; y >= 0; --y)
        {
            int64_t *row = &grid[size_t(y) * pw];
            for (int x = 0; x < pw; ++x)
            {
                below[size_t(x)] = row[x] == 0 ? 0 : below[size_t(x)] + 1;
                // Five open cells between two sea cells count 1 2 3 4 5 from above and 5 4 3 2 1
                // from below, so the squares stored are 1 4 9 4 1.
                const int64_t d = std::min<int64_t>(row[x], below[size_t(x)]);
                row[x] = d * d;
            }
        }

        std::vector<int> v;
        std::vector<double> z;
        std::vector<int64_t> in(std::max(pw, ph));
        for (int y = 0; y < ph; ++y)
        {
            int64_t *row = &grid[size_t(y) * pw];
            // The row is copied because transform1d needs its input intact while it writes the
            // result into the row.
            for (int x = 0; x < pw; ++x) in[x] = row[x];
            transform1d(in.data(), row, pw, v, z);
        }

        std::vector<int16_t> altitudes(size_t(width) * height, 0);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
            {
                const int64_t d2 = grid[size_t(y + 1) * pw + x + 1];
                // One step from the sea gives 8; a diagonal step has d2 = 2, and 8 x 1.414 = 11.31
                // rounds to 11. The cap keeps distances of 4096 walk tiles or more within int16_t.
                if (d2 > 0) altitudes[size_t(y) * width + x] = int16_t(std::min(32767.0, std::floor(8.0 * std::sqrt(double(d2)) + 0.5)));
            }
        return altitudes;
    }
}
