// The opening choice over table-driven histories, and the tier-0 override of the "strategies" folder.
#include "shell/Config.h"
#include "strategy/OpeningSelection.h"
#include "strategy/Opponent.h"

#include <gtest/gtest.h>

using nlohmann::json;

namespace
{
    constexpr int noAttack = 2147483647;

    // One past game, oldest first in the history.
    struct Game
    {
        std::string opening;
        bool won;
        std::vector<std::string> enemy = {};
        int attackFrame = noAttack;
        bool sameMap = false;
    };

    json record(const Game &g)
    {
        json enemy = json::array({json::array({0, "Unknown"})});
        for (const auto &e : g.enemy) enemy.push_back(json::array({100, e}));
        return {{"won", g.won},
                {"myStrategy", json::array({json::array({0, g.opening})})},
                {"enemyStrategy", enemy},
                {"enemyFirstAttackFrame", g.attackFrame},
                {"mapHash", g.sameMap ? "here" : "elsewhere"}};
    }

    class OpeningChoice : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            Opponent::gameRecord = json{{"mapHash", "here"}};
            Opponent::history.clear();
        }
        void TearDown() override
        {
            Opponent::history.clear();
            Config::settings = Config::Settings{};
            Config::strategies = json::array();
            OpeningSelection::naturalWallIsComplete = [] { return true; };
        }

        std::string choose(const std::vector<Game> &games, const std::string &matchup = "PvP")
        {
            Opponent::history.clear();
            for (const auto &g : games) Opponent::history.push_back(record(g));
            return OpeningSelection::selectOpening(matchup);
        }
    };
}

TEST_F(OpeningChoice, CandidatesPerMatchup)
{
    using V = std::vector<std::string>;
    EXPECT_EQ(OpeningSelection::candidateOpenings("PvP"), (V{"EarlyGameDefense", "TwoGateDT", "ForgeExpandDT", "OneGateCoreNoZealot"}));
    EXPECT_EQ(OpeningSelection::candidateOpenings("PvZ"), (V{"FFEDragoons", "SairSpeedlot", "EarlyGameDefense"}));
    EXPECT_EQ(OpeningSelection::candidateOpenings("PvU"), (V{"ForgeFastExpand", "TwoGateZealots"}));
    EXPECT_TRUE(OpeningSelection::candidateOpenings("PvT").empty());
    EXPECT_EQ(OpeningSelection::selectOpening("PvT"), "");
}

