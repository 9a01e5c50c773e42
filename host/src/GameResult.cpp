#include "host/GameResult.h"

#include <nlohmann/json.hpp>

#include <sys/resource.h>

#include <cmath>
#include <fstream>

namespace host
{
    namespace
    {
        // Milliseconds kept to the microsecond: the frame times are measured no finer.
        double rounded(double ms) { return std::round(ms * 1000.0) / 1000.0; }
    }

    std::string resultLine(const GameResult &r)
    {
        const nlohmann::json line = {
            {"map", r.map},
            {"opponent", r.opponent},
            {"race", r.race},
            {"seed", r.seed},
            {"winner", r.winner},
            {"frames", r.frames},
            {"module_frames", r.moduleFrames},
            {"frame_mean_ms", rounded(r.frameMeanMs)},
            {"frame_p99_ms", rounded(r.frameP99Ms)},
            {"frame_max_ms", rounded(r.frameMaxMs)},
            {"frames_over_55ms", r.framesOver55Ms},
            {"frame_10us_bins", r.frameTimeBins},
            {"startup_ms", rounded(r.startupMs)},
            {"crash_guard_hits", r.crashGuardHits},
            {"peak_memory_mb", std::round(r.peakMemoryMb * 10.0) / 10.0},
        };
        // Names from outside (a map folder's name) may hold any bytes: replace what is not UTF-8
        // rather than fail the game's record.
        return line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    }

    bool appendResultLine(const std::filesystem::path &file, const GameResult &result)
    {
        std::ofstream out(file, std::ios::out | std::ios::app | std::ios::binary);
        if (!out) return false;
        out << resultLine(result) << '\n';
        out.flush();
        return bool(out);
    }

    double peakResidentMegabytes()
    {
        rusage usage{};
        if (getrusage(RUSAGE_SELF, &usage) != 0) return 0.0;
        return double(usage.ru_maxrss) / 1024.0; // kilobytes on Linux
    }
}
