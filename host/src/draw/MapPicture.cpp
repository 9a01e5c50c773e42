/*
 * Sizes a raster from the map's walk tiles, then paints it through a canvas bound to it, from
 * terrain up to chokepoints, and returns it.
 */
#include "draw/MapPicture.h"

#include "draw/Canvas.h"
#include "draw/Layers.h"

namespace host::draw
{
    Raster drawMapPicture(const MapData &map)
    {
        Raster raster(map.walkWidth() * pixelsPerWalkTile, map.walkHeight() * pixelsPerWalkTile);
        Canvas canvas(raster);
        drawTerrain(canvas, map);
        drawResources(canvas);
        drawBlocks(canvas);
        drawStaticDefence(canvas);
        drawWall(canvas);
        drawDepots(canvas);
        drawChokepoints(canvas);
        return raster;
    }
}
