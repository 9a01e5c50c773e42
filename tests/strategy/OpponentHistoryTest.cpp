// The opponent's history on disk: what a game start reads back from damaged or odd files, and what a
// game end writes, with the files as a tournament folder would hold them.
#include "../shell/FakeGame.h"
#include "../shell/ShellTestSupport.h"

#include "shell/FrameCounter.h"
#include "strategy/Opponent.h"
#include "strategy/OpponentHistory.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

using ShellTest::TempWorkDir;

namespace
{
    // Opened in binary so that line ends arrive exactly as written. A file that cannot be opened
    // gives an empty string, not an error, so a test that needs content must check for it.
    std::string fileText(const std::filesystem::path &path)
    {
        std::ifstream file(path, std::ios::binary);
        std::stringstream text;
        text << file.rdbuf();
        return text.str();
    }

    // Gives the text of one line, not a json value. The "index" key exists for these tests: it
    // tells prepared records apart from those that Opponent writes, which do not carry it.
    std::string record(int index, bool won, const std::string &opening = "TwoGateDT")
    {
        return nlohmann::json{{"index", index}, {"won", won}, {"myStrategy", {{0, opening}}}}.dump();
    }

    class OpponentFiles : public ::testing::Test
    {
    protected:
        // Opponent works on the global game pointer, so the fakes are hooked up before each test.
        // Frame 0 matters too: a strategy reported then is stamped 0, and an opening is recognised
        // by that stamp.
        void SetUp() override
        {
            game.selfPlayer = &self;
            game.enemyPlayer = &enemy;
            BWAPI::BroodwarPtr = &game;
            currentFrame = 0;
        }
        void TearDown() override
        {
            // TearDown runs before the fixture's members are destroyed, so the global pointer is
            // cleared while the fake game still exists.
            BWAPI::BroodwarPtr = nullptr;
            Opponent::history.clear();
        }

        // One game from start to end, reporting `opening` at frame 0.
        void playGame(bool won, const std::string &opening = "EarlyGameDefense")
        {
            // The order matters: initialize reads the old history and starts the record, the
            // setters fill that record, and onGameEnd adds it to the history and writes the files.
            Opponent::initialize();
            Opponent::setMyStrategy(opening);
            Opponent::setEnemyStrategy("Unknown");
            Opponent::onGameEnd(won);
        }

        // Lists the "index" of each record on disk in file order. A record written by onGameEnd
        // has no such key and shows up as -1, so {1, 2, -1} means two old records followed by the
        // new one.
        std::vector<int> indicesOnDisk(const std::string &file = "bwapi-data/write/kestrimbard_somebot.json")
        {
            std::vector<int> indices;
            for (const auto &r : OpponentHistory::parse(fileText(dir.path() / file)))
                indices.push_back(r.value("index", -1));
            return indices;
        }

        // The relative paths in these tests, such as "bwapi-data/write", resolve inside this
        // temporary folder.
        TempWorkDir dir;
        FakePlayer self{0, "Kestrimbard", BWAPI::Races::Protoss};
        FakePlayer enemy{1, "Some Bot", BWAPI::Races::Terran};
        FakeGame game;
    };
}

TEST(OpponentHistoryText, ReadingSkipsBadLinesAndKeepsEveryRecordThatParses)
{
    struct Case
    {
        const char *what;
        std::string text;
        std::vector<int> indices;
    };
    // The truncated case keeps 12 characters of the third record, {"index":3," and so cannot
    // parse. A bad line costs just itself: the records before and after it are still read, in
    // their order.
    const std::vector<Case> cases = {
        {"clean", record(1, true) + "\n" + record(2, false), {1, 2}},
        {"empty third line", record(1, true) + "\n" + record(2, true) + "\n\n" + record(4, true), {1, 2, 4}},
        {"garbage line", record(1, true) + "\n{not json\n" + record(3, true), {1, 3}},
        {"truncated last line", record(1, true) + "\n" + record(2, true) + "\n" + record(3, true).substr(0, 12), {1, 2}},
        {"carriage returns", record(1, true) + "\r\n" + record(2, true) + "\r\n", {1, 2}},
        {"trailing line feed", record(1, true) + "\n", {1}},
        {"nothing", "", {}},
    };
    for (const auto &c : cases)
    {
        std::vector<int> indices;
        for (const auto &r : OpponentHistory::parse(c.text)) indices.push_back(r.value("index", -1));
        EXPECT_EQ(indices, c.indices) << c.what;
    }
}

