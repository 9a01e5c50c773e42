#pragma once

#include <cstdint>
#include <string>

// Timing of every frame pass, summarised on the frame-statistics log every 1000 timed passes.
// Process-wide: a window may start in one game and end in the next.
namespace FrameStats
{
    extern std::int64_t totalMicros;
    extern int frames;
    extern std::int64_t maxMicros;
    extern int over35;
    // Partial passes granted by the governor in the whole process; never reset.
    extern std::int64_t ladderSkips;

    constexpr int reportInterval = 1000;

    // Adds one timed pass of d microseconds to the window.
    void record(std::int64_t d);

    // Writes the summary line for the window and starts a new one; nothing when the window is empty.
    void report(int gameFrame);

    // Appends a line to "kestrimbard_framestats".
    void appendLine(const std::string &line);
}