TEST_F(OpeningChoice, HistoryTable)
{
    struct Case
    {
        const char *what;
        std::string matchup;
        std::vector<Game> games;  // oldest first
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"no history", "PvP", {}, "EarlyGameDefense"},
        {"no history PvZ", "PvZ", {}, "FFEDragoons"},
        {"no history PvU", "PvU", {}, "ForgeFastExpand"},
        // Streak of two: TwoGateDT out; EarlyGameDefense untried and first.
        {"loss streak of two", "PvP", {{"TwoGateDT", false}, {"TwoGateDT", false}}, "EarlyGameDefense"},
        {"loss streak of two drops the first candidate",
         "PvP",
         {{"EarlyGameDefense", false}, {"EarlyGameDefense", false}},
         "TwoGateDT"},
        {"repeat the last winner", "PvZ",
         {{"FFEDragoons", true}, {"FFEDragoons", true}, {"FFEDragoons", true}, {"SairSpeedlot", true}}, "SairSpeedlot"},
        {"equal rate, more wins",
         "PvP",
         {{"EarlyGameDefense", false}, {"EarlyGameDefense", true}, {"EarlyGameDefense", true}, {"EarlyGameDefense", true},
          {"TwoGateDT", false}, {"TwoGateDT", false}, {"TwoGateDT", true}, {"TwoGateDT", true}, {"TwoGateDT", true},
          {"TwoGateDT", true}, {"TwoGateDT", true}, {"TwoGateDT", true}, {"ForgeExpandDT", false}},
         "TwoGateDT"},
        {"equal records, the earlier one",
         "PvP",
         {{"TwoGateDT", false}, {"TwoGateDT", true}, {"EarlyGameDefense", false}, {"EarlyGameDefense", true},
          {"ForgeExpandDT", false}},
         "EarlyGameDefense"},
        // A single loss to a strategy shown lately drops the opening; the rest is untried.
        {"single loss to a recent strategy", "PvZ", {{"FFEDragoons", false, {"ZerglingRush"}}}, "SairSpeedlot"},
        {"single loss to an old strategy stays", "PvZ",
         {{"FFEDragoons", false, {"Lair"}}, {"SairSpeedlot", false, {}}, {"SairSpeedlot", false, {}},
          {"EarlyGameDefense", false, {}}, {"EarlyGameDefense", false, {}}},
         "FFEDragoons"},
        // Every candidate on a streak of two: all are kept and the versus-recent filter sees the full list.
        {"every candidate dropped by the streaks", "PvU",
         {{"ForgeFastExpand", false, {"ZealotRush"}}, {"ForgeFastExpand", false, {"ZealotRush"}},
          {"TwoGateZealots", false}, {"TwoGateZealots", false}},
         "TwoGateZealots"},
        // Unbeaten in the rush context (2-0) although 2-3 over all games, so not proven.
        {"unbeaten in the rush context", "PvZ",
         {{"SairSpeedlot", false, {}, 14000}, {"SairSpeedlot", false, {}, 14000}, {"SairSpeedlot", false, {}, 14000},
          {"FFEDragoons", false, {}, 3000}, {"FFEDragoons", false, {}, 3000}, {"FFEDragoons", true, {}, 3000},
          {"SairSpeedlot", true, {}, 3000}, {"SairSpeedlot", true, {}, 3000}, {"EarlyGameDefense", false, {}, 3000}},
         "SairSpeedlot"},
    };
    for (const auto &c : cases) EXPECT_EQ(choose(c.games, c.matchup), c.expected) << c.what;
}

TEST_F(OpeningChoice, TheNewestGamesChooseTheContext)
{
    // A and B both 1-2, A in rush games and B in normal ones; two newer games of another opening
    // decide the context. Mostly rushes among the newest six: B is untried there. Mixed: the "all"
    // context, where the equal scores go to the earlier candidate.
    const auto history = [](int otherAttack) {
        return std::vector<Game>{{"B", false, {}, 14000},     {"B", true, {}, 14000},      {"B", false, {}, 14000},
                                 {"A", false, {}, 3000},      {"A", true, {}, 3000},       {"A", false, {}, 3000},
                                 {"X", true, {}, otherAttack}, {"X", true, {}, otherAttack}};
    };
    const auto chooseAB = [](const std::vector<Game> &games) {
        Opponent::history.clear();
        for (const auto &g : games) Opponent::history.push_back(record(g));
        return OpeningSelection::chooseOpening({"A", "B"}, 0.05);
    };
    EXPECT_EQ(chooseAB(history(3000)), "B");
    EXPECT_EQ(chooseAB(history(14000)), "A");
}

TEST_F(OpeningChoice, UpperConfidenceScoreFavoursTheLessTriedOpening)
{
    // Both tried, both beaten, no winner to repeat, no proven record: A 1-2 over three games,
    // B 0-1 over one. W = 4 x 0.951229; C = 0.5 ln(3.8049).
    // A: 0.951229/2.853688 + sqrt(C/2.853688) = 0.3333 + 0.4815; B: 0 + sqrt(C/0.951229) = 0.8341.
    Opponent::history.clear();
    for (const Game &g : std::vector<Game>{{"A", true, {}, 14000}, {"A", false, {}, 14000}, {"B", false, {}, 14000},
                                           {"A", false, {}, 14000}})
        Opponent::history.push_back(record(g));
    EXPECT_EQ(OpeningSelection::chooseOpening({"A", "B"}, 0.05), "B");
}

