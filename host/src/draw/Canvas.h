#pragma once

#include "draw/Raster.h"

#include <BWAPI/Position.h>

namespace host::draw
{
    // Image pixels per walk tile (8 game pixels) of the map picture.
    constexpr int pixelsPerWalkTile = 2;
    constexpr int pixelsPerTile = 4 * pixelsPerWalkTile;

    // The raster in map coordinates: tiles, walk tiles and game pixels.
    class Canvas
    {
    public:
        explicit Canvas(Raster &raster) : raster(raster) {}

        void fillTiles(BWAPI::TilePosition topLeft, int width, int height, Rgb colour);
        void outlineTiles(BWAPI::TilePosition topLeft, int width, int height, Rgb colour, int thickness = 1);
        // A square of `size` image pixels centred on the walk tile.
        void markWalkTile(BWAPI::WalkPosition w, int size, Rgb colour);
        // From walk-tile centre to walk-tile centre.
        void line(BWAPI::WalkPosition a, BWAPI::WalkPosition b, Rgb colour, int thickness = 1);
        void line(BWAPI::Position a, BWAPI::Position b, Rgb colour, int thickness = 1);

        Raster &raster;
    };
}
