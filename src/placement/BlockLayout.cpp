/*
 * Fills the block list: placeStartBlock puts one block at a base and derives its static defence,
 * while placeBlocks sweeps the whole map with the regular templates. Both hand tileStateGrid to
 * tryCreateAt and keep what comes back, a null result meaning no block at that tile.
 */
#include "placement/BlockTemplates.h"
#include "placement/BuildingPlacement.h"

#include "map/Base.h"
#include "map/Map.h"

#include <BWAPI/Game.h>

namespace BuildingPlacement
{
    void placeStartBlock(Base *base)
    {
        if (!base) return;
        // The first prototype that fits wins; if none does, the base gets neither block nor
        // defence from here.
        for (const auto &prototype : BlockTemplates::startPrototypes())
        {
            std::shared_ptr<BuildBlock> block = prototype->tryCreateAt(base->depotTile.x, base->depotTile.y, tileStateGrid);
            if (!block) continue;

            // Other bases can get a block too, but only our own main's becomes the start block.
            if (base == Map::getPlayerBases(BWAPI::BroodwarPtr->self()).main) startBlock = block;
            blocks.push_back(block);

            BaseStaticDefenseLocations defense;
            defense.pylon = block->powerPylon;
            defense.cannons = block->cannons;
            // The first pylon slot other than the power pylon becomes the second pylon; without
            // one the field keeps its default.
            for (const BuildBlock::Slot &slot : block->pylons)
                if (slot.tile != block->powerPylon)
                {
                    defense.secondPylon = slot.tile;
                    break;
                }
            addBaseStaticDefense(base, std::move(defense));
            return;
        }
    }

    void placeBlocks()
    {
        const int mapWidth = tileStateGrid.width;
        const int mapHeight = tileStateGrid.height;
        for (const auto &prototype : BlockTemplates::regularPrototypes())
        {
            const int w = prototype->width();
            const int h = prototype->height();
            // A template larger than the map fits nowhere; the scans below would run off its edge.
            if (w > mapWidth || h > mapHeight) continue;
            // With map width 128 and block width 18, halfX is 55: the left scans take x from 0 to
            // 55 and the right ones 110 down to 56, so no column is tried twice.
            const int halfX = (mapWidth - w) / 2;
            const int halfY = (mapHeight - h) / 2;

            auto tryAt = [&](int x, int y) {
                if (auto block = prototype->tryCreateAt(x, y, tileStateGrid)) blocks.push_back(std::move(block));
            };
            // From each corner towards the centre, column by column.
            for (int x = 0; x <= halfX; ++x)
                for (int y = 0; y <= halfY; ++y) tryAt(x, y);
            for (int x = mapWidth - w; x > halfX; --x)
                for (int y = 0; y <= halfY; ++y) tryAt(x, y);
            for (int x = 0; x <= halfX; ++x)
                for (int y = mapHeight - h; y > halfY; --y) tryAt(x, y);
            for (int x = mapWidth - w; x > halfX; --x)
                for (int y = mapHeight - h; y > halfY; --y) tryAt(x, y);
        }
    }
}
