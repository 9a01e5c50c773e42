/*
 * Lists the map folders under a directory fixed at build time and finds one by name, ignoring
 * case.
 */
#include "host/RealMaps.h"

#include <algorithm>
#include <cctype>

namespace host
{
    namespace
    {
        std::string lower(std::string s)
        {
            // The unsigned char parameter matters, since std::tolower is undefined for negative
            // char values other than EOF.
            std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
            return s;
        }
    }

    std::filesystem::path realMapsFolder()
    {
        return std::filesystem::path(KESTRIMBARD_SHARED_MAPS).lexically_normal();
    }

    std::vector<std::string> realMapNames()
    {
        std::vector<std::string> names;
        std::error_code ec;
        std::filesystem::directory_iterator it(realMapsFolder(), ec);
        if (ec) return names;
        // Incrementing with ec avoids an exception when reading fails, and the names found so far
        // are still returned.
        for (const std::filesystem::directory_iterator end; it != end; it.increment(ec))
        {
            if (ec) break;
            std::error_code typeError;
            if (it->is_directory(typeError)) names.push_back(it->path().filename().string());
        }
        std::sort(names.begin(), names.end());
        return names;
    }

    std::optional<std::filesystem::path> realMapFolder(const std::string &name)
    {
        const std::string key = lower(name);
        // Returns the spelling found on disk; among names that differ only in case, the first in
        // sorted order wins.
        for (const std::string &known : realMapNames())
            if (lower(known) == key) return realMapsFolder() / known;
        return std::nullopt;
    }
}
