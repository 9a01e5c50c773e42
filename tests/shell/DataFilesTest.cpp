/*
 * Checks how data file names are turned into paths and how lines are appended to text files. Reads
 * search a fixed order of folders, while writes go to one folder whatever exists elsewhere. Each
 * test builds its own folders in a TempWorkDir, and the relative paths are resolved against it.
 */
#include "ShellTestSupport.h"
#include "shell/DataFiles.h"

#include <gtest/gtest.h>

#include <filesystem>

using ShellTest::TempWorkDir;

TEST(DataFiles, ReadPathComesFromTheFirstFolderHoldingTheFile)
{
    TempWorkDir dir;
    // Copies are added from the lowest priority to the highest, so each new one must win over
    // those already there: read, write, AI, then bwapi-data itself.
    dir.write("bwapi-data/x.json", "{}");
    EXPECT_EQ(DataFiles::resolvePath("x", "json", false), "bwapi-data/x.json");
    dir.write("bwapi-data/AI/x.json", "{}");
    EXPECT_EQ(DataFiles::resolvePath("x", "json", false), "bwapi-data/AI/x.json");
    dir.write("bwapi-data/write/x.json", "{}");
    EXPECT_EQ(DataFiles::resolvePath("x", "json", false), "bwapi-data/write/x.json");
    dir.write("bwapi-data/read/x.json", "{}");
    EXPECT_EQ(DataFiles::resolvePath("x", "json", false), "bwapi-data/read/x.json");

    // The module's own AI folder is not a read folder.
    dir.write("bwapi-data/AI/Kestrimbard/y.txt", "");
    EXPECT_EQ(DataFiles::resolvePath("y", "txt", false), "");
}

TEST(DataFiles, WritePathIsAlwaysTheWriteFolder)
{
    TempWorkDir dir;
    dir.write("bwapi-data/read/x.bin.zstd", "");
    // An empty path means that no read folder holds the file.
    EXPECT_EQ(DataFiles::resolvePath("missing", "txt", false), "");
    EXPECT_EQ(DataFiles::resolvePath("missing", "txt", true), "bwapi-data/write/missing.txt");
    EXPECT_EQ(DataFiles::resolvePath("x", "bin.zstd", true), "bwapi-data/write/x.bin.zstd");
}

TEST(DataFiles, AppendLineKeepsEarlierContentAndOrder)
{
    TempWorkDir dir;
    dir.write("bwapi-data/write/log.txt", "earlier\n");
    DataFiles::appendLine("log", "first");
    DataFiles::appendLine("log", "second");
    EXPECT_EQ(ShellTest::readLines("bwapi-data/write/log.txt"), (std::vector<std::string>{"earlier", "first", "second"}));
}

TEST(DataFiles, MissingWriteFolderLosesTheLineQuietly)
{
    TempWorkDir dir;
    std::filesystem::remove_all(dir.path() / "bwapi-data" / "write");
    DataFiles::appendLine("log", "lost");
    // The folder must not be created as a side effect of the failed append.
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "bwapi-data" / "write"));
}
