/*
 * Collects pass times into a window of totals and turns them into one log line. record adds to the
 * window; report averages it, writes the line through DataFiles and clears it, while ladderSkips,
 * raised by the governor, runs on.
 */
#include "shell/FrameStats.h"

#include "shell/CrashGuard.h"
#include "shell/DataFiles.h"

#include <locale>
#include <sstream>

namespace FrameStats
{
    std::int64_t totalMicros = 0;
    int frames = 0;
    std::int64_t maxMicros = 0;
    int over35 = 0;
    std::int64_t ladderSkips = 0;

    void record(std::int64_t d)
    {
        totalMicros += d;
        if (d > maxMicros) maxMicros = d;
        if (d > 35000) ++over35;
        ++frames;
    }

    void report(int gameFrame)
    {
        // An empty window would divide by zero below.
        if (frames == 0) return;

        // Microseconds to milliseconds: 4 passes totalling 50000 give 12.5.
        const double avg = double(totalMicros) / frames / 1000.0;
        const double max = double(maxMicros) / 1000.0;

        // Default stream formatting (six significant digits), independent of the host's locale.
        std::ostringstream line;
        line.imbue(std::locale::classic());
        line << "FrameStats @" << gameFrame << ": avg=" << avg << "ms max=" << max << "ms over35ms=" << over35 << "/"
             << frames << " ladderSkips=" << ladderSkips;
        if (CrashGuard::minimalMode) line << " [DEGRADED]";
        appendLine(line.str());

        totalMicros = 0;
        maxMicros = 0;
        over35 = 0;
        frames = 0;
    }

    void appendLine(const std::string &line) { DataFiles::appendLine("kestrimbard_framestats", line); }
}
