/*
 * Sets up a hosted game for the map tests and steps it frame by frame. The constructor builds the
 * game and points BWAPI::BroodwarPtr at player 0's view; initializeMap must then run before
 * advance, which updates the map it set up. BroodwarPtr and currentFrame are shared by the whole
 * program, so two fixtures alive at once would disturb each other.
 */
#include "MapTestSupport.h"

#include "map/Map.h"
#include "units/Units.h"
#include "shell/FrameCounter.h"
#include "shell/Geo.h"

namespace MapTest
{
    GameFixture::GameFixture(host::MapData map, int players, int ourStart)
    {
        std::vector<host::PlayerSetup> setups;
        for (int i = 0; i < players; ++i)
            setups.push_back({"Player " + std::to_string(i), i == 0 ? BWAPI::Races::Protoss : BWAPI::Races::Terran,
                              i == 0 ? ourStart : -1});
        game = std::make_unique<host::HostGame>(std::move(map), setups, 11);
        BWAPI::BroodwarPtr = game->view(0);
        game->refresh();
        currentFrame = 0;
        Geo::buildOffsetTable();
    }

    // Runs before the game member is destroyed, so the global pointer is not left on a freed view.
    GameFixture::~GameFixture() { BWAPI::BroodwarPtr = nullptr; }

    void GameFixture::initializeMap()
    {
        BWAPI::BroodwarPtr = game->view(0);
        game->refresh();
        currentFrame = 0;
        Units::initialize();
        Map::initialize();
    }

    void GameFixture::advance()
    {
        game->advanceFrame();
        game->refresh();
        // Raised before Map::update, so that the map sees the number of the frame just played.
        ++currentFrame;
        Map::update();
    }

    host::MapBuilder alchemistTwoMains()
    {
        host::MapBuilder b(64, 64);
        // The ramp fills columns 21 to 26, between the main's last column, 20, and the low room's
        // first, 27.
        b.room(1, 1, 20, 20, host::GroundLevel::High).ramp(21, 8, 6, 3, host::GroundLevel::Low, host::GroundLevel::High,
                                                            host::MapBuilder::Side::Left);
        b.room(27, 1, 36, 62).room(1, 43, 20, 20, host::GroundLevel::High);
        b.ramp(21, 50, 6, 3, host::GroundLevel::Low, host::GroundLevel::High, host::MapBuilder::Side::Left);
        b.base({6, 6}, host::MapBuilder::Side::Left, host::MapBuilder::Side::Top);
        b.base({6, 50}, host::MapBuilder::Side::Left, host::MapBuilder::Side::Bottom);
        b.startLocation({6, 6}).startLocation({6, 50});
        b.hash("8000dc6116e405ab878c14bb0f0cde8efa4d640c");
        return b;
    }

    std::optional<host::MapData> realMap(const std::string &name)
    {
        const std::filesystem::path folder = std::filesystem::path(KESTRIMBARD_SHARED_MAPS) / name;
        if (!std::filesystem::exists(folder)) return std::nullopt;
        return host::loadMapFolder(folder);
    }
}
