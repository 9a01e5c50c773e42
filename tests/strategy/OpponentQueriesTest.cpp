// The history queries over hand-made records, old records of the wrong shape among them.
#include "strategy/Opponent.h"

#include <gtest/gtest.h>

using nlohmann::json;

namespace
{
    class OpponentQueries : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            // History and game record are static and outlive a test. The "mapHash" set here is the
            // one that past games are compared with to decide sameMap.
            Opponent::history.clear();
            Opponent::gameRecord = json{{"mapHash", "here"}};
        }
        void TearDown() override { Opponent::history.clear(); }

        static json game(bool won, json myStrategy, json extra = json::object())
        {
            json r = {{"won", won}, {"myStrategy", std::move(myStrategy)}};
            // Merged last, so a key in `extra` would also replace "won" or "myStrategy".
            r.update(extra);
            return r;
        }
    };
}

TEST_F(OpponentQueries, WinRateCountsOnlyBooleanResultsOfTheNewestTwoHundred)
{
    EXPECT_EQ(Opponent::winRate(0.25), 0.25);
    // The back of the history is the newest end. The 50 wins lie behind 200 newer records without
    // a result, so the window holds nothing to count and the default 0.25 comes back.
    for (int i = 0; i < 50; ++i) Opponent::history.push_back(json{{"won", true}});
    for (int i = 0; i < 200; ++i) Opponent::history.push_back(json{{"other", 1}});
    EXPECT_EQ(Opponent::winRate(0.25), 0.25);

    // Two of the five entries have a boolean "won", one true and one false, which gives 1/2. The
    // string and the entries that are not objects count neither as games nor as losses.
    Opponent::history = {json{{"won", true}}, json{{"won", "yes"}}, json{{"won", false}}, json(5), json::array()};
    EXPECT_DOUBLE_EQ(Opponent::winRate(0.0), 0.5);
}

TEST_F(OpponentQueries, MinValueInRecentGames)
{
    const json noPylon = {{"pylonInOurMain", 2147483647}};
    Opponent::history = {noPylon, noPylon, noPylon};
    EXPECT_EQ(Opponent::minValueInRecentGames("pylonInOurMain", 2147483647, 15, 0), 2147483647);

    // Read from the back: 700, then "x", which is visited but gives no number, then 900, then the
    // record without "k", which ends the walk. The minimum of 700 and 900 is 700, and the older
    // 100 is not reached.
    Opponent::history = {json{{"k", 100}}, json{{"other", 1}}, json{{"k", 900}}, json{{"k", "x"}}, json{{"k", 700}}};
    EXPECT_EQ(Opponent::minValueInRecentGames("k", -1, 15, 0), 700);  // stops at the record without the key
    EXPECT_EQ(Opponent::minValueInRecentGames("k", -1, 15, 4), -1);   // 3 visited before it, 4 wanted
    // With a limit of two the walk covers 700 and "x" and stops before 900.
    EXPECT_EQ(Opponent::minValueInRecentGames("k", -1, 2, 0), 700);
    EXPECT_EQ(Opponent::minValueInRecentGames("k", -1, 15, 6), -1);   // fewer records than wanted
}

TEST_F(OpponentQueries, RecentEnemyStrategiesTakeTheNewestFourRecordsWithAList)
{
    // From the back, 7 and "not a list" are skipped, but the empty list uses up one of the four
    // places. EarlyForge, the empty list, TwoGate and ZealotRush fill them, so "Old" is left out.
    // "Unknown" and entries that are not a pair with a string name are dropped.
    Opponent::history = {
        json{{"enemyStrategy", json::parse(R"([[0,"Old"]])")}},
        json{{"enemyStrategy", json::parse(R"([[0,"Unknown"],[900,"ZealotRush"]])")}},
        json{{"enemyStrategy", json::parse(R"([[0,"TwoGate"],[5],"x",[1,2]])")}},
        json{{"enemyStrategy", "not a list"}},
        json{{"enemyStrategy", json::array()}},
        json{{"enemyStrategy", json::parse(R"([[3,"EarlyForge"]])")}},
        json(7),
    };
    EXPECT_EQ(Opponent::recentEnemyStrategies(), (std::set<std::string>{"ZealotRush", "TwoGate", "EarlyForge"}));
}

