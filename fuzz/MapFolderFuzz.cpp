// Fuzz target of the map folder reader: the input holds the six files of a map folder (see
// FuzzInput.h, in the order of host::MapFolderText). A map the reader accepts must be safe to use;
// a map it refuses must be refused with a tidy message naming the file.
#include "FuzzInput.h"

#include "host/MapLoader.h"

#include <cstdlib>
#include <cstdio>

namespace
{
    [[noreturn]] void finding(const char *what, const std::string &detail)
    {
        std::fprintf(stderr, "finding: %s: %s\n", what, detail.c_str());
        std::abort();
    }

    void checkAccepted(const host::MapData &map)
    {
        const std::size_t tiles = std::size_t(map.width) * map.height;
        if (map.width < 1 || map.height < 1 || map.width > 256 || map.height > 256) finding("size", std::to_string(map.width));
        if (map.walkable.size() != tiles * 16 || map.buildable.size() != tiles || map.groundHeight.size() != tiles)
            finding("grid sizes", map.name);
        for (auto h : map.groundHeight)
            if (h > 5) finding("ground height", std::to_string(h));
        for (const auto &s : map.startLocations)
            if (!map.tileInside(s.x, s.y)) finding("start location", std::to_string(s.x) + "," + std::to_string(s.y));
        for (const auto &n : map.neutrals)
        {
            if (n.resources < 0 || n.resources > 65535) finding("resources", std::to_string(n.resources));
            if (!map.tileInside(n.topLeft.x, n.topLeft.y) || !map.tileInside(n.topLeft.x + n.tileWidth - 1, n.topLeft.y + n.tileHeight - 1))
                finding("neutral footprint", std::to_string(n.topLeft.x) + "," + std::to_string(n.topLeft.y));
        }
    }
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::vector<std::string> parts = fuzzinput::split(data, size, 6);
    const host::MapFolderText files{parts[0], parts[1], parts[2], parts[3], parts[4], parts[5]};
    try
    {
        checkAccepted(host::parseMapFolder(files, "fuzz/map"));
    }
    catch (const host::MapLoadError &e)
    {
        const std::string message = e.what();
        if (message.rfind("fuzz/map/", 0) != 0) finding("message names no file", message);
        if (!fuzzinput::isTidyMessage(message, 600)) finding("untidy message", message);
    }
    return 0;
}
