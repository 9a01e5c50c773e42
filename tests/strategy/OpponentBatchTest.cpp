// Five games in a row against one scripted opponent in one process, as a batch plays them: every
// start reads back the records of the games before it, and the opening choice learns from them.
#include "../shell/ShellTestSupport.h"

#include "host/Dynamics.h"
#include "host/HostGame.h"
#include "host/Opponents.h"
#include "host/ShippedMaps.h"
#include "plays/Director.h"
#include "shell/FrameCounter.h"
#include "shell/KestrimbardAIModule.h"
#include "strategy/OpeningSelection.h"
#include "strategy/Opponent.h"
#include "strategy/OpponentHistory.h"
#include "strategy/StrategyEngine.h"

#include <BWAPI/Game.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>

namespace
{
    // Chooses the PvZ opening from the history and reports it, as the matchup engines do.
    class OpeningEngine : public StrategyEngine
    {
    public:
        // The vectors belong to the test and are held by reference, because the factory can build
        // a new engine for each game while the lists have to run across all five.
        OpeningEngine(std::vector<std::size_t> &seen, std::vector<std::string> &chosen) : seen(seen), chosen(chosen) {}
        void initialize(Plays &, bool, const std::string &) override
        {
            // Taken before the game in progress adds its own record, so the game with index g
            // should see g past records.
            seen.push_back(Opponent::history.size());
            chosen.push_back(OpeningSelection::selectOpening("PvZ"));
            // Reporting the choice puts it into this game's record, which is where a later
            // selectOpening finds it again.
            Opponent::setMyStrategy(chosen.back());
            Opponent::setEnemyStrategy("Unknown");
        }
        void updatePlays(Plays &) override {}
        void updateProduction(Plays &, PrioritizedProductionGoals &, MineralReservations &) override {}
        std::string enemyStrategyName() const override { return "Unknown"; }
        std::string ourStrategyName() const override { return chosen.back(); }
        bool isEnemyRushing() const override { return false; }
        bool isEnemyProxy() const override { return false; }

    private:
        std::vector<std::size_t> &seen;
        std::vector<std::string> &chosen;
    };

    class OpponentBatch : public testing::Test
    {
    protected:
        void SetUp() override { ShellTest::resetShellState(); }
        void TearDown() override
        {
            // The factory set by the test captures its local vectors by reference. They are gone
            // once the test body ends, so the factory is replaced before anything can call it
            // again.
            Director::createEngineForRace = [](BWAPI::Race) { return std::unique_ptr<StrategyEngine>(); };
            BWAPI::BroodwarPtr = nullptr;
            ShellTest::resetShellState();
        }
    };
}

TEST_F(OpponentBatch, FiveGamesLeaveOneHistoryOfFiveRecordsReadBackAtEachStart)
{
    ShellTest::TempWorkDir dir;
    std::vector<std::size_t> seen;
    std::vector<std::string> chosen;
    Director::createEngineForRace = [&](BWAPI::Race) { return std::make_unique<OpeningEngine>(seen, chosen); };

    // One module serves all five games, so whatever a game leaves behind in the module or in
    // static state is still there at the next start.
    KestrimbardAIModule module;
    for (int g = 0; g < 5; ++g)
    {
        host::HostGame game(*host::shippedMap("Ridgeway"),
                            {{"Kestrimbard", BWAPI::Races::Protoss, 0}, {"Scripted Zerg", BWAPI::Races::Zerg, 1}}, 11 + g);
        game.placeStartingUnits();
        host::installDynamics(game);
        game.refresh();
        auto opponent = host::makeOpponent("zerg-expand", *game.view(1));
        // The module reaches the game through this global pointer, so it has to point at the new
        // game's view for player 0 before onStart. The scripted opponent was handed its own view
        // of player 1.
        BWAPI::BroodwarPtr = game.view(0);
        module.onStart();
        opponent->onStart();
        // A game is cut off after 300 frames at most. Its result comes from the argument to onEnd
        // below, not from what happened on the map.
        for (int frame = 0; frame < 300 && !game.isOver(); ++frame)
        {
            module.onFrame();
            opponent->onFrame();
            game.advanceFrame();
        }
        // The opening fast expansion loses, every other opening wins.
        module.onEnd(chosen.back() != "FFEDragoons");
    }

    EXPECT_EQ(seen, (std::vector<std::size_t>{0, 1, 2, 3, 4}));
    EXPECT_EQ(chosen.front(), "FFEDragoons");
    EXPECT_NE(chosen.back(), "FFEDragoons");  // two losses in a row at the latest by game 3
    for (std::size_t g = 1; g < chosen.size(); ++g)
        if (chosen[g - 1] != "FFEDragoons") { EXPECT_EQ(chosen[g], chosen[g - 1]) << g; }  // the winner is repeated

    // The enemy name "Scripted Zerg" appears in the file name in lower case and without its space.
    std::ifstream file(dir.path() / "bwapi-data/write/kestrimbard_scriptedzerg.json", std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    const std::string content = text.str();
    const auto records = OpponentHistory::parse(content);
    ASSERT_EQ(records.size(), 5u);
    // Records stand oldest first, so record g belongs to game g and can be compared with chosen[g]
    // directly.
    for (std::size_t g = 0; g < 5; ++g)
    {
        EXPECT_EQ(Opponent::initialStrategyName("myStrategy", records[g]), chosen[g]) << g;
        EXPECT_EQ(records[g]["won"], chosen[g] != "FFEDragoons") << g;
    }
    // Five records are joined by four line feeds, with none after the last.
    EXPECT_EQ(std::count(content.begin(), content.end(), '\n'), 4);
}
