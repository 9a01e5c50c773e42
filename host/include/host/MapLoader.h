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

    // The text of a map folder's six files.
    struct MapFolderText
    {
        std::string mapInfo, walkable, buildable, groundHeight, startLocations, neutrals;
    };

    // Reads a map from its files' text; messages name each file as inside `folder`, whose last
    // component names the map. Throws MapLoadError as loadMapFolder does for bad content.
    MapData parseMapFolder(const MapFolderText &files, const std::filesystem::path &folder);

    // Loads a map folder (mapinfo.txt, walkable.txt, buildable.txt, groundheight.txt,
    // startlocations.txt, neutrals.txt). Throws MapLoadError on a missing folder or file, a file that
    // is not a regular file or is larger than 16 MB, a grid of the wrong size, a non-numeric or
    // out-of-range value, a neutral whose footprint leaves the map, or a malformed line.
    MapData loadMapFolder(const std::filesystem::path &folder);
}
