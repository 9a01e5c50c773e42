#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

// One played game as a machine-readable record: what a batch of games reads back from the host.
namespace host
{
    struct GameResult
    {
        std::string map;
        std::string opponent;
        std::string race;   // the opponent's race as played, "None" without opponent
        std::uint32_t seed = 0;
        std::string winner; // "module", "opponent" or "draw"
        int frames = 0;     // frames played
        long long moduleFrames = 0; // frames the module's onFrame was timed for
        double frameMeanMs = 0.0, frameP99Ms = 0.0, frameMaxMs = 0.0;
        long long framesOver55Ms = 0;
        // The frame times as a histogram of 10-microsecond bins, (bin, frames) for each bin with a
        // frame, bin b holding the times from 10 b up to 10 (b + 1) microseconds: what lets a batch
        // take percentiles over all the frames of many games.
        std::vector<std::pair<long long, long long>> frameTimeBins;
        double startupMs = 0.0;
        int crashGuardHits = 0;
        // The host process's peak resident set so far: an upper bound for the module's memory, since
        // the module runs inside the host with the host's own game state beside it.
        double peakMemoryMb = 0.0;
    };

    // The result as one line of compact JSON, without a line feed.
    std::string resultLine(const GameResult &result);

    // Appends the line and a line feed to `file`; false when it could not be written completely.
    bool appendResultLine(const std::filesystem::path &file, const GameResult &result);

    // The process's peak resident set in megabytes, 0 when the system does not say.
    double peakResidentMegabytes();
}
