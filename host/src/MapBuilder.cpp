/*
 * Builds synthetic maps in memory through chained calls, each of which edits one shared MapData
 * and returns the builder. Terrain calls paint the walk, build and height grids in call order, so
 * a later call overwrites an earlier one where they overlap, and parts beyond the map edge are
 * dropped. Neutral units and start locations are appended to lists instead, and a bad position
 * throws. build() hands out a copy of the map and fills in a content hash unless one was set by
 * hand.
 */
#include "host/MapBuilder.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

namespace host
{
    namespace
    {
        // FNV-1a over raw bytes. The running value h is passed in and returned, so several calls
        // chain into one hash as if their data lay end to end.
        std::uint64_t fnv1a(std::uint64_t h, const void *data, std::size_t size)
        {
            const auto *bytes = static_cast<const unsigned char *>(data);
            for (std::size_t i = 0; i < size; ++i)
            {
                h ^= bytes[i];
                h *= 1099511628211ull;
            }
            return h;
        }

        // Covers size, grids, neutrals and start locations but not the name or file name, so
        // renaming a map keeps its hash. Neutrals and start locations are hashed in list order, so
        // adding the same ones in another order changes the result.
        std::string contentHash(const MapData &map)
        {
            // Three differently seeded passes give 192 bits, of which the first 160 are kept.
            std::string hex;
            for (std::uint64_t seed : {14695981039346656037ull, 0x9e3779b97f4a7c15ull, 0xc2b2ae3d27d4eb4full})
            {
                std::uint64_t h = seed;
                h = fnv1a(h, &map.width, sizeof map.width);
                h = fnv1a(h, &map.height, sizeof map.height);
                h = fnv1a(h, map.walkable.data(), map.walkable.size());
                h = fnv1a(h, map.buildable.data(), map.buildable.size());
                h = fnv1a(h, map.groundHeight.data(), map.groundHeight.size());
                for (const NeutralData &n : map.neutrals)
                {
                    // The fields are copied into a plain int array so that padding bytes inside
                    // NeutralData can't reach the hash.
                    const int fields[] = {n.typeId, n.resources, n.topLeft.x, n.topLeft.y, n.tileWidth, n.tileHeight};
                    h = fnv1a(h, fields, sizeof fields);
                }
                for (const BWAPI::TilePosition &s : map.startLocations)
                {
                    const int fields[] = {s.x, s.y};
                    h = fnv1a(h, fields, sizeof fields);
                }
                // 16 hex digits plus the terminating null. The zero padding in the format keeps
                // each pass at 16 digits, so three passes give 48, cut to 40 below.
                char buffer[17];
                std::snprintf(buffer, sizeof buffer, "%016llx", static_cast<unsigned long long>(h));
                hex += buffer;
            }
            return hex.substr(0, 40);
        }

        // Offset of the i-th mineral field from the depot's top-left tile.
        BWAPI::TilePosition mineralOffset(MapBuilder::Side side, int i)
        {
            // Odd fields sit one tile further out, which staggers the line. On the Right, i = 0,
            // 1, 2 gives (7,-2), (8,-1), (7,0). On Top and Bottom, fields in the same row are two
            // tiles apart, just enough for their width of 2.
            switch (side)
            {
            case MapBuilder::Side::Right: return {7 + i % 2, -2 + i};
            case MapBuilder::Side::Left: return {-5 - i % 2, -2 + i};
            case MapBuilder::Side::Top: return {-2 + i, i % 2 == 0 ? -4 : -5};
            case MapBuilder::Side::Bottom: return {-2 + i, i % 2 == 0 ? 6 : 7};
            }
            return {};
        }

        // Leaves three free tiles between a 4 x 3 depot and the 4 x 2 geyser on each side: on the
        // Left the geyser covers x -7 to -4, and -3 to -1 stay open.
        BWAPI::TilePosition geyserOffset(MapBuilder::Side side)
        {
            switch (side)
            {
            case MapBuilder::Side::Right: return {7, 0};
            case MapBuilder::Side::Left: return {-7, 0};
            case MapBuilder::Side::Top: return {0, -5};
            case MapBuilder::Side::Bottom: return {0, 6};
            }
            return {};
        }
    }