TEST(OpponentHistoryText, WritesCompactSortedRecordsWithoutAFinalLineFeed)
{
    const OpponentHistory::Records records = {nlohmann::json{{"b", 1}, {"a", {1, 2}}}, nlohmann::json{{"z", "x y"}}};
    EXPECT_EQ(OpponentHistory::serialise(records), "{\"a\":[1,2],\"b\":1}\n{\"z\":\"x y\"}");
    // Reading back what was written must give equal records, otherwise a history would change a
    // little with each game.
    EXPECT_EQ(OpponentHistory::parse(OpponentHistory::serialise(records)), records);
}

TEST(OpponentHistoryText, FileNamesKeepOnlySafeCharacters)
{
    EXPECT_EQ(OpponentHistory::safeFileName("somebot"), "somebot");
    // Slashes become underscores while dots stay. Without a separator the dots are ordinary
    // characters of one file name and no longer lead to a parent folder.
    EXPECT_EQ(OpponentHistory::safeFileName("../../etc/passwd"), ".._.._etc_passwd");
    EXPECT_EQ(OpponentHistory::safeFileName("a\\b:c*d?e\"f<g>h|i"), "a_b_c_d_e_f_g_h_i");
    // The control bytes 0x01 and 0x7f are replaced one for one. The next case shows that bytes
    // above 0x7f are kept, so a UTF-8 letter survives whole.
    EXPECT_EQ(OpponentHistory::safeFileName(std::string("x\x01y\x7fz")), "x_y_z");
    EXPECT_EQ(OpponentHistory::safeFileName("b\xc3\xb6t[1]"), "b\xc3\xb6t[1]");
}

TEST_F(OpponentFiles, FirstGameWritesOneLineAndTheOpeningSummary)
{
    playGame(true);
    const std::string text = fileText(dir.path() / "bwapi-data/write/kestrimbard_somebot.json");
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(text.find('\n'), std::string::npos);
    const auto records = OpponentHistory::parse(text);
    ASSERT_EQ(records.size(), 1u);
    const auto &r = records[0];
    EXPECT_EQ(r["won"], true);
    EXPECT_EQ(r["mapHash"], std::string(40, '0'));
    EXPECT_EQ(r["myStrategy"], nlohmann::json::parse(R"([[0,"EarlyGameDefense"]])"));
    // The largest 32-bit int means that the event did not happen in this game.
    EXPECT_EQ(r["sneakAttack"], 2147483647);
    EXPECT_EQ(r["elevatoredUnits"], 0);
    // Still false although the game was won, so this value is not a copy of the result passed to
    // onGameEnd.
    EXPECT_EQ(r["endIsVictorious"], false);
    EXPECT_EQ(r["startTime"].get<std::string>().size(), 19u);
    EXPECT_EQ(text.substr(0, 20), "{\"elevatoredUnits\":0");  // keys in byte order
    // The summary maps an opening to its wins and losses, so one win gives [1,0]. Unlike the
    // history, this file ends with a line feed.
    EXPECT_EQ(fileText(dir.path() / "bwapi-data/write/kestrimbard_somebot_agg.json"), "{\"EarlyGameDefense\":[1,0]}\n");
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "bwapi-data/write/kestrimbard_somebot.json.tmp"));
}

TEST_F(OpponentFiles, AGameWithoutAnOpeningWritesAnEmptySummary)
{
    // No strategy is reported, so the record has no opening to be counted under. The summary is
    // still written, as an empty object.
    Opponent::initialize();
    Opponent::onGameEnd(false);
    EXPECT_EQ(fileText(dir.path() / "bwapi-data/write/kestrimbard_somebot_agg.json"), "{}\n");
}

TEST_F(OpponentFiles, LearnModeUsesTheScratchPrefix)
{
    // The indent, the extra spaces around the value and the capital G must not keep the setting
    // from being recognised.
    dir.write("bwapi-data/bwapi.ini", "[ai]\n  LEARN_MODE =  Gate \n");
    playGame(false);
    EXPECT_TRUE(std::filesystem::exists(dir.path() / "bwapi-data/write/scratch_kestrimbard_somebot.json"));
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "bwapi-data/write/kestrimbard_somebot.json"));
}

TEST_F(OpponentFiles, BadLinesAreDroppedButNoReadableRecordIsLost)
{
    // Five lines of which three parse: the third is empty and the fifth breaks off inside a key.
    // The rewrite at game end then leaves the two bad lines out and adds the new record.
    dir.write("bwapi-data/write/kestrimbard_somebot.json",
              record(1, true) + "\n" + record(2, false) + "\n\n" + record(4, true) + "\n{\"index\":5,\"wo");
    Opponent::initialize();
    EXPECT_EQ(Opponent::history.size(), 3u);
    Opponent::onGameEnd(true);
    EXPECT_EQ(indicesOnDisk(), (std::vector<int>{1, 2, 4, -1}));
}

