/*
 * Grows a log file step by step and checks that crashGuardLinesSince reports the crash lines
 * written after a given mark. The order is to take logMark before a game, let the game write, then
 * read from that mark.
 */
#include "TestMaps.h"

#include "host/ModuleLog.h"

#include <gtest/gtest.h>

#include <fstream>

using namespace host;

namespace
{
    // The temporary stream closes at the end of the statement, so the next read sees the text.
    void append(const std::filesystem::path &file, const std::string &text)
    {
        std::ofstream(file, std::ios::app | std::ios::binary) << text;
    }
}

TEST(ModuleLog, CrashGuardLinesOfOneGame)
{
    hosttest::TempDir dir;
    const auto log = dir.path() / "framestats.txt";
    // A log that does not exist yet has mark 0 and yields no lines.
    EXPECT_EQ(logMark(log), 0u);
    EXPECT_TRUE(crashGuardLinesSince(log, 0).empty());

    append(log, "=== game start === Config: x\nCRASH GUARD: SEH exception 0xc0000005 at frame 3 (hit #1) - degrading to minimal mode\n");
    // Taken after the first game's text, so hit #1 lies before it.
    const auto mark = logMark(log);
    append(log, "=== game start === Config: x\n"
                "CRASH GUARD: SEH exception 0x40000015 at frame 0 (hit #2) - degrading to minimal mode\n"
                "FrameStats @999: avg=1ms max=2ms over35ms=0/1000 ladderSkips=0 [DEGRADED]\n"
                "CRASH GUARD: SEH exception 0xe06d7363 at frame 80 (hit #3) - degrading to minimal mode\n"
                "CRASH GUARD: SEH exception 0xc0000005 at frame 81 (hit #4) - degr");
    // Only the game's own complete lines count: the earlier game's and a line still being written do not.
    EXPECT_EQ(crashGuardLinesSince(log, mark),
              (std::vector<std::string>{"SEH exception 0x40000015 at frame 0 (hit #2)", "SEH exception 0xe06d7363 at frame 80 (hit #3)"}));

    // A log replaced by a shorter one is read from its start.
    std::filesystem::remove(log);
    append(log, "CRASH GUARD: SEH exception 0xc0000094 at frame 5 (hit #1) - degrading to minimal mode\n");
    // The old mark covers two lines and the new file holds one, so the mark lies past its end.
    EXPECT_EQ(crashGuardLinesSince(log, mark), std::vector<std::string>{"SEH exception 0xc0000094 at frame 5 (hit #1)"});
}