    MapBuilder::MapBuilder(int widthInTiles, int heightInTiles)
    {
        if (widthInTiles < 1 || heightInTiles < 1 || widthInTiles > 256 || heightInTiles > 256)
        {
            throw std::invalid_argument("map size outside 1..256 tiles");
        }
        map_.resize(widthInTiles, heightInTiles);
        map_.name = "Synthetic";
        map_.fileName = "Synthetic.scx";
    }

    MapBuilder &MapBuilder::name(std::string value) { map_.name = std::move(value); return *this; }
    MapBuilder &MapBuilder::fileName(std::string value) { map_.fileName = std::move(value); return *this; }
    // Even an empty value counts as set and keeps build() from computing a hash.
    MapBuilder &MapBuilder::hash(std::string value)
    {
        map_.hash = std::move(value);
        hashSet_ = true;
        return *this;
    }

    // Writes one tile to all three grids. Walkability is stored at four times the resolution, so a
    // tile fills a 4 x 4 block there: tile (2,1) covers walk tiles x 8 to 11, y 4 to 7.
    void MapBuilder::setTile(int x, int y, bool walkable, bool buildable, int level)
    {
        if (!map_.tileInside(x, y)) return;
        const std::size_t tile = std::size_t(y) * map_.width + x;
        map_.buildable[tile] = buildable ? 1 : 0;
        map_.groundHeight[tile] = std::uint8_t(level);
        for (int wy = y * 4; wy < y * 4 + 4; ++wy)
        {
            for (int wx = x * 4; wx < x * 4 + 4; ++wx) map_.walkable[std::size_t(wy) * map_.walkWidth() + wx] = walkable ? 1 : 0;
        }
    }

    MapBuilder &MapBuilder::room(int x, int y, int w, int h, int level)
    {
        for (int ty = y; ty < y + h; ++ty)
        {
            for (int tx = x; tx < x + w; ++tx) setTile(tx, ty, true, true, level);
        }
        return *this;
    }

    // Stamps a width x width room at each step along the longer axis, so both end points are
    // covered. From (2,2) to (6,4) there are 4 steps, with centres (2,2), (3,2), (4,3), (5,3),
    // (6,4).
    MapBuilder &MapBuilder::corridor(BWAPI::TilePosition from, BWAPI::TilePosition to, int width, int level)
    {
        const int steps = std::max(std::abs(to.x - from.x), std::abs(to.y - from.y));
        // An even width can't be centred and extends one tile further right and down: width 4
        // covers c-1 to c+2.
        const int before = (width - 1) / 2;
        for (int i = 0; i <= steps; ++i)
        {
            // Equal end points give zero steps, which would otherwise divide by zero. Multiplying
            // before dividing keeps the slope in integer arithmetic.
            const int cx = steps == 0 ? from.x : from.x + (to.x - from.x) * i / steps;
            const int cy = steps == 0 ? from.y : from.y + (to.y - from.y) * i / steps;
            room(cx - before, cy - before, width, width, level);
        }
        return *this;
    }

    MapBuilder &MapBuilder::ramp(int x, int y, int w, int h, int lowLevel, int highLevel, Side highSide)
    {
        for (int ty = y; ty < y + h; ++ty)
        {
            for (int tx = x; tx < x + w; ++tx)
            {
                // The half nearer the high side belongs to the high ground.
                bool high = false;
                // Doubling the offset avoids rounding for odd sizes. With w = 5, Left makes
                // offsets 0 to 2 high and Right only 3 and 4, so the middle column goes with the
                // left half either way.
                switch (highSide)
                {
                case Side::Left: high = (tx - x) * 2 < w; break;
                case Side::Right: high = (tx - x) * 2 >= w; break;
                case Side::Top: high = (ty - y) * 2 < h; break;
                case Side::Bottom: high = (ty - y) * 2 >= h; break;
                }
                setTile(tx, ty, true, false, high ? highLevel : lowLevel);
            }
        }
        return *this;
    }

