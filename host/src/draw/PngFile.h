#pragma once

#include "draw/Raster.h"

#include <filesystem>

namespace host::draw
{
    // Writes the raster as an 8-bit RGB PNG file. Throws std::runtime_error naming the file when it
    // cannot be written; a partly written file is removed.
    void writePng(const Raster &raster, const std::filesystem::path &file);
}