TEST_F(OpponentFiles, TheNewestFiveHundredRecordsAreKept)
{
    OpponentHistory::Records records;
    // The file is filled exactly to the limit, with indices 0 to 499. One more game makes 501
    // records, so index 0 drops out, 1 becomes the first, 499 moves to position 498 and the new
    // record takes position 499.
    for (int i = 0; i < 500; ++i) records.push_back(nlohmann::json::parse(record(i, i % 2 == 0)));
    dir.write("bwapi-data/write/kestrimbard_somebot.json", OpponentHistory::serialise(records));
    playGame(true);
    const auto indices = indicesOnDisk();
    ASSERT_EQ(indices.size(), 500u);
    EXPECT_EQ(indices.front(), 1);
    EXPECT_EQ(indices[498], 499);
    EXPECT_EQ(indices.back(), -1);
}

TEST_F(OpponentFiles, AnUnreadableHistoryIsNeverOverwritten)
{
    // A folder where the file should be exists but cannot be read as a file.
    dir.write("bwapi-data/write/kestrimbard_somebot.json/keep", "x");
    Opponent::initialize();
    // The flag separates a history that could not be read from one that is merely empty. Without
    // it the game end would write a one-record history in place of the old one. It also holds back
    // the summary, which would cover just this game.
    EXPECT_TRUE(Opponent::historyUnreadable);
    EXPECT_TRUE(Opponent::history.empty());
    Opponent::onGameEnd(true);
    EXPECT_TRUE(std::filesystem::is_directory(dir.path() / "bwapi-data/write/kestrimbard_somebot.json"));
    EXPECT_EQ(fileText(dir.path() / "bwapi-data/write/kestrimbard_somebot.json/keep"), "x");
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "bwapi-data/write/kestrimbard_somebot_agg.json"));
}

TEST_F(OpponentFiles, AnUnreadableReadCopyGetsTheRecordAppendedToTheWriteCopy)
{
    // Here the folder blocks the read copy alone, while the write copy is an ordinary file. The
    // two records in it must therefore survive and the new one follow them.
    dir.write("bwapi-data/read/kestrimbard_somebot.json/keep", "x");
    dir.write("bwapi-data/write/kestrimbard_somebot.json", record(1, true) + "\n" + record(2, true));
    playGame(false);
    EXPECT_EQ(indicesOnDisk(), (std::vector<int>{1, 2, -1}));
}

TEST_F(OpponentFiles, ANameWithPathCharactersStaysInTheWriteFolder)
{
    enemy.name = "../../Evil/Bot";
    playGame(true);
    // The name itself is only put in lower case and keeps its slashes. They are replaced when the
    // file name is built.
    EXPECT_EQ(Opponent::getName(), "../../evil/bot");
    EXPECT_TRUE(std::filesystem::exists(dir.path() / "bwapi-data/write/kestrimbard_.._.._evil_bot.json"));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path() / "bwapi-data"),
                            std::filesystem::directory_iterator()),
              1);  // only write/
}

TEST_F(OpponentFiles, ACrashBetweenWriteAndRenameLeavesTheOldHistory)
{
    const std::string path = "bwapi-data/write/kestrimbard_somebot.json";
    dir.write(path, record(1, true) + "\n" + record(2, true));
    // The process dies after writing the temporary file and before renaming it.
    ASSERT_TRUE(OpponentHistory::writeTemporary(path, record(9, true).substr(0, 10)));

    // The start reads the real file and ignores the broken temporary one beside it. The next save
    // then reuses the temporary name and renames it away, so no leftover remains.
    Opponent::initialize();
    EXPECT_EQ(Opponent::history.size(), 2u);
    Opponent::onGameEnd(true);
    EXPECT_EQ(indicesOnDisk(), (std::vector<int>{1, 2, -1}));
    EXPECT_FALSE(std::filesystem::exists(dir.path() / (path + ".tmp")));
}

TEST_F(OpponentFiles, AFailedRenameLeavesTheTargetAsItWas)
{
    // A file cannot be renamed onto a folder that has content, which forces the rename to fail
    // after the temporary file was written. replaceFile must then report false and remove that
    // temporary file.
    dir.write("target/keep", "x");
    EXPECT_FALSE(OpponentHistory::replaceFile("target", "new"));
    EXPECT_EQ(fileText(dir.path() / "target/keep"), "x");
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "target.tmp"));
}
