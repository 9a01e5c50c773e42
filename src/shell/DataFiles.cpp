/*
 * Builds paths under the host's data folder and appends log lines there; appendLine resolves its
 * path in write mode, so the read folders play no part in it.
 */
#include "shell/DataFiles.h"

#include <array>
#include <filesystem>
#include <fstream>

namespace DataFiles
{
    namespace
    {
        const std::string writeFolder = "bwapi-data/write/";
        // Searched in this order, so a file in read/ hides one of the same name in write/.
        const std::array<std::string, 4> readFolders = {"bwapi-data/read/", "bwapi-data/write/", "bwapi-data/AI/",
                                                        "bwapi-data/"};
    }

    std::string resolvePath(const std::string &name, const std::string &extension, bool forWriting)
    {
        const std::string fileName = name + "." + extension;
        if (forWriting) return writeFolder + fileName;

        for (const auto &folder : readFolders)
        {
            // The error_code overload reports failure without throwing, so a folder that cannot be
            // examined counts as a miss.
            std::error_code error;
            const std::string candidate = folder + fileName;
            if (std::filesystem::exists(candidate, error)) return candidate;
        }
        return "";
    }

    void appendLine(const std::string &name, const std::string &line)
    {
        std::ofstream file(resolvePath(name, "txt", true), std::ios::out | std::ios::app);
        if (!file.is_open()) return;
        file << line << '\n';
    }
}
