#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

// What the host reads back from the module's own frame-statistics log: the lines its crash guard
// wrote during one game, so the game's line can say when the guard fired.
namespace host
{
    // The module's log, relative to the games' working directory.
    inline const std::filesystem::path moduleFrameStatsLog = "bwapi-data/write/kestrimbard_framestats.txt";

    // Where the lines of a game about to start will begin: the log's size, 0 when it does not exist.
    std::uintmax_t logMark(const std::filesystem::path &log);

    // The complete crash-guard lines written after mark, each without its "CRASH GUARD: " prefix and
    // its " - degrading to minimal mode" tail. A log shorter than mark (replaced meanwhile) is read whole.
    std::vector<std::string> crashGuardLinesSince(const std::filesystem::path &log, std::uintmax_t mark);
}
