#pragma once

#include "host/HostGame.h"
#include "host/MapLoader.h"

#include <BWAPI/Race.h>
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>

// A two-player game (us Protoss, a Terran enemy) on one of the real maps beside the repository;
// null, with the benchmark marked skipped, when the maps are not there.
inline std::unique_ptr<host::HostGame> realMapGame(benchmark::State &state, const char *mapName)
{
    const std::filesystem::path folder = std::filesystem::path(KESTRIMBARD_SHARED_MAPS) / mapName;
    if (!std::filesystem::exists(folder))
    {
        state.SkipWithError("real maps not available");
        return nullptr;
    }
    return std::make_unique<host::HostGame>(
        host::loadMapFolder(folder),
        std::vector<host::PlayerSetup>{{"bench", BWAPI::Races::Protoss, 0}, {"enemy", BWAPI::Races::Terran, 1}});
}
