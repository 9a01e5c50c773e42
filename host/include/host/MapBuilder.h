#pragma once

#include "host/MapData.h"

#include <string>

namespace host
{
    // Ground levels of the terrain grid.
    namespace GroundLevel
    {
        constexpr int Low = 0;
        constexpr int High = 2;
        constexpr int VeryHigh = 4;
    }

    // Builds synthetic maps in code, tile by tile. Everything starts unwalkable and unbuildable at
    // low ground; rooms and corridors carve walkable ground, ramps join two ground levels.
    class MapBuilder
    {
    public:
        enum class Side { Left, Right, Top, Bottom };

        MapBuilder(int widthInTiles, int heightInTiles);

        MapBuilder &name(std::string value);
        MapBuilder &fileName(std::string value);
        // 40 lower-case hex characters; without one, build() derives a hash from the content.
        MapBuilder &hash(std::string value);

        // Walkable, buildable ground at `level` over the tile rectangle.
        MapBuilder &room(int x, int y, int w, int h, int level = GroundLevel::Low);
        // Walkable, buildable ground `width` tiles thick along the straight line between two tiles.
        MapBuilder &corridor(BWAPI::TilePosition from, BWAPI::TilePosition to, int width, int level = GroundLevel::Low);
        // Walkable, unbuildable ground rising from `lowLevel` to `highLevel` towards `highSide`.
        MapBuilder &ramp(int x, int y, int w, int h, int lowLevel, int highLevel, Side highSide);
        // Unwalkable, unbuildable ground (cliffs, water, space) at `level`.
        MapBuilder &block(int x, int y, int w, int h);
        // Walkable but unbuildable ground (doodads), keeping the current level.
        MapBuilder &unbuildable(int x, int y, int w, int h);
        // Unwalkable walk-tile rectangle, for detail finer than a tile.
        MapBuilder &blockWalk(int walkX, int walkY, int walkW, int walkH);

        MapBuilder &mineral(BWAPI::TilePosition topLeft, int amount = 1500, int typeId = NeutralTypeIds::MineralField);
        MapBuilder &geyser(BWAPI::TilePosition topLeft, int amount = 5000);
        MapBuilder &neutral(int typeId, BWAPI::TilePosition topLeft, int tileWidth, int tileHeight, int resources = 0);
        MapBuilder &startLocation(BWAPI::TilePosition depotTopLeft);

        // Lays a base around a 4 x 3 depot spot the way real maps do: `mineralCount` mineral fields in a
        // staggered double line on `mineralSide` and a geyser on `geyserSide`, each 3 tiles from the depot.
        MapBuilder &base(BWAPI::TilePosition depotTopLeft, Side mineralSide, Side geyserSide,
                         int mineralCount = 8, int mineralAmount = 1500, int gasAmount = 5000);

        MapData build() const;

    private:
        void setTile(int x, int y, bool walkable, bool buildable, int level);

        MapData map_;
        bool hashSet_ = false;
    };
}
