#pragma once

#include "draw/Canvas.h"

#include "host/MapData.h"

// The layers of the map picture, drawn in this order, each over the ones before.
namespace host::draw
{
    // Ground height and walkability from the map, tinted by the terrain analysis's areas.
    void drawTerrain(Canvas &canvas, const MapData &map);
    // Static neutrals of the analysis, then the resources the map model's bases mine.
    void drawResources(Canvas &canvas);
    // Block layouts with their slots, the main-choke cannon and every base's static defence.
    void drawBlocks(Canvas &canvas);
    void drawStaticDefence(Canvas &canvas);
    // The natural wall's buildings, cannons and gap, when the start-up planned one.
    void drawWall(Canvas &canvas);
    // Depot rectangles of the map model's bases, then every chokepoint on top.
    void drawDepots(Canvas &canvas);
    void drawChokepoints(Canvas &canvas);
}
