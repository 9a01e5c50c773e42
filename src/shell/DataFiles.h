#pragma once

#include <string>

// Data files live under the host's "bwapi-data/" folder, relative to the working directory.
// Files are written to the write folder only; folders are never created.
namespace DataFiles
{
    // For writing: the write folder's path, whether or not the file exists.
    // For reading: the first existing candidate of the read folders, or "" when there is none.
    std::string resolvePath(const std::string &name, const std::string &extension, bool forWriting);

    // Appends one line to "bwapi-data/write/<name>.txt", opening and closing the file for the line.
    // A file that cannot be opened loses the line silently.
    void appendLine(const std::string &name, const std::string &line);
}
