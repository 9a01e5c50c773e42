/*
 * Plays games on a scripted game object and checks what the module leaves behind: the names of its
 * steps in order, its start lines, the frame counter and the game-over flag. A test sets the
 * game's state and events, calls onStart, then runs passes with frame(), which drops the steps
 * recorded before it. Tests also write the frame counter directly, to reach a later point of a
 * game without playing up to it.
 */
#include "ModuleTestSupport.h"
#include "shell/Config.h"
#include "shell/FrameCounter.h"
#include "shell/FrameGovernor.h"

using ShellTest::ModuleTest;
using ShellTest::steps;

namespace
{
    // The expected trace of onStart. Whole vectors are compared, so a step that is added, dropped,
    // repeated or moved fails the tests; the configuration is loaded after the resets and before
    // the map and units are initialized.
    const std::vector<std::string> startUpSteps = {
        "Builder::reset",
        "Opponent::initialize",
        "General::reset",
        "Workers::reset",
        "Bullets::reset",
        "Players::reset",
        "Geo::buildOffsetTable",
        "PathFinding::reset",
        "Config::load",
        "Units::initialize",
        "Map::initialize",
        "PathFinding::initialize",
        "BuildingPlacement::initialize",
        "CombatSim::initialize",
        "WorkerMiningOptimization::initialize",
        "WorkerMiningInstrumentation::initialize",
        "Strategist::initialize",
    };

    // The expected trace of a full pass without events. Event handlers run between the second and
    // third entries, so a change to the first two also shifts the insertion point used in the
    // enemy-leaving test.
    const std::vector<std::string> fullPassSteps = {
        "Bullets::update",
        "Units::update",
        "Opponent::update",
        "Players::update",
        "WorkerMiningInstrumentation::update",
        "Map::update",
        "General::updateClusters",
        "BuildingPlacement::update",
        "Builder::update",
        "Workers::updateAssignments",
        "Strategist::update",
        "General::issueOrders",
        "Producer::update",
        "Builder::issueOrders",
        "Workers::issueOrders",
        "Units::issueOrders",
        "WorkerMiningOptimization::flushObservations",
        "TileZones::clearChangedFlag",
        "Instrumentation",
    };

    const std::string defaultConfigLine =
        "HTPIPE CONFIG enemy=johndoe enemyRace=Zerg lateEnabled=1 tf=15000 htTarget=4 reaverTarget=2 amulet=0 archon=0 "
        "stormCast=0 armyComp=0 stormTimingKey=0";
}

TEST_F(ModuleTest, StartUpRunsEveryStepInOrderAndWritesTheStartLines)
{
    module.onStart();
    EXPECT_EQ(steps, startUpSteps);
    EXPECT_EQ(ShellTest::frameStatsLines(),
              std::vector<std::string>{"=== game start === Config: FALLBACK defaults (params.json not found) strategies=0"});
    EXPECT_EQ(ShellTest::htpipeLines(), std::vector<std::string>{defaultConfigLine});
}

TEST_F(ModuleTest, FullPassRunsEveryStepInOrder)
{
    module.onStart();
    game.frame = 1;
    frame();
    EXPECT_EQ(steps, fullPassSteps);
}

// Traced: the pass on game frame 0 leaves the counter at 0, the one on frame 1 sees 0 and raises
// it to 1, the one on frame 2 sees 1 and raises it to 2.
TEST_F(ModuleTest, FrameCounterAdvancesAtTheEndOfFullPassesAfterGameFrameZero)
{
    module.onStart();
    std::vector<int> seenDuringPass;
    // The hook runs inside isPaused, at the start of a pass, so it reads the counter before that
    // pass advances it.
    game.duringPass = [&] { seenDuringPass.push_back(currentFrame); };
    for (int i = 0; i < 3; ++i) frame();  // game frames 0, 1, 2
    EXPECT_EQ(seenDuringPass, (std::vector<int>{0, 0, 1}));
    EXPECT_EQ(currentFrame, 2);
}

TEST_F(ModuleTest, PausedGameAndReplayDoNothing)
{
    module.onStart();
    game.frame = 5;
    // The unary plus turns both lambdas into plain function pointers of one type, which the
    // initializer list needs.
    for (auto set : {+[](FakeGame &g) { g.paused = true; }, +[](FakeGame &g) { g.replay = true; }})
    {
        // Clears the flag of the previous case, or the replay case would pass because the game is
        // still paused.
        game.paused = game.replay = false;
        set(game);
        frame();
        EXPECT_TRUE(steps.empty());
        EXPECT_EQ(currentFrame, 0);
    }
}

