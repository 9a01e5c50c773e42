#pragma once

#include "host/MapData.h"

#include <filesystem>
#include <string>

namespace hosttest
{
    // The real maps' folder, or an empty path when it is not there.
    std::filesystem::path sharedMapsFolder();

    // A 64 x 64 low-ground map with two bases at (8, 8) and (48, 48), both start locations.
    host::MapData twoBaseMap();

    // Writes a map in the folder format the loader reads.
    void writeMapFolder(const host::MapData &map, const std::filesystem::path &folder);

    // A fresh directory under the system's temporary folder, removed again at the end.
    class TempDir
    {
    public:
        TempDir();
        ~TempDir();
        TempDir(const TempDir &) = delete;
        TempDir &operator=(const TempDir &) = delete;
        const std::filesystem::path &path() const { return path_; }

    private:
        std::filesystem::path path_;
    };
}