TEST_F(OpeningChoice, VersusRecentFilterAndOpponentResponse)
{
    // A is 1-2 against the recent ZealotRush (below 0.4): dropped, although untried-first would pick it.
    Opponent::history.clear();
    for (const Game &g : std::vector<Game>{{"A", false, {"ZealotRush"}}, {"A", false, {"ZealotRush"}},
                                           {"A", true, {"ZealotRush"}},  {"B", false, {}},
                                           {"B", true, {}},              {"B", false, {}}})
        Opponent::history.push_back(record(g));
    EXPECT_EQ(OpeningSelection::chooseOpening({"A", "B"}, 0.05), "B");

    // A is 3-2 against the recent strategies (it stays) but lost both games against TwoGate: only
    // "opponent_response" drops it.
    Opponent::history.clear();
    for (const Game &g : std::vector<Game>{{"A", false, {"TwoGate"}}, {"A", true, {"EarlyForge"}}, {"A", false, {"TwoGate"}},
                                           {"A", true, {"EarlyForge"}}, {"A", true, {"EarlyForge"}}, {"B", false, {}},
                                           {"C", false, {"TwoGate"}}})
        Opponent::history.push_back(record(g));
    EXPECT_EQ(OpeningSelection::chooseOpening({"A", "B"}, 0.05), "A");  // proven 3-2
    Config::settings.opponentResponse = true;
    EXPECT_EQ(OpeningSelection::chooseOpening({"A", "B"}, 0.05), "B");
}

TEST_F(OpeningChoice, TierZeroOverride)
{
    Opponent::gameRecord = json{{"mapHash", "here"}};
    Config::strategies = json::parse(R"([
        5,
        {"name":"a","matchup":"PvZ","opening":{},"legacy_opening":"X","tier0_vs":["otherbot"]},
        {"name":"b","matchup":"PvP","opening":{},"legacy_opening":"Y","tier0_vs":[""]},
        {"name":"c","matchup":"PvZ","opening":{},"legacy_opening":"Blocked","tier0_vs":[""],
         "legality":{"maps_blacklist":["here"]}},
        {"name":"d","matchup":"PvZ","opening":{},"legacy_opening":"NeedsWall","tier0_vs":[""],
         "legality":{"requires_wall":true}},
        {"name":"e","matchup":"PvZ","opening":{},"legacy_opening":"Z","record_label":5,"tier0_vs":[""]},
        {"name":"f","matchup":"PvZ","opening":{},"legacy_opening":"Later","tier0_vs":[""]}
    ])");
    OpeningSelection::naturalWallIsComplete = [] { return false; };

    EXPECT_EQ(OpeningSelection::tier0Opening("PvZ"), "");  // "strategy_engine" is "legacy"
    Config::settings.newOpeningSelection = true;
    EXPECT_EQ(OpeningSelection::tier0Opening("PvZ"), "Z");  // c blacklisted here, d has no wall, e's label not a string
    EXPECT_EQ(OpeningSelection::tier0Opening("PvP"), "Y");
    EXPECT_EQ(OpeningSelection::tier0Opening("PvU"), "");
    OpeningSelection::naturalWallIsComplete = [] { return true; };
    EXPECT_EQ(OpeningSelection::tier0Opening("PvZ"), "NeedsWall");
}

TEST_F(OpeningChoice, LegalityAgainstRecentStrategies)
{
    Opponent::history = {record({"A", false, {"DarkTemplarRush"}})};
    EXPECT_FALSE(OpeningSelection::isLegal(json::parse(R"({"legality":{"blacklist_vs":[3,"DarkTemplarRush"]}})")));
    EXPECT_TRUE(OpeningSelection::isLegal(json::parse(R"({"legality":{"blacklist_vs":["ZealotRush"]}})")));
    EXPECT_TRUE(OpeningSelection::isLegal(json::parse(R"({"legality":{"requires_wall":false}})")));
    EXPECT_TRUE(OpeningSelection::isLegal(json::parse(R"({"legality":"none"})")));
    EXPECT_EQ(OpeningSelection::recordLabel(json::parse(R"({"record_label":"L"})"), "F"), "L");
    EXPECT_TRUE(OpeningSelection::arrayContains(json::parse(R"([1,"x"])"), "x"));
    EXPECT_FALSE(OpeningSelection::arrayContains(json("x"), "x"));
}
