#pragma once

#include <BWAPI/Position.h>

#include <cstdint>
#include <string>
#include <vector>

namespace host
{
    // A neutral unit present at game start: a resource or a static neutral building.
    struct NeutralData
    {
        int typeId = 0;      // the game's unit type id (176-178 mineral fields, 188 geyser, ...)
        int resources = 0;
        BWAPI::TilePosition topLeft;
        int tileWidth = 1;   // footprint in tiles
        int tileHeight = 1;

        bool operator==(const NeutralData &) const = default;
    };

    // A map's terrain and start-up content, independent of any game being played on it.
    struct MapData
    {
        std::string name;      // short name (folder name or a shipped map's name)
        std::string fileName;  // the map file name the game reports
        std::string hash;      // 40 lower-case hex characters
        int width = 0;         // tiles
        int height = 0;

        std::vector<std::uint8_t> walkable;     // walk tiles, (width*4) x (height*4), row-major
        std::vector<std::uint8_t> buildable;    // tiles, width x height
        std::vector<std::uint8_t> groundHeight; // tiles, 0..5

        std::vector<BWAPI::TilePosition> startLocations; // top-left tiles of the start depots
        std::vector<NeutralData> neutrals;

        int walkWidth() const { return width * 4; }
        int walkHeight() const { return height * 4; }

        bool tileInside(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height; }
        bool walkInside(int x, int y) const { return x >= 0 && y >= 0 && x < walkWidth() && y < walkHeight(); }

        // Terrain queries; outside the map they answer false / 0.
        bool isWalkable(int walkX, int walkY) const
        {
            return walkInside(walkX, walkY) && walkable[std::size_t(walkY) * walkWidth() + walkX] != 0;
        }
        bool isBuildable(int tileX, int tileY) const
        {
            return tileInside(tileX, tileY) && buildable[std::size_t(tileY) * width + tileX] != 0;
        }
        int groundHeightAt(int tileX, int tileY) const
        {
            return tileInside(tileX, tileY) ? groundHeight[std::size_t(tileY) * width + tileX] : 0;
        }

        // Resizes the grids to the map size: everything unwalkable, unbuildable, height 0.
        void resize(int widthInTiles, int heightInTiles)
        {
            width = widthInTiles;
            height = heightInTiles;
            walkable.assign(std::size_t(walkWidth()) * walkHeight(), 0);
            buildable.assign(std::size_t(width) * height, 0);
            groundHeight.assign(std::size_t(width) * height, 0);
        }
    };

    namespace NeutralTypeIds
    {
        constexpr int MineralField = 176;
        constexpr int MineralFieldType2 = 177;
        constexpr int MineralFieldType3 = 178;
        constexpr int VespeneGeyser = 188;
        constexpr int FirstCritter = 89;
        constexpr int LastCritter = 96;

        constexpr bool isMineralField(int id) { return id >= MineralField && id <= MineralFieldType3; }
        constexpr bool isCritter(int id) { return id >= FirstCritter && id <= LastCritter; }
    }
}
