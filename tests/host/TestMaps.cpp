/*
 * Supplies the host tests with maps and scratch folders. A map can be built in memory or written
 * out as a folder of plain text files, with numbers separated by spaces and grids stored row by
 * row. TempDir gives such output a directory that lives as long as the object.
 */
#include "TestMaps.h"

#include "host/MapBuilder.h"

#include <atomic>
#include <fstream>
#include <unistd.h>

namespace hosttest
{
    std::filesystem::path sharedMapsFolder()
    {
        std::error_code ec;
        const std::filesystem::path folder(KESTRIMBARD_SHARED_MAPS);
        // The error_code overload reports a failed lookup as false instead of throwing, so the
        // caller gets an empty path.
        return std::filesystem::is_directory(folder, ec) ? folder : std::filesystem::path();
    }

    host::MapData twoBaseMap()
    {
        using Side = host::MapBuilder::Side;
        return host::MapBuilder(64, 64)
            .name("TwoBases")
            .fileName("TwoBases.scx")
            .room(0, 0, 64, 64)
            .base({8, 8}, Side::Left, Side::Top)
            .base({48, 48}, Side::Right, Side::Bottom)
            .startLocation({8, 8})
            .startLocation({48, 48})
            .build();
    }

    namespace
    {
        void writeGrid(const std::filesystem::path &path, const std::vector<std::uint8_t> &cells, int columns, int rows)
        {
            std::ofstream out(path);
            for (int y = 0; y < rows; ++y)
            {
                // Without the cast to int, a std::uint8_t would be written as a raw character
                // instead of a number. Cells are row-major: column 3 of row 2 in a grid 64 wide is
                // index 131.
                for (int x = 0; x < columns; ++x) out << (x ? " " : "") << int(cells[std::size_t(y) * columns + x]);
                out << "\n";
            }
        }
    }

    void writeMapFolder(const host::MapData &map, const std::filesystem::path &folder)
    {
        std::filesystem::create_directories(folder);
        std::ofstream(folder / "mapinfo.txt") << map.hash << "\n" << map.fileName << "\n" << map.width << " " << map.height << "\n";
        // Walkability has its own, finer grid size; the two grids after it use build tiles.
        writeGrid(folder / "walkable.txt", map.walkable, map.walkWidth(), map.walkHeight());
        writeGrid(folder / "buildable.txt", map.buildable, map.width, map.height);
        writeGrid(folder / "groundheight.txt", map.groundHeight, map.width, map.height);
        std::ofstream starts(folder / "startlocations.txt");
        for (const auto &s : map.startLocations) starts << s.x << " " << s.y << "\n";
        std::ofstream neutrals(folder / "neutrals.txt");
        for (const auto &n : map.neutrals)
        {
            neutrals << n.typeId << " " << n.resources << " " << n.topLeft.x << " " << n.topLeft.y << " " << n.tileWidth << " "
                     << n.tileHeight << "\n";
        }
    }

    TempDir::TempDir()
    {
        static std::atomic<int> counter{0};
        // The process id separates test programs running at the same time, and the atomic counter
        // separates objects within one.
        path_ = std::filesystem::temp_directory_path() /
                ("kestrimbard-host-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
        // Process ids are reused, so a folder left by an earlier run may still be here.
        std::filesystem::remove_all(path_);
        std::filesystem::create_directories(path_);
    }

    TempDir::~TempDir()
    {
        std::error_code ec;
        // Destructors are noexcept by default, so an exception here would end the program; the
        // error_code overload avoids that.
        std::filesystem::remove_all(path_, ec);
    }
}
