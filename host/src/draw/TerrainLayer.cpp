/*
 * Colours the map one walk tile at a time, combining height and buildability from MapData with the
 * area ids of BWEM's global map. That analysis must already have run on the same map, or the tints
 * would not match the ground.
 */
#include "draw/Layers.h"
#include "draw/Palette.h"

#include <BWEM/Map.h>

#include <algorithm>

namespace host::draw
{
    namespace
    {
        Rgb groundColour(const MapData &map, int tileX, int tileY)
        {
            const int height = map.groundHeightAt(tileX, tileY);
            // Even heights are plain levels and odd ones doodads. Height 3 picks grey 155,
            // darkened by 12% to 136, and by a further 22% to 106 if unbuildable.
            Rgb colour = palette::groundLevels[std::clamp(height / 2, 0, 2)];
            if (height % 2 == 1) colour = mix(colour, {}, palette::doodadDarkening);
            if (!map.isBuildable(tileX, tileY)) colour = mix(colour, {}, palette::unbuildableDarkening);
            return colour;
        }
    }

    void drawTerrain(Canvas &canvas, const MapData &map)
    {
        const BWEM::Map &terrain = BWEM::Map::Instance();
        for (int wy = 0; wy < map.walkHeight(); ++wy)
            for (int wx = 0; wx < map.walkWidth(); ++wx)
            {
                Rgb colour = palette::unwalkable;
                if (map.isWalkable(wx, wy))
                {
                    // Four walk tiles span one build tile, so walk column 7 reads tile 1.
                    colour = groundColour(map, wx / 4, wy / 4);
                    const int area = terrain.AreaId(BWAPI::WalkPosition(wx, wy));
                    // Ids of 0 and below keep the plain grey.
                    if (area > 0) colour = mix(colour, palette::areaColour(area), palette::areaTint);
                }
                canvas.raster.fillRect(wx * pixelsPerWalkTile, wy * pixelsPerWalkTile, pixelsPerWalkTile, pixelsPerWalkTile, colour);
            }
    }
}
