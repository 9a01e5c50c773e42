/*
 * Turns area effects into per-tile danger counts and takes them back when the effect ends. Bullets
 * passed to onBullet and nuke dots found by update become sets of tiles; addDanger raises the
 * layer 1 counter of those tiles, and a zone holding the same set is stored so that update can
 * lower exactly what was raised. Because overlapping zones add up, a tile stays marked until the
 * last of them has gone. initialize must run first, as it sizes the counters that the other
 * functions index.
 */
#include "map/TileZones.h"

#include "map/Map.h"
#include "map/RegistryView.h"
#include "shell/FrameCounter.h"
#include "shell/Geo.h"

#include <BWAPI/Bullet.h>
#include <BWAPI/BulletType.h>
#include <BWAPI/Game.h>

#include <cmath>
#include <map>

namespace TileZones
{
    std::array<std::vector<int16_t>, 2> counters;
    std::vector<TileZone> zones;
    bool changed = false;

    namespace
    {
        // Pixel offsets are divided by 32 with truncation toward zero, so a radius of 112 reaches
        // 3 tiles to either side. The result is cached per radius; the returned reference stays
        // good because std::map does not move its entries.
        const TileSet &offsetsForRadius(int radius)
        {
            static std::map<int, TileSet> cache;
            auto it = cache.find(radius);
            if (it != cache.end()) return it->second;
            TileSet &offsets = cache[radius];
            for (int i = -radius; i <= radius; ++i)
                for (int j = -radius; j <= radius; ++j)
                    if (int(Geo::approxDistance(i, j)) <= radius) offsets.insert(BWAPI::TilePosition(i / 32, j / 32));
            return offsets;
        }

        void addValidTile(TileSet &tiles, int px, int py)
        {
            if (px < 0 || py < 0) return;   // a tile of -1/32 would round to 0
            const int tx = px / 32;
            const int ty = py / 32;
            if (Map::onMap(tx, ty)) tiles.insert(BWAPI::TilePosition(tx, ty));
        }

        void lower(const TileZone &zone)
        {
            // Applies the same bounds test as addDanger, so a tile skipped when the zone was added
            // is skipped again here and the counter stays balanced.
            auto &layer = counters[size_t(zone.layer)];
            for (const auto &t : zone.tiles)
                if (Map::onMap(t.x, t.y) && size_t(Map::tileIndex(t.x, t.y)) < layer.size()) --layer[size_t(Map::tileIndex(t.x, t.y))];
        }

        bool expired(const TileZone &zone)
        {
            if (zone.expiry != -1) return currentFrame >= zone.expiry;
            if (zone.bullet) return !zone.bullet->exists();
            // A zone without an owner cannot occur; drop it rather than keep it for ever.
            return !zone.unit || RegistryView::gameUnit(*zone.unit) == nullptr;
        }
    }

    void initialize()
    {
        // Counters and zones are reset together: a zone left from before would later lower a
        // counter that no longer holds its share.
        for (auto &layer : counters) layer.assign(size_t(Map::width) * size_t(Map::height), 0);
        zones.clear();
    }

    void addDanger(const TileSet &tiles)
    {
        auto &layer = counters[1];
        for (const auto &t : tiles)
            if (Map::onMap(t.x, t.y) && size_t(Map::tileIndex(t.x, t.y)) < layer.size()) ++layer[size_t(Map::tileIndex(t.x, t.y))];
    }

    TileSet tilesInRadius(int radius, int x, int y)
    {
        TileSet tiles;
        const int tx = x / 32;
        const int ty = y / 32;
        for (const auto &o : offsetsForRadius(radius))
            if (Map::onMap(tx + o.x, ty + o.y)) tiles.insert(BWAPI::TilePosition(tx + o.x, ty + o.y));
        return tiles;
    }

    TileSet tilesAlongLine(int x1, int y1, int x2, int y2)
    {
        TileSet tiles;
        // s is a step of about 16 pixels along the line. Turning it by 90 degrees gives (-s.y,
        // s.x), so for s = (16, 0) the inner loop also samples 16, 32 and 48 pixels above and
        // below the line.
        const BWAPI::Position s = Geo::scaleToLength(16, x2 - x1, y2 - y1);
        if (s == BWAPI::Positions::Invalid) return tiles;
        const int n = int(Geo::approxDistance(x2 - x1, y2 - y1)) / 16;
        for (int k = 0; k <= n; ++k)
        {
            const int px = x1 + k * s.x;
            const int py = y1 + k * s.y;
            addValidTile(tiles, px, py);
            // Across the line on both sides.
            for (int m = 1; m <= 3; ++m)
            {
                addValidTile(tiles, px - m * s.y, py + m * s.x);
                addValidTile(tiles, px + m * s.y, py - m * s.x);
            }
        }
        return tiles;
    }

    void addBulletZone(BWAPI::Bullet bullet, int x, int y)
    {
        TileSet tiles = tilesInRadius(112, x, y);
        addDanger(tiles);
        zones.push_back(TileZone{std::move(tiles), 1, -1, bullet, nullptr});
    }

    void onBullet(BWAPI::Bullet bullet)
    {
        const BWAPI::BulletType type = bullet->getType();
        if (type == BWAPI::BulletTypes::Psionic_Storm)
        {
            const BWAPI::Position p = bullet->getPosition();
            addBulletZone(bullet, p.x, p.y);
        }
        else if (type == BWAPI::BulletTypes::EMP_Missile)
        {
            // The missile is still in flight, so its target is marked and not its present
            // position.
            const BWAPI::Position p = bullet->getTargetPosition();
            addBulletZone(bullet, p.x, p.y);
        }
        else if (type == BWAPI::BulletTypes::Subterranean_Spines)
        {
            // The factor 256 keeps the fraction of a slow velocity through the cast to int: 0.5
            // becomes 128, not 0. Just the direction matters, as the result is scaled to 192
            // pixels, or 6 tiles.
            const BWAPI::Position v = Geo::scaleToLength(192, int(bullet->getVelocityX() * 256), int(bullet->getVelocityY() * 256));
            if (v == BWAPI::Positions::Invalid || (v.x == 0 && v.y == 0)) return;
            const BWAPI::Position p = bullet->getPosition();
            TileSet tiles = tilesAlongLine(p.x, p.y, p.x + v.x, p.y + v.y);
            addDanger(tiles);
            zones.push_back(TileZone{std::move(tiles), 1, -1, bullet, nullptr});
        }
    }

    void update()
    {
        std::vector<TileZone> live;
        live.reserve(zones.size());
        for (auto &zone : zones)
        {
            if (expired(zone)) lower(zone);
            else live.push_back(std::move(zone));
        }
        zones = std::move(live);

        for (const BWAPI::Position &dot : BWAPI::BroodwarPtr->getNukeDots())
        {
            if (dot.x < 0 || dot.y < 0 || dot.x >= Map::widthPixels || dot.y >= Map::heightPixels) continue;
            TileSet tiles = tilesInRadius(256, dot.x, dot.y);
            addDanger(tiles);
            // Lasts until the next frame's update, which lowers it before adding the remaining
            // dots again, so a lasting dot does not pile up.
            zones.push_back(TileZone{std::move(tiles), 1, currentFrame + 1, nullptr, nullptr});
        }
    }

    bool isMarked(int layer, int x, int y)
    {
        if (layer < 0 || layer > 1 || !Map::onMap(x, y)) return false;
        const auto &l = counters[size_t(layer)];
        return size_t(Map::tileIndex(x, y)) < l.size() && l[size_t(Map::tileIndex(x, y))] > 0;
    }

    void clearChangedFlag() { changed = false; }
}
