#pragma once

#include <BWAPI/Forward.h>
#include <BWAPI/Position.h>

#include <array>
#include <cstdint>
#include <memory>
#include <set>
#include <vector>

class UnitImpl;

// Tiles that ground units keep off for a while. Layer 0: building reservations (changed directly by
// the builder); layer 1: area-effect danger (changed only through zones). A tile is marked while
// its counter is above 0.
namespace TileZones
{
    using TileSet = std::set<BWAPI::TilePosition>;

    struct TileZone
    {
        TileSet tiles;
        int layer = 1;
        int expiry = -1;   // frame; -1 lives as long as its owner
        BWAPI::Bullet bullet = nullptr;
        std::shared_ptr<UnitImpl> unit;
    };

    // counters[layer][x + y x map width]
    extern std::array<std::vector<int16_t>, 2> counters;
    extern std::vector<TileZone> zones;
    // Set when a counter layer changed in this pass.
    extern bool changed;

    // Start of a game: sizes both layers to the map, zeroed, and drops every zone.
    void initialize();
    // +1 on layer 1 for every tile.
    void addDanger(const TileSet &tiles);
    // The map tiles of a disc of radius r pixels round (x, y).
    TileSet tilesInRadius(int radius, int x, int y);
    // The map tiles of a band 7 tiles wide along the segment.
    TileSet tilesAlongLine(int x1, int y1, int x2, int y2);
    void addBulletZone(BWAPI::Bullet bullet, int x, int y);
    // A bullet the bullet observer reports.
    void onBullet(BWAPI::Bullet bullet);
    // Expires zones and adds those of the nuke dots.
    void update();
    // Layer 0 or 1 counter above 0; false off the map.
    bool isMarked(int layer, int x, int y);

    // End of every full pass.
    void clearChangedFlag();
}
