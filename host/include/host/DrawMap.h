#pragma once

#include "host/MapData.h"

#include <filesystem>

namespace host
{
    // Starts the module's world model on the map, as its start-up does with us at the first start
    // location, and writes a PNG picture of the terrain analysis and the building placement (one
    // image pixel per 4 game pixels; the README lists the colours). Throws MapLoadError for a map
    // without start locations and std::runtime_error naming the file when it cannot be written.
    void drawMap(const MapData &map, const std::filesystem::path &picture);

    class HostGame;
    // Writes a PNG picture of the game as it stands: terrain, each player's sight and every unit by
    // owner and kind, at the map picture's scale (the README lists the colours). Throws
    // std::runtime_error naming the file when it cannot be written.
    void drawGame(const HostGame &game, const std::filesystem::path &picture);
}
