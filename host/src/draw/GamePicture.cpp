/*
 * Draws the state of a whole game as one picture: ground with each player's sight, then grounded
 * buildings, then all other units. It reads HostGame directly and not a player's view, so units
 * hidden from a player are drawn too. Dead and loaded units are left out.
 */
#include "draw/GamePicture.h"

#include "draw/Canvas.h"
#include "draw/Palette.h"

#include "host/HostGame.h"

#include <algorithm>

namespace host::draw
{
    namespace
    {
        // The colours repeat when there are more players than palette entries, so the index stays
        // in range.
        Rgb playerColour(int player) { return palette::players[std::size_t(player) % std::size(palette::players)]; }

        // Walkable ground grey by level, each tile tinted by the colours of the players who see it
        // and darkened when nobody does.
        void drawGround(Raster &raster, const HostGame &game)
        {
            const MapData &map = game.map();
            for (int wy = 0; wy < map.walkHeight(); ++wy)
                for (int wx = 0; wx < map.walkWidth(); ++wx)
                {
                    Rgb colour = palette::unwalkable;
                    // Ground height is kept per tile, so walk coordinates are divided by 4.
                    // Halving and clamping give three greys: heights 0 and 1 use the first, 2 and
                    // 3 the second, 4 and above the third.
                    if (map.isWalkable(wx, wy)) colour = palette::groundLevels[std::clamp(map.groundHeightAt(wx / 4, wy / 4) / 2, 0, 2)];
                    bool seen = false;
                    for (int p = 0; p < game.playerCount(); ++p)
                    {
                        if (!game.isVisible(p, wx / 4, wy / 4)) continue;
                        // Tints build up in player order, so a tile seen by two players carries
                        // both colours.
                        colour = mix(colour, playerColour(p), palette::sightTint);
                        seen = true;
                    }
                    if (!seen) colour = mix(colour, {}, palette::fogDarkening);
                    raster.fillRect(wx * pixelsPerWalkTile, wy * pixelsPerWalkTile, pixelsPerWalkTile, pixelsPerWalkTile, colour);
                }
        }

        Rgb unitColour(const HostGame &game, const HostUnit &u)
        {
            // Owned units take their player's colour whatever their type; only neutral ones are
            // coloured by what they are.
            if (u.owner != game.neutralPlayer()) return playerColour(u.owner);
            if (u.type.isMineralField()) return palette::baseMineral;
            if (u.type == BWAPI::UnitTypes::Resource_Vespene_Geyser) return palette::baseGeyser;
            return palette::staticBuilding;
        }

        // Buildings fill their footprint with a dark border (lighter while unfinished); workers are
        // small squares with a black border, other ground units their body filled, flyers their
        // body outlined.
        void drawUnit(Canvas &canvas, const HostGame &game, const HostUnit &u)
        {
            const Rgb colour = unitColour(game, u);
            // A lifted building no longer stands on its tiles, so it is drawn below as a flyer.
            if (u.type.isBuilding() && !u.lifted)
            {
                const BWAPI::TilePosition t = u.tilePosition();
                canvas.fillTiles(t, u.type.tileWidth(), u.type.tileHeight(), u.completed ? colour : mix(colour, {255, 255, 255}, palette::unfinishedLightening));
                canvas.outlineTiles(t, u.type.tileWidth(), u.type.tileHeight(), mix(colour, {}, 0.6));
                return;
            }
            const int scale = pixelsPerWalkTile;
            // The position lies inside the body, so the extents to the left and up are taken off
            // to reach its corner.
            const int left = (u.position.x - u.type.dimensionLeft()) * scale / 8, top = (u.position.y - u.type.dimensionUp()) * scale / 8;
            // The 1 counts the centre pixel: 8 to each side is 17 game pixels, and 17 * 2 / 8
            // gives 4. The minimum of 2 keeps tiny units in sight.
            const int width = std::max(2, (u.type.dimensionLeft() + u.type.dimensionRight() + 1) * scale / 8);
            const int height = std::max(2, (u.type.dimensionUp() + u.type.dimensionDown() + 1) * scale / 8);
            if (u.type.isWorker())
            {
                // Workers get a fixed 5 by 5 square, two pixels to each side of the centre,
                // whatever their body size.
                canvas.raster.fillRect(u.position.x * scale / 8 - 2, u.position.y * scale / 8 - 2, 5, 5, colour);
                canvas.raster.outlineRect(u.position.x * scale / 8 - 2, u.position.y * scale / 8 - 2, 5, 5, {});
            }
            else if (u.type.isFlyer() || u.lifted) canvas.raster.outlineRect(left - 1, top - 1, width + 2, height + 2, colour, 2);
            else
            {
                canvas.raster.fillRect(left, top, width, height, mix(colour, {255, 255, 255}, palette::groundUnitLightening));
                canvas.raster.outlineRect(left, top, width, height, colour);
            }
        }
    }

    Raster drawGamePicture(const HostGame &game)
    {
        const MapData &map = game.map();
        // Two image pixels per walk tile: 512 walk tiles make 1024 pixels.
        Raster raster(map.walkWidth() * pixelsPerWalkTile, map.walkHeight() * pixelsPerWalkTile);
        Canvas canvas(raster);
        // Must come first, because the ground fills the whole picture and would cover any unit
        // drawn before it.
        drawGround(raster, game);
        // Buildings first, so units standing by them stay in sight.
        for (const bool buildings : {true, false})
            for (const HostUnit &u : game.units())
                if (u.alive && !u.isLoaded() && (u.type.isBuilding() && !u.lifted) == buildings) drawUnit(canvas, game, u);
        return raster;
    }
}
