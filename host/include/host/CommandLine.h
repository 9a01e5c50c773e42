#pragma once

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

namespace host
{
    // The host's command line (arguments without the program name). Plays the module against scripted
    // opponents on the chosen maps, prints each game's result (or, for a batch, one line per game and a
    // summary) to `out` and answers the exit status: 0 after the games, 1 when a map or the module
    // cannot be used, 2 for a bad command line.
    // With --draw-map it draws a picture of one map instead of playing (host/DrawMap.h).
    int runCommandLine(const std::vector<std::string> &args, std::ostream &out, std::ostream &err,
                       const std::filesystem::path &defaultModule);
}
