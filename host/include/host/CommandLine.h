#pragma once

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

namespace host
{
    // The host's command line (arguments without the program name). Plays one game of the module
    // against an opponent that stays idle, prints the summary to `out` and answers the exit status:
    // 0 after a game, 1 when the map or the module cannot be used, 2 for a bad command line.
    int runCommandLine(const std::vector<std::string> &args, std::ostream &out, std::ostream &err,
                       const std::filesystem::path &defaultModule);
}