// The limit is exclusive: at counter 100 the enemy's leaving is ignored and the pass runs in full,
// at 101 the same event ends the game.
TEST_F(ModuleTest, EnemyLeavingEndsTheGameOnlyAfterModuleFrame100)
{
    module.onStart();
    game.frame = 300;
    game.events = {BWAPI::Event::UnitDiscover(nullptr), BWAPI::Event::PlayerLeft(&enemy)};

    // Written after onStart, which sets the counter back to 0.
    currentFrame = 100;
    frame();
    EXPECT_FALSE(gameOver);
    EXPECT_EQ(steps, [] {
        auto expected = fullPassSteps;
        expected.insert(expected.begin() + 2, "Walkability::onUnitDiscover");
        return expected;
    }());
    EXPECT_EQ(currentFrame, 101);

    frame();
    EXPECT_TRUE(gameOver);
    EXPECT_TRUE(steps.empty());  // not even the bullets or the events before it

    // The game stays over without the event that ended it, and the counter stands still at 101.
    game.events.clear();
    frame();
    EXPECT_TRUE(steps.empty());
    EXPECT_EQ(currentFrame, 101);

    // Our own player leaving, or the events of a game without enemy, end nothing.
    module.onStart();
    EXPECT_FALSE(gameOver);
    // Well above 100, so only the identity of the leaving player can keep the game going.
    currentFrame = 500;
    game.events = {BWAPI::Event::PlayerLeft(&self)};
    frame();
    EXPECT_FALSE(gameOver);
}

// In ladder mode a pass that follows one over budget is partial: bullets, units and the destroy
// and discover events are handled, UnitShow leaves no step, and the counter stays at 0 although
// the game frame is 10.
TEST_F(ModuleTest, PartialPassKeepsUnitsCurrentAndLeavesTheCounter)
{
    Config::settings.frameGovernor.mode = "ladder";
    module.onStart();
    game.frame = 10;
    BWAPI::Unit a = nullptr;
    game.events = {BWAPI::Event::UnitDestroy(a), BWAPI::Event::UnitShow(a), BWAPI::Event::UnitDiscover(a),
                   BWAPI::Event::UnitDestroy(a)};
    FrameGovernor::lastOverBudget = true;
    frame();
    EXPECT_EQ(steps, (std::vector<std::string>{"Bullets::update", "Units::update", "Map::onUnitDestroy",
                                               "Units::onUnitDestroy", "Walkability::onUnitDiscover",
                                               "Map::onUnitDestroy", "Units::onUnitDestroy"}));
    EXPECT_EQ(currentFrame, 0);
}

TEST_F(ModuleTest, GameWithoutEnemyStartsPlaysAndEnds)
{
    game.enemyPlayer = nullptr;
    module.onStart();
    EXPECT_EQ(ShellTest::htpipeLines().back(),
              "HTPIPE CONFIG enemy= enemyRace=? lateEnabled=1 tf=15000 htTarget=4 reaverTarget=2 amulet=0 archon=0 "
              "stormCast=0 armyComp=0 stormTimingKey=0");

    // The leaving player and the game's enemy are both null here, so comparing the two pointers
    // alone would end the game; the counter is past 100 and runs on from 200 to 205.
    game.events = {BWAPI::Event::PlayerLeft(nullptr)};
    game.frame = 1;
    currentFrame = 200;
    for (int i = 0; i < 5; ++i) frame();
    EXPECT_FALSE(gameOver);
    EXPECT_EQ(currentFrame, 205);
    module.onEnd(false);
    EXPECT_EQ(steps.back(), "Opponent::onGameEnd");
}

TEST_F(ModuleTest, RaceNameOfTheEnemy)
{
    enemy.race = BWAPI::Race(20);  // ids above Unknown print as Unknown
    module.onStart();
    EXPECT_NE(ShellTest::htpipeLines().back().find(" enemyRace=Unknown "), std::string::npos)
        << ShellTest::htpipeLines().back();
}

TEST_F(ModuleTest, SecondGameInTheProcessStartsAfresh)
{
    dir.write("bwapi-data/params.json", R"({"version":3,"storm_cast":{"enabled":true}})");
    module.onStart();
    for (int i = 0; i < 20; ++i) frame();
    game.events = {BWAPI::Event::PlayerLeft(&enemy)};
    currentFrame = 150;
    frame();
    ASSERT_TRUE(gameOver);
    module.onEnd(true);

    // A changed file is not read again: the second game repeats the first description.
    dir.write("bwapi-data/params.json", R"({"version":4})");
    game.frame = 0;
    game.events.clear();
    // onStart adds to the recorded steps, so those of the first game have to go before the
    // comparison.
    steps.clear();
    module.onStart();
    EXPECT_EQ(steps, startUpSteps);
    EXPECT_FALSE(gameOver);
    EXPECT_EQ(currentFrame, 0);

    const auto lines = ShellTest::frameStatsLines();
    ASSERT_EQ(lines.size(), 2u);
    // The file sets no min_enemies, so the 3 after stormCast is the default.
    EXPECT_EQ(lines[0], "=== game start === Config: ok bwapi-data/params.json v3 engine=legacy stormCast=on/3 strategies=0");
    EXPECT_EQ(lines[1], lines[0]);
    const auto htpipe = ShellTest::htpipeLines();
    ASSERT_EQ(htpipe.size(), 2u);
    EXPECT_EQ(htpipe[1], htpipe[0]);
    EXPECT_NE(htpipe[0].find(" stormCast=1 "), std::string::npos);

    // Game frame 0 gets a full pass too; only the counter does not advance on it.
    frame();
    EXPECT_EQ(steps, fullPassSteps);
}