TEST_F(OpponentQueries, InitialStrategyNameNeedsAFirstPairAtFrameZero)
{
    EXPECT_EQ(Opponent::initialStrategyName("myStrategy", game(true, json::parse(R"([[0,"A"],[50,"B"]])"))), "A");
    // A first entry at frame 120 means that nothing was reported at the start, so there is no
    // opening to name.
    EXPECT_EQ(Opponent::initialStrategyName("myStrategy", game(true, json::parse(R"([[120,"A"]])"))), "");
    EXPECT_EQ(Opponent::initialStrategyName("myStrategy", game(true, json::array())), "");
    EXPECT_EQ(Opponent::initialStrategyName("myStrategy", json{{"won", true}}), "");
    EXPECT_EQ(Opponent::initialStrategyName("myStrategy", game(true, json::parse(R"([[0,5]])"))), "");
    EXPECT_EQ(Opponent::initialStrategyName("myStrategy", json("text")), "");
}

TEST_F(OpponentQueries, PastGameSummariesNewestFirstWithRushAndMap)
{
    const json opening = json::parse(R"([[0,"TwoGateDT"]])");
    // Six records give four summaries: "Late" has no entry at frame 0, and "?" is not a boolean
    // result. The order is reversed, so summaries[0] is the last record here and summaries[3] the
    // first.
    Opponent::history = {
        game(true, opening, {{"enemyFirstAttackFrame", 11499}, {"mapHash", "here"}}),
        game(false, opening, {{"enemyFirstAttackFrame", 11500}, {"mapHash", "elsewhere"}}),
        game(true, opening, {{"enemyFirstAttackFrame", 2147483647}}),
        game(true, json::parse(R"([[120,"Late"]])")),
        json{{"won", "?"}, {"myStrategy", opening}},
        game(false, json::parse(R"([[0,"EarlyGameDefense"]])"),
             {{"enemyStrategy", json::parse(R"([[0,"Unknown"],[10,"ProxyRush"],[20,"Unknown"],[30,"TwoGate"]])")}}),
    };
    const auto summaries = Opponent::pastGameSummaries();
    ASSERT_EQ(summaries.size(), 4u);
    EXPECT_EQ(summaries[0].myStrategy, "EarlyGameDefense");
    EXPECT_FALSE(summaries[0].won);
    EXPECT_EQ(summaries[0].enemyStrategies, (std::vector<std::string>{"ProxyRush", "TwoGate"}));
    // The largest int stands for no attack seen, which leaves the question open instead of
    // answering it with false.
    EXPECT_FALSE(summaries[1].wasRush.has_value());
    // The limit lies between the two records: a first attack at frame 11499 is a rush, one at
    // 11500 is not.
    EXPECT_EQ(summaries[2].wasRush, std::optional<bool>(false));
    EXPECT_FALSE(summaries[2].sameMap);
    EXPECT_EQ(summaries[3].wasRush, std::optional<bool>(true));
    EXPECT_TRUE(summaries[3].sameMap);
}

TEST_F(OpponentQueries, OpeningSummaryCountsGamesWithAResultAndAnOpening)
{
    // A has one win and one loss, B one loss. C was not reported at frame 0, D has no result and 3
    // is not an object, so none of them appears.
    const std::vector<json> records = {game(true, json::parse(R"([[0,"A"]])")), game(false, json::parse(R"([[0,"A"]])")),
                                       game(false, json::parse(R"([[0,"B"]])")), game(true, json::parse(R"([[120,"C"]])")),
                                       json{{"myStrategy", json::parse(R"([[0,"D"]])")}}, json(3)};
    EXPECT_EQ(Opponent::openingSummary(records).dump(), R"({"A":[1,1],"B":[0,1]})");
}
