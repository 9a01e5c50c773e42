/*
 * Paints the terrain analysis onto the map picture: resources, depot places and chokepoints. The
 * functions read the global BWEM map and the module's own Map, so both must have been set up for
 * the current game before any of them is called. Later paint covers earlier paint, so the order of
 * the loops matters.
 */
#include "draw/Layers.h"
#include "draw/Palette.h"

#include "map/Map.h"
#include "units/ResourceImpl.h"

#include <BWEM/Map.h>

namespace host::draw
{
    namespace
    {
        // TopLeft and Size are already in tiles, as fillTiles expects.
        void fillNeutral(Canvas &canvas, const BWEM::Neutral &neutral, Rgb colour)
        {
            canvas.fillTiles(neutral.TopLeft(), neutral.Size().x, neutral.Size().y, colour);
        }

        void fillResource(Canvas &canvas, const ResourceImpl &resource, Rgb colour)
        {
            const BWAPI::UnitType type = resource.footprintType();
            canvas.fillTiles(resource.tile, type.tileWidth(), type.tileHeight(), colour);
        }
    }

    void drawResources(Canvas &canvas)
    {
        const BWEM::Map &terrain = BWEM::Map::Instance();
        // All neutrals are painted first in the colours for resources outside a base. The loop
        // over the bases then paints over those that belong to one, so what keeps the other colour
        // has no base.
        for (const auto &building : terrain.StaticBuildings()) fillNeutral(canvas, *building, palette::staticBuilding);
        for (const auto &mineral : terrain.Minerals()) fillNeutral(canvas, *mineral, palette::otherMineral);
        for (const auto &geyser : terrain.Geysers()) fillNeutral(canvas, *geyser, palette::otherGeyser);
        for (const Base *base : Map::bases)
        {
            for (const auto &mineral : base->minerals) fillResource(canvas, *mineral, palette::baseMineral);
            for (const auto &geyser : base->geysers) fillResource(canvas, *geyser, palette::baseGeyser);
        }
    }

    void drawDepots(Canvas &canvas)
    {
        // 4 by 3 tiles is the footprint of a resource depot.
        for (const Base *base : Map::bases) canvas.outlineTiles(base->depotTile, 4, 3, palette::depot, 2);
    }

    void drawChokepoints(Canvas &canvas)
    {
        for (const BWEM::ChokePoint &chokePoint : BWEM::Map::Instance().ChokePoints())
        {
            const Choke *choke = Map::chokeOf(&chokePoint);
            // The choke may be null, in which case BWEM's flag decides alone; otherwise either
            // source is enough to mark it blocked.
            const bool blocked = chokePoint.Blocked() || (choke && choke->blocked);
            canvas.line(chokePoint.Pos(BWEM::ChokePoint::end1), chokePoint.Pos(BWEM::ChokePoint::end2),
                        blocked ? palette::blockedChoke : palette::choke, 2);
        }
        // Middles after every line, so a crossing line never hides one.
        for (const BWEM::ChokePoint &chokePoint : BWEM::Map::Instance().ChokePoints())
            canvas.markWalkTile(chokePoint.Pos(BWEM::ChokePoint::middle), 2 * pixelsPerWalkTile, palette::chokeMiddle);
    }
}
