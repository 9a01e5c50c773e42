#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace host
{
    // The folder of real tournament maps this host was built to know: ../shared/maps beside the
    // repository, as the build found it. The folder may be absent.
    std::filesystem::path realMapsFolder();
    // The map folders in realMapsFolder(), sorted; empty when it is absent.
    std::vector<std::string> realMapNames();
    // The folder of the real map of that name (compared without regard to case), or nothing. Only a
    // folder listed there is ever answered, so a name cannot reach outside it.
    std::optional<std::filesystem::path> realMapFolder(const std::string &name);
}
