#include "host/DrawMap.h"

#include "draw/GamePicture.h"
#include "draw/MapPicture.h"
#include "draw/PngFile.h"
#include "draw/WorldStartUp.h"

#include "host/HostGame.h"
#include "host/MapLoader.h"

#include <BWAPI/Race.h>

namespace host
{
    void drawMap(const MapData &map, const std::filesystem::path &picture)
    {
        if (map.startLocations.empty()) throw MapLoadError(map.name + ": the map has no start location to start the module on");
        // Us at the first start location; a Zerg enemy, when there is room, so that the start-up
        // plans the natural wall as it does in a real game against Zerg.
        std::vector<PlayerSetup> players{{"Kestrimbard", BWAPI::Races::Protoss, 0}};
        if (map.startLocations.size() > 1) players.push_back({"Opponent", BWAPI::Races::Zerg, 1});
        HostGame game(map, players);
        game.placeStartingUnits();
        const draw::Raster raster = [&] {
            draw::StartedWorld world(game);
            return draw::drawMapPicture(game.map());
        }();
        draw::writePng(raster, picture);
    }

    void drawGame(const HostGame &game, const std::filesystem::path &picture)
    {
        draw::writePng(draw::drawGamePicture(game), picture);
    }
}
