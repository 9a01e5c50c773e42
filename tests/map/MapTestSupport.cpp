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
        ++currentFrame;
        Map::update();
    }

    std::optional<host::MapData> realMap(const std::string &name)
    {
        const std::filesystem::path folder = std::filesystem::path(KESTRIMBARD_SHARED_MAPS) / name;
        if (!std::filesystem::exists(folder)) return std::nullopt;
        return host::loadMapFolder(folder);
    }
}
