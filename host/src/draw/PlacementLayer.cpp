/*
 * Draws the building placement's results over the map: block slots, static defence and the wall.
 * The three layers read BuildingPlacement's global state, so the placement must have been
 * initialised first. Filled spots go through fillSpot, which drops tiles off the map, while block
 * slots are only outlined so the ground shows through.
 */
#include "draw/Layers.h"
#include "draw/Palette.h"

#include "placement/BuildingPlacement.h"

#include <BWAPI/Game.h>

#include <vector>

namespace host::draw
{
    namespace
    {
        // Takes the map size from BroodwarPtr, which must be set. It also rejects BWAPI's None,
        // Invalid and Unknown tiles, which lie beyond the largest map.
        bool onMap(BWAPI::TilePosition tile)
        {
            return tile.x >= 0 && tile.y >= 0 && tile.x < BWAPI::BroodwarPtr->mapWidth() && tile.y < BWAPI::BroodwarPtr->mapHeight();
        }

        void outlineSlots(Canvas &canvas, const std::vector<BuildBlock::Slot> &slots, int width, int height, Rgb colour)
        {
            for (const BuildBlock::Slot &slot : slots) canvas.outlineTiles(slot.tile, width, height, colour);
        }

        // A filled footprint with a darker border, so neighbouring spots stay apart.
        void fillSpot(Canvas &canvas, BWAPI::TilePosition tile, int width, int height, Rgb colour)
        {
            if (!onMap(tile)) return;
            canvas.fillTiles(tile, width, height, colour);
            // Mixing 45% towards black takes a red of 255 down to 140. The border comes after the
            // fill, which would cover it.
            canvas.outlineTiles(tile, width, height, mix(colour, {}, 0.45));
        }

        void fillCannon(Canvas &canvas, BWAPI::TilePosition tile) { fillSpot(canvas, tile, 2, 2, palette::cannon); }
    }

    void drawBlocks(Canvas &canvas)
    {
        for (const auto &block : BuildingPlacement::blocks)
        {
            // The power pylon is filled and the other pylon slots are outlined in the same colour,
            // which tells them apart.
            if (onMap(block->powerPylon)) fillSpot(canvas, block->powerPylon, 2, 2, palette::pylonSlot);
            outlineSlots(canvas, block->pylons, BuildBlock::pylonWidth, BuildBlock::pylonHeight, palette::pylonSlot);
            outlineSlots(canvas, block->mediums, BuildBlock::mediumWidth, BuildBlock::mediumHeight, palette::mediumSlot);
            outlineSlots(canvas, block->larges, BuildBlock::largeWidth, BuildBlock::largeHeight, palette::largeSlot);
            for (BWAPI::TilePosition cannon : block->cannons) fillCannon(canvas, cannon);
        }
    }

    void drawStaticDefence(Canvas &canvas)
    {
        // An off-map tile here draws nothing, because fillSpot checks it.
        fillCannon(canvas, BuildingPlacement::mainChokeCannon);
        for (const auto &[base, spots] : BuildingPlacement::staticDefenseLocations)
        {
            fillSpot(canvas, spots.pylon, 2, 2, palette::defencePylon);
            fillSpot(canvas, spots.secondPylon, 2, 2, palette::defencePylon);
            for (BWAPI::TilePosition cannon : spots.cannons) fillCannon(canvas, cannon);
        }
    }

    void drawWall(Canvas &canvas)
    {
        const WallLayout &wall = BuildingPlacement::getWall();
        fillSpot(canvas, wall.forge, 3, 2, palette::wallBuilding);
        fillSpot(canvas, wall.gateway, 4, 3, palette::wallBuilding);
        fillSpot(canvas, wall.pylon, 2, 2, palette::wallBuilding);
        for (BWAPI::TilePosition cannon : wall.cannons) fillCannon(canvas, cannon);
        for (BWAPI::TilePosition cannon : wall.naturalCannons) fillCannon(canvas, cannon);
        // The gap line comes last so that it stays visible over wall buildings at its ends. Both
        // ends must be valid.
        if (wall.gapEnd1.isValid() && wall.gapEnd2.isValid()) canvas.line(wall.gapEnd1, wall.gapEnd2, palette::wallGap, 2);
    }
}