    MapBuilder &MapBuilder::block(int x, int y, int w, int h)
    {
        for (int ty = y; ty < y + h; ++ty)
        {
            for (int tx = x; tx < x + w; ++tx)
            {
                // The tile keeps its ground height. The check comes first because the height is
                // read before setTile does its own.
                if (map_.tileInside(tx, ty)) setTile(tx, ty, false, false, map_.groundHeightAt(tx, ty));
            }
        }
        return *this;
    }

    // Clears only the build grid, so walkability and height stay as they were.
    MapBuilder &MapBuilder::unbuildable(int x, int y, int w, int h)
    {
        for (int ty = y; ty < y + h; ++ty)
        {
            for (int tx = x; tx < x + w; ++tx)
            {
                if (map_.tileInside(tx, ty)) map_.buildable[std::size_t(ty) * map_.width + tx] = 0;
            }
        }
        return *this;
    }

    // Takes walk-tile coordinates, so it can close part of a tile. The build grid is left alone.
    MapBuilder &MapBuilder::blockWalk(int walkX, int walkY, int walkW, int walkH)
    {
        for (int wy = walkY; wy < walkY + walkH; ++wy)
        {
            for (int wx = walkX; wx < walkX + walkW; ++wx)
            {
                if (map_.walkInside(wx, wy)) map_.walkable[std::size_t(wy) * map_.walkWidth() + wx] = 0;
            }
        }
        return *this;
    }

    MapBuilder &MapBuilder::mineral(BWAPI::TilePosition topLeft, int amount, int typeId)
    {
        return neutral(typeId, topLeft, 2, 1, amount);
    }

    MapBuilder &MapBuilder::geyser(BWAPI::TilePosition topLeft, int amount)
    {
        return neutral(NeutralTypeIds::VespeneGeyser, topLeft, 4, 2, amount);
    }

    // Checks both opposite corners, so the whole footprint fits: on a 64-tile-wide map a 2-wide
    // mineral may start at x = 62 but not 63. The terrain grids aren't changed under the unit.
    MapBuilder &MapBuilder::neutral(int typeId, BWAPI::TilePosition topLeft, int tileWidth, int tileHeight, int resources)
    {
        if (!map_.tileInside(topLeft.x, topLeft.y) || !map_.tileInside(topLeft.x + tileWidth - 1, topLeft.y + tileHeight - 1))
        {
            throw std::invalid_argument("neutral unit outside the map");
        }
        map_.neutrals.push_back(NeutralData{typeId, resources, topLeft, tileWidth, tileHeight});
        return *this;
    }

    MapBuilder &MapBuilder::startLocation(BWAPI::TilePosition depotTopLeft)
    {
        if (!map_.tileInside(depotTopLeft.x, depotTopLeft.y)) throw std::invalid_argument("start location outside the map");
        map_.startLocations.push_back(depotTopLeft);
        return *this;
    }

    // Adds only the resources; a start location needs its own call. Mineral and geyser sides
    // should differ, since overlap isn't checked: on one shared Right side, mineral 2 and the
    // geyser both start at (7,0).
    MapBuilder &MapBuilder::base(BWAPI::TilePosition depotTopLeft, Side mineralSide, Side geyserSide,
                                 int mineralCount, int mineralAmount, int gasAmount)
    {
        for (int i = 0; i < mineralCount; ++i) mineral(depotTopLeft + mineralOffset(mineralSide, i), mineralAmount);
        return geyser(depotTopLeft + geyserOffset(geyserSide), gasAmount);
    }

    // Leaves the builder unchanged, so it can be edited further and built again, with the hash
    // computed afresh from the content at that time.
    MapData MapBuilder::build() const
    {
        MapData map = map_;
        if (!hashSet_) map.hash = contentHash(map);
        return map;
    }
}
