/*
 * Converts tiles, walk tiles and game pixels into image pixels and passes the shapes on to the
 * raster.
 */
#include "draw/Canvas.h"

namespace host::draw
{
    namespace
    {
        // Multiplies before dividing, since 2 / 8 would be 0 in whole numbers: 100 game pixels
        // give 200 / 8 = 25.
        int imageFromPixels(int gamePixels) { return gamePixels * pixelsPerWalkTile / 8; }
        // Walk tile 10 covers image pixels 20 and 21, and its centre is taken as 21.
        int walkCentre(int walk) { return walk * pixelsPerWalkTile + pixelsPerWalkTile / 2; }
    }

    void Canvas::fillTiles(BWAPI::TilePosition topLeft, int width, int height, Rgb colour)
    {
        raster.fillRect(topLeft.x * pixelsPerTile, topLeft.y * pixelsPerTile, width * pixelsPerTile, height * pixelsPerTile, colour);
    }

    void Canvas::outlineTiles(BWAPI::TilePosition topLeft, int width, int height, Rgb colour, int thickness)
    {
        raster.outlineRect(topLeft.x * pixelsPerTile, topLeft.y * pixelsPerTile, width * pixelsPerTile, height * pixelsPerTile, colour,
                           thickness);
    }

    void Canvas::markWalkTile(BWAPI::WalkPosition w, int size, Rgb colour)
    {
        // Half the size is taken off the centre: size 4 on walk tile 10 starts at 21 - 2 = 19 and
        // covers 19 to 22.
        const int left = walkCentre(w.x) - size / 2, top = walkCentre(w.y) - size / 2;
        raster.fillRect(left, top, size, size, colour);
    }

    void Canvas::line(BWAPI::WalkPosition a, BWAPI::WalkPosition b, Rgb colour, int thickness)
    {
        raster.line(walkCentre(a.x), walkCentre(a.y), walkCentre(b.x), walkCentre(b.y), colour, thickness);
    }

    void Canvas::line(BWAPI::Position a, BWAPI::Position b, Rgb colour, int thickness)
    {
        raster.line(imageFromPixels(a.x), imageFromPixels(a.y), imageFromPixels(b.x), imageFromPixels(b.y), colour, thickness);
    }
}
