#pragma once

#include "host/HostGame.h"
#include "host/MapBuilder.h"
#include "host/MapLoader.h"

#include <BWAPI/Game.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace MapTest
{
    // A game in the host seen by player 0, with the module's clock at frame 0.
    class GameFixture
    {
    public:
        explicit GameFixture(host::MapData map, int players = 2, int ourStart = -1);
        ~GameFixture();
        GameFixture(const GameFixture &) = delete;
        GameFixture &operator=(const GameFixture &) = delete;

        host::HostGame &host() { return *game; }
        BWAPI::Game &view() { return *game->view(0); }
        // Runs Map::initialize as the module's start-up does.
        void initializeMap();
        // One full pass: host frame, module clock, Map::update.
        void advance();

    private:
        std::unique_ptr<host::HostGame> game;
    };

    // Alchemist's two-start layout in small: two high mains at (6, 6) and (6, 50), each with a ramp
    // down into a low room east of them, their bases laid and the map's hash set.
    host::MapBuilder alchemistTwoMains();

    // The real map folder, or nothing when the maps are not available.
    std::optional<host::MapData> realMap(const std::string &name);
}
