#pragma once

#include "BWEM/Map.h"
#include "host/HostGame.h"
#include "host/MapData.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace terrain_test
{
    // A game on the map with the terrain analysed as at game start: Initialize with the base
    // finder as base creation, then the start-location step.
    class AnalysedMap
    {
    public:
        explicit AnalysedMap(host::MapData data, bool withBases = true);
        ~AnalysedMap();

        BWEM::Map &map() { return BWEM::Map::Instance(); }
        host::HostGame &game() { return *game_; }
        BWAPI::Game &view() { return *game_->view(0); }
        bool everyStartHasBase() const { return everyStartHasBase_; }

        // The static neutral whose top-left tile is `topLeft` (the first in host order).
        host::HostUnit &neutralAt(BWAPI::TilePosition topLeft);
        BWAPI::Unit viewOf(host::HostUnit &unit) { return game_->unitView(0, unit); }

    private:
        std::unique_ptr<host::HostGame> game_;
        bool everyStartHasBase_ = false;
    };

    // Everything the analysis answers that must come out the same on the same map.
    std::string snapshot(const BWEM::Map &map);

    // Shortest 8-connected walk-grid paths from a walk tile for a unit two walk tiles across (it
    // stands where the 2 x 2 walk tiles from it are ground), in pixels (8 straight, 8 sqrt 2
    // diagonal), no corner cutting; -1 where there is none. Indexed x + y x walk width. The ground
    // is what the analysis treats as open ground (any area id but 0 and the blocked one)
    // unless given.
    using Ground = std::function<bool(int walkX, int walkY)>;
    std::vector<double> walkGridDistances(const BWEM::Map &map, BWAPI::WalkPosition from, Ground ground = {});
    double walkGridDistance(const BWEM::Map &map, BWAPI::WalkPosition from, BWAPI::WalkPosition to, Ground ground = {});

    // The real map folders, empty when the maps are not beside the repository.
    std::vector<std::filesystem::path> realMapFolders();
    std::filesystem::path realMapFolder(const std::string &name);
}
