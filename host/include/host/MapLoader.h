#pragma once

#include "host/MapData.h"

#include <filesystem>
#include <stdexcept>
#include <string>

namespace host
{
    // A map folder that cannot be read. The message names the file and, for bad content, the line:
    // "<file>:<line>: <reason>".
    class MapLoadError : public std::runtime_error
    {
    public:
        using std::runtime_error::runtime_error;
    };

    // Loads a map folder (mapinfo.txt, walkable.txt, buildable.txt, groundheight.txt,
    // startlocations.txt, neutrals.txt). Throws MapLoadError on a missing folder or file,
    // a grid of the wrong size, a non-numeric or out-of-range cell, or a malformed line.
    MapData loadMapFolder(const std::filesystem::path &folder);
}
