// The engine for an unknown race: its opening plays, what it records, and its one Zealot goal.
#include "SquadTestSupport.h"

#include "combat/General.h"
#include "plays/DefendMyMain.h"
#include "plays/Director.h"
#include "plays/EarlyGameWorkerScout.h"
#include "plays/ForgeFastExpand.h"
#include "plays/SaturateBases.h"
#include "shell/Config.h"
#include "strategy/OpeningSelection.h"
#include "strategy/Opponent.h"
#include "strategy/PvU.h"

#include <BWAPI/Game.h>

using nlohmann::json;

namespace
{
    // Runs the engine for an unknown race without playing a game: initialize() fixes the answer to
    // whether the natural has a wall, lets the engine fill the list of plays, and turns that list
    // into class names to compare. The opening also depends on the static history, settings and
    // strategies, so SetUp and TearDown put these into a known state around each test. The last
    // test goes on to call the per-frame updates on the same engine and plays.
    class UnknownRaceEngine : public SquadHostTest
    {
    protected:
        void SetUp() override
        {
            SquadHostTest::SetUp();
            Opponent::history.clear();
            Opponent::gameRecord = json{{"mapHash", "here"}};
        }
        void TearDown() override
        {
            // The plays are destroyed while the host of the base fixture is still up; as members
            // they would otherwise outlive its TearDown.
            plays.clear();
            Config::settings = Config::Settings{};
            Config::strategies = json::array();
            OpeningSelection::naturalWallIsComplete = [] { return true; };
            Opponent::gameRecord = json::object();
            SquadHostTest::TearDown();
        }

        // The plays' classes, in order.
        std::vector<std::string> initialize(bool wall)
        {
            // Captured by value, since the static keeps the lambda after this call has returned.
            OpeningSelection::naturalWallIsComplete = [wall] { return wall; };
            engine.initialize(plays, false, "");
            std::vector<std::string> kinds;
            for (const auto &play : plays)
            {
                // A play of any other class becomes "?", so an unexpected one fails the comparison
                // instead of dropping out of it.
                if (dynamic_cast<SaturateBases *>(play.get())) kinds.push_back("SaturateBases");
                else if (dynamic_cast<EarlyGameWorkerScout *>(play.get())) kinds.push_back("EarlyGameWorkerScout");
                else if (dynamic_cast<ForgeFastExpand *>(play.get())) kinds.push_back("ForgeFastExpand");
                else if (dynamic_cast<DefendMyMain *>(play.get())) kinds.push_back("DefendMyMain");
                else kinds.push_back("?");
            }
            return kinds;
        }

        PvU engine;
        StrategyEngine::Plays plays;
    };
}

TEST_F(UnknownRaceEngine, WithoutHistoryItExpandsBehindTheWall)
{
    EXPECT_EQ(initialize(true), (std::vector<std::string>{"SaturateBases", "EarlyGameWorkerScout", "ForgeFastExpand"}));
    EXPECT_EQ(engine.ourStrategy, PvU::ForgeFastExpand);
    EXPECT_EQ(Opponent::gameRecord["myStrategy"], json::parse(R"([[0,"ForgeFastExpand"]])"));
    EXPECT_EQ(Opponent::gameRecord["enemyStrategy"], json::parse(R"([[0,"RandomUnknown"]])"));
}

TEST_F(UnknownRaceEngine, WithoutAWallTheZealotsHoldTheMainAndTheRecordSaysSo)
{
    EXPECT_EQ(initialize(false), (std::vector<std::string>{"SaturateBases", "EarlyGameWorkerScout", "DefendMyMain"}));
    EXPECT_EQ(engine.ourStrategy, PvU::TwoGateZealots);
    EXPECT_EQ(Opponent::gameRecord["myStrategy"], json::parse(R"([[0,"TwoGateZealots"]])"));
}

TEST_F(UnknownRaceEngine, ATierZeroOpeningOfNoUnknownRaceOpeningHoldsTheMain)
{
    Config::settings.newOpeningSelection = true;
    // The opponent's current name is spliced into the list, so the entry applies to this very
    // opponent.
    Config::strategies = json::parse(R"([{"name":"x","matchup":"PvU","opening":{},"legacy_opening":"CannonRush",
                                          "tier0_vs":[")" + Opponent::getName() + R"("]}])");
    // Makes sure the entry is really selected; otherwise the checks below would say nothing about
    // how the engine treats it.
    ASSERT_EQ(OpeningSelection::tier0Opening("PvU"), "CannonRush");
    // The wall is there, so without the entry this would be ForgeFastExpand as in the first test.
    EXPECT_EQ(initialize(true).back(), "DefendMyMain");
    EXPECT_EQ(Opponent::gameRecord["myStrategy"], json::parse(R"([[0,"TwoGateZealots"]])"));
}

TEST_F(UnknownRaceEngine, EveryFrameOneUnlimitedZealotGoalAndNothingRecognized)
{
    initialize(true);
    for (int frame = 0; frame < 3; ++frame)
    {
        engine.updatePlays(plays);
        // Fresh containers each round, so the counts below are those of a single frame.
        PrioritizedProductionGoals goals;
        MineralReservations reservations;
        engine.updateProduction(plays, goals, reservations);
        ASSERT_EQ(goals.size(), 1u);
        // Asserted, not just expected, because the next line takes element 0.
        ASSERT_EQ(goals[90].size(), 1u);
        const auto &goal = std::get<UnitProductionGoal>(goals[90][0]);
        EXPECT_EQ(goal.label, "SE");
        EXPECT_EQ(goal.type, BWAPI::UnitTypes::Protoss_Zealot);
        EXPECT_EQ(goal.count, -1);
        EXPECT_EQ(goal.producerLimit, 2);
        EXPECT_TRUE(reservations.empty());
    }
    EXPECT_EQ(engine.enemyStrategyName(), "Unknown");
    // The name stays "Unknown" even though ourStrategy and the record hold the chosen opening.
    EXPECT_EQ(engine.ourStrategyName(), "Unknown");
    EXPECT_FALSE(engine.isEnemyRushing());
    EXPECT_FALSE(engine.isEnemyProxy());
}
