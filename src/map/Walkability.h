#pragma once

#include <BWAPI/Forward.h>

#include <array>
#include <cstdint>
#include <vector>

// Walkability of the map's tiles, kept current as buildings and blockers come and go.
// Grids have one cell per tile, index x + y x map width.
namespace Walkability
{
    struct Vector
    {
        int32_t x = 0;
        int32_t y = 0;
        bool operator==(const Vector &) const = default;
    };

    // All 16 walk tiles walkable and no static neutral blocker on it.
    extern std::vector<bool> terrainWalkable;
    // Ground units can stand on the tile now.
    extern std::vector<bool> walkable;
    // Per sweep direction, the consecutive walkable tiles ending here: 0 +y, 1 -y, 2 +x, 3 -x,
    // 4 (+1,+1), 5 (-1,+1), 6 (+1,-1), 7 (-1,-1).
    extern std::vector<std::array<uint16_t, 8>> runLengths;
    extern std::vector<uint16_t> passageWidth;   // narrowest of the four axis widths
    extern std::vector<uint16_t> clearance;      // min(20, the eight runs)
    extern std::vector<Vector> wallRepulsion;    // push away from adjacent obstacles

    // Start of a game, from the map model.
    void initialize();
    // Marks the tile rectangle walkable or occupied; whether any tile changed.
    bool setWalkable(bool walkable, int x, int y, int w, int h);
    // A blocker that is part of the terrain for the whole game (until destroyed).
    void addStaticBlocker(int x, int y, int w, int h);
    // A unit-discovered event of the frame.
    void onUnitDiscover(BWAPI::Unit unit);
    // From the map model's unit-destroyed handler.
    void onUnitDestroy(BWAPI::Unit unit);

    // Whether the tile is walkable now; false off the map.
    bool isWalkable(int x, int y);
}
