// The engine against Protoss: its opening plays, the our-strategy machine, the all-in exit, the
// window push, the cannon-rush watch and the natural-expansion decision.
#include "PlayManagementSupport.h"

#include "GoalMapText.h"
#include "economy/Producer.h"
#include "economy/Workers.h"
#include "plays/AntiCannonRush.h"
#include "plays/DefendMyMain.h"
#include "plays/Director.h"
#include "plays/EarlyGameWorkerScout.h"
#include "plays/EjectEnemyScout.h"
#include "plays/ForgeFastExpand.h"
#include "plays/MainArmyPlay.h"
#include "plays/SaturateBases.h"
#include "shell/Config.h"
#include "strategy/OpeningSelection.h"
#include "strategy/Opponent.h"
#include "strategy/PvP.h"

#include <filesystem>
#include <fstream>

using namespace BWAPI;
using nlohmann::json;
using Our = PvP::OurStrategy;

namespace
{
    // Runs the test inside a fresh folder so the diagnostics log starts empty.
    class ScratchDir
    {
    public:
        // The old folder is stored in the initialiser, before the change, so the destructor can go
        // back to it. mkdtemp writes the chosen characters over the X's in place, which is why the
        // pattern is a modifiable string.
        ScratchDir() : previous(std::filesystem::current_path())
        {
            std::string pattern = (std::filesystem::temp_directory_path() / "pvp-XXXXXX").string();
            dir = mkdtemp(pattern.data());
            std::filesystem::create_directories(dir / "bwapi-data" / "write");
            std::filesystem::current_path(dir);
        }
        ~ScratchDir()
        {
            // Leave the folder first, as it should not be removed while it is still the working
            // directory.
            std::filesystem::current_path(previous);
            std::filesystem::remove_all(dir);
        }
        // Reads the log anew on each call. A log that does not exist cannot be opened and gives an
        // empty list, so "nothing logged" shows as zero lines.
        std::vector<std::string> htpipeLines() const
        {
            std::vector<std::string> lines;
            std::ifstream in(dir / "bwapi-data" / "write" / "kestrimbard_htpipe.txt");
            for (std::string line; std::getline(in, line);) lines.push_back(line);
            return lines;
        }

    private:
        std::filesystem::path previous;
        std::filesystem::path dir;
    };

    class PvPEngine : public PlayManagementTest
    {
    protected:
        void SetUp() override
        {
            PlayManagementTest::SetUp();
            // The opponent's history, the game record, the recognizer and the window push flag are
            // shared across engines, so making a new PvP object does not reset them.
            Opponent::history.clear();
            Opponent::gameRecord = json{{"mapHash", "here"}};
            PvP::resetRecognizerForTests();
            windowPushFired = false;
        }
        void TearDown() override
        {
            plays.clear();
            Director::plays.clear();
            Config::settings = Config::Settings{};
            // One test installs a lambda that refers to its loop variable, so it must be replaced
            // before a later test's engine calls it.
            OpeningSelection::naturalWallIsComplete = [] { return true; };
            Opponent::gameRecord = json::object();
            windowPushFired = false;
            PlayManagementTest::TearDown();
        }

        // Names the plays in list order by exact type, so a subclass that is not listed here shows
        // as "?" rather than under its parent's name.
        std::vector<std::string> playKinds() const
        {
            std::vector<std::string> kinds;
            for (const auto &play : plays)
            {
                const PlayItem *p = play.get();
                if (isExactly<SaturateBases>(p)) kinds.push_back("SaturateBases");
                else if (isExactly<EarlyGameWorkerScout>(p)) kinds.push_back("EarlyGameWorkerScout");
                else if (isExactly<EjectEnemyScout>(p)) kinds.push_back("EjectEnemyScout");
                else if (isExactly<ForgeFastExpand>(p)) kinds.push_back("ForgeFastExpand");
                else if (isExactly<DefendMyMain>(p)) kinds.push_back("DefendMyMain");
                else if (isExactly<AntiCannonRush>(p)) kinds.push_back("AntiCannonRush");
                else kinds.push_back("?");
            }
            return kinds;
        }
        // Places ten to a row, 20 pixels apart, so the thirteenth unit stands at (340, 620). A
        // count of zero or less makes nothing.
        void own(UnitType type, int completed)
        {
            for (int i = 0; i < completed; ++i) mine(type, Position(300 + 20 * (i % 10), 600 + 20 * (i / 10)));
        }
        // An enemy unit the registry holds now.
        std::shared_ptr<UnitImpl> known(UnitType type, Position at)
        {
            auto unit = theirs(type, at);
            Units::enemyUnitsByType[type].insert(unit);
            return unit;
        }
        // Tops up to a total instead of adding: with one Nexus already completed,
        // completedNexuses(2) makes one more, and completedNexuses(1) none because own gets 0.
        void completedNexuses(int count) { own(UnitTypes::Protoss_Nexus, count - Units::countCompleted(UnitTypes::Protoss_Nexus)); }

        PvP engine;
        StrategyEngine::Plays plays;
    };
}

TEST_F(PvPEngine, AForcedOpeningEmptiesThePlaysAndStartsTheGameOver)
{
    // This play is put in beforehand to show that it does not survive: the result has one
    // SaturateBases, not two.
    plays.push_back(std::make_shared<SaturateBases>());
    // SetUp leaves the frame at 5000, and the frame is the first element of the recorded entries,
    // so it has to be 0 for [0,"TwoGateDT"].
    currentFrame = 0;
    engine.initialize(plays, false, "TwoGateDT");
    EXPECT_EQ(playKinds(), (std::vector<std::string>{"SaturateBases", "EarlyGameWorkerScout", "EjectEnemyScout", "DefendMyMain"}));
    EXPECT_EQ(engine.ourStrategy, Our::TwoGateDT);
    EXPECT_EQ(Opponent::gameRecord["myStrategy"], json::parse(R"([[0,"TwoGateDT"]])"));
    EXPECT_EQ(Opponent::gameRecord["enemyStrategy"], json::parse(R"([[0,"Unknown"]])"));
}

TEST_F(PvPEngine, TheOpeningChoosesTheMainArmyPlayAndTheStrategy)
{
    struct Case
    {
        std::string opening;
        bool wall;
        std::string mainArmy;
        Our strategy;
    };
    // ForgeExpandDT needs the wall: without it the opening falls back to DefendMyMain and
    // EarlyGameDefense, the same result as for the name "Something".
    const std::vector<Case> cases = {
        {"ForgeExpandDT", true, "ForgeFastExpand", Our::ForgeExpandDT},
        {"ForgeExpandDT", false, "DefendMyMain", Our::EarlyGameDefense},
        {"OneGateCoreNoZealot", true, "DefendMyMain", Our::OneGateCoreNoZealot},
        {"Something", true, "DefendMyMain", Our::EarlyGameDefense},
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.opening);
        OpeningSelection::naturalWallIsComplete = [&] { return c.wall; };
        PvP fresh;
        plays.clear();
        fresh.initialize(plays, false, c.opening);
        EXPECT_EQ(playKinds().back(), c.mainArmy);
        EXPECT_EQ(fresh.ourStrategy, c.strategy);
        EXPECT_EQ(Opponent::gameRecord["myStrategy"].back()[1], fresh.ourStrategyName());
    }
}

TEST_F(PvPEngine, ARaceResolvedLateKeepsThePlaysAndAddsTheScoutChaserBeforeTheMainArmy)
{
    plays = {std::make_shared<SaturateBases>(), std::make_shared<EarlyGameWorkerScout>(), std::make_shared<ForgeFastExpand>()};
    // With true the existing plays stay, and the empty opening name gives no hint, so
    // ForgeExpandDT must come from the ForgeFastExpand play already in the list.
    engine.initialize(plays, true, "");
    EXPECT_EQ(playKinds(), (std::vector<std::string>{"SaturateBases", "EarlyGameWorkerScout", "EjectEnemyScout", "ForgeFastExpand"}));
    EXPECT_EQ(engine.ourStrategy, Our::ForgeExpandDT);
}

// Each row is one call on a new engine, and the value checked is the strategy where that call
// settles, which may lie several steps on. The two ZealotRush rows from AntiZealotRush mark a
// limit: at 4500 it is kept, at 4501 with no Zealot sighted it ends.
TEST_F(PvPEngine, OurStrategyFollowsTheEnemyWithoutAnArmy)
{
    struct Case
    {
        Our from;
        int enemy;
        int frame;
        Our expected;
    };
    // One completed Nexus, no main army play, no Zealot sighted.
    const std::vector<Case> cases = {
        {Our::EarlyGameDefense, PvP::Unknown, 3000, Our::EarlyGameDefense},
        {Our::EarlyGameDefense, PvP::NoZealotCore, 3000, Our::Normal},
        {Our::EarlyGameDefense, PvP::Turtle, 3000, Our::Normal},  // through FastExpansion: no natural known
        {Our::EarlyGameDefense, PvP::DarkTemplarRush, 3000, Our::AntiDarkTemplarRush},
        {Our::EarlyGameDefense, PvP::MidGame, 3000, Our::MidGame},
        {Our::EarlyGameDefense, PvP::ZealotRush, 3000, Our::AntiZealotRush},
        {Our::AntiZealotRush, PvP::ZealotRush, 4500, Our::AntiZealotRush},
        {Our::AntiZealotRush, PvP::ZealotRush, 4501, Our::Normal},  // no Zealot ever came
        {Our::Defensive, PvP::NoZealotCore, 5000, Our::Defensive},
        {Our::OneGateCoreNoZealot, PvP::NoZealotCore, 5000, Our::OneGateCoreNoZealot},
        {Our::MidGame, PvP::DarkTemplarRush, 9000, Our::AntiDarkTemplarRush},
        {Our::DTExpand, PvP::DragoonAllIn, 9000, Our::Normal},  // no ramp to hold
    };
    completedNexuses(1);
    for (const Case &c : cases)
    {
        SCOPED_TRACE(std::to_string(int(c.from)) + " " + std::to_string(c.enemy) + " @" + std::to_string(c.frame));
        currentFrame = c.frame;
        PvP fresh;
        fresh.ourStrategy = c.from;
        EXPECT_EQ(fresh.updateOurStrategy(c.enemy, plays), c.expected);
    }
}

TEST_F(PvPEngine, OneCallWalksThroughSeveralStrategies)
{
    // A defensive army with six at the front and two Nexuses: Defensive, then Normal, then MidGame.
    auto defend = std::make_shared<DefendMyMain>();
    plays.push_back(defend);
    giveVanguard(*defend->getSquad(), Position(400, 400), 6, UnitCluster::Activity::Regrouping, 0);
    completedNexuses(2);
    engine.ourStrategy = Our::EarlyGameDefense;
    EXPECT_EQ(engine.updateOurStrategy(PvP::TwoGate, plays), Our::MidGame);
}

TEST_F(PvPEngine, TheAllInExitEndsOnlyTheStrategiesThatCanBeLeftAndIsCachedFor240Frames)
{
    completedNexuses(1);
    // One enemy Dragoon against no army of ours is the balance at which the exit answers yes at
    // 17000; the three Dragoons made further down turn it round.
    theirs(UnitTypes::Protoss_Dragoon, Position(1500, 1500));
    currentFrame = 17000;
    engine.ourStrategy = Our::OneGateCoreNoZealot;
    EXPECT_EQ(engine.updateOurStrategy(PvP::NoZealotCore, plays), Our::MidGame);
    // Same frame, same forces and same enemy strategy, with a new engine for each, so the strategy
    // held is what makes the difference from the call above.
    for (const Our held : {Our::TwoGateDT, Our::DTExpand})
    {
        PvP fresh;
        fresh.ourStrategy = held;
        EXPECT_NE(fresh.updateOurStrategy(PvP::NoZealotCore, plays), Our::MidGame);
    }

    // The answer at 17000 holds through 17239 even though our army has grown.
    own(UnitTypes::Protoss_Dragoon, 3);
    // The first call at 17000 stored its answer, and 17000 + 240 = 17240 is the first frame that
    // works it out anew.
    currentFrame = 17239;
    EXPECT_TRUE(engine.shouldExitAllIn());
    currentFrame = 17240;
    EXPECT_FALSE(engine.shouldExitAllIn());

    Config::settings.pvpLategame.allinExitEnabled = false;
    PvP disabled;
    EXPECT_FALSE(disabled.shouldExitAllIn());
}

TEST_F(PvPEngine, TheWindowPushFiresOnceAtTheEndOfItsWindow)
{
    // Made before the engine runs, because the log is written relative to the working directory.
    const ScratchDir scratch;
    Config::settings.windowPush.enabled = true;
    completedNexuses(2);
    own(UnitTypes::Protoss_Dragoon, 12);  // 12 x 175
    own(UnitTypes::Protoss_Zealot, 4);    // + 4 x 100 = 2500
    engine.enemyStrategy = PvP::MidGame;
    engine.ourStrategy = Our::MidGame;

    // 15401 is past the window's last frame, 15400, and is tried first: once the push has fired
    // the flag stays set, and a late frame could no longer show that it does not fire.
    currentFrame = 13000 + 2401;
    engine.updatePlays(plays);
    EXPECT_FALSE(windowPushFired);

    currentFrame = 13000 + 2400;
    engine.updatePlays(plays);
    EXPECT_TRUE(windowPushFired);
    ++currentFrame;
    engine.updatePlays(plays);
    EXPECT_EQ(scratch.htpipeLines(), (std::vector<std::string>{"HTPIPE WPUSH frame=15400 myArmy=2500 enemyArmy=0"}));
}

TEST_F(PvPEngine, TheCannonRushWatchStartsOnAQuietEnemyAndStandsDownOnGateways)
{
    engine.ourStrategy = Our::EarlyGameDefense;
    // The limit is exclusive: at 2000 there is no watch yet, at 2001 it starts and goes to the
    // front of the plays.
    currentFrame = 2000;
    engine.updatePlays(plays);
    EXPECT_EQ(PvP::findPlay<AntiCannonRush>(plays), nullptr);

    currentFrame = 2001;
    engine.updatePlays(plays);
    ASSERT_FALSE(plays.empty());
    EXPECT_TRUE(isExactly<AntiCannonRush>(plays.front().get()));
    const auto watch = plays.front();

    engine.enemyStrategy = PvP::TwoGate;
    engine.ourStrategy = Our::Defensive;
    // 4000 has to come before 3999, since the flag must still be false when the later frame is
    // checked. Gateways stand the watch down below 4000, not at it.
    currentFrame = 4000;
    engine.updatePlays(plays);
    EXPECT_FALSE(dynamic_cast<AntiCannonRush &>(*watch).noRushExpected);
    currentFrame = 3999;
    engine.updatePlays(plays);
    EXPECT_TRUE(dynamic_cast<AntiCannonRush &>(*watch).noRushExpected);
}

TEST_F(PvPEngine, TheNaturalWaitsForAnAttackThatHasPassedIt)
{
    Base *natural = baseAt(topRight);
    Map::getPlayerBases(BroodwarPtr->self()).natural = natural;
    Base *enemyMain = baseAt(enemyStart);
    enemyOwns(enemyMain, 0);
    auto attack = std::make_shared<AttackEnemyBase>(enemyMain);
    plays.push_back(attack);
    giveVanguard(*attack->getSquad(), Position(600, 600), 4, UnitCluster::Activity::Attacking, 0);
    for (int i = 0; i < 3; ++i) Workers::workerJob[probe(Position(300 + 10 * i, 300))] = WorkerJob::None;

    // Ten minutes in against two Nexuses, but four units are too few to cover the natural.
    known(UnitTypes::Protoss_Nexus, enemyMain->centre);
    known(UnitTypes::Protoss_Nexus, baseAt(bottomLeft)->centre);
    currentFrame = 10500;
    engine.ourStrategy = Our::Normal;
    PrioritizedProductionGoals goals;
    engine.naturalExpansion(plays, goals);
    // The natural is not asked for: the one goal left is for Probes, at key 100.
    EXPECT_EQ(goalMapText(goals), (std::vector<std::string>{"100 SE Protoss_Probe 7/1"}));

    // Before frame 10000 against one Nexus it is cancelled without any Probes.
    Units::enemyUnitsByType[UnitTypes::Protoss_Nexus].clear();
    // A new engine, so nothing decided at 10500 carries over to the earlier frame.
    PvP early;
    early.ourStrategy = Our::Normal;
    currentFrame = 9000;
    goals.clear();
    early.naturalExpansion(plays, goals);
    EXPECT_TRUE(goals.empty());
}

TEST_F(PvPEngine, FastExpansionTakesTheNaturalOnlyWhileWeHoldOneBase)
{
    Base *natural = baseAt(topRight);
    Map::getPlayerBases(BroodwarPtr->self()).natural = natural;
    engine.ourStrategy = Our::FastExpansion;
    PrioritizedProductionGoals goals;
    engine.naturalExpansion(plays, goals);
    EXPECT_FALSE(goals.empty()) << "the natural is taken";

    // A second base in the owned set is the sole change between the two calls. goals is cleared as
    // well, since naturalExpansion adds to the map it is given.
    Map::getOwnedBases(BroodwarPtr->self()).insert(baseAt(bottomLeft));
    goals.clear();
    engine.naturalExpansion(plays, goals);
    EXPECT_TRUE(goals.empty());
}

// An attack that sets out from home goes on; an army that fled back home defends there.
TEST_F(PvPEngine, AnAttackStaysOnUntilItsArmyHasFledHome)
{
    Base *enemyMain = baseAt(enemyStart);
    enemyOwns(enemyMain, 0);
    auto attack = std::make_shared<AttackEnemyBase>(enemyMain);
    plays.push_back(attack);
    const Position home = baseAt(ourStart)->centre;
    giveVanguard(*attack->getSquad(), home, 6, UnitCluster::Activity::Attacking, 0);
    UnitCluster &vanguard = *attack->getSquad()->vanguardCluster;
    // Without this the rows would say nothing about an army at home: the vanguard has to count as
    // near our main for Flee to mean that it has fled home.
    ASSERT_TRUE(PvP::isNearOurMain(home.x, home.y));
    engine.ourStrategy = Our::Normal;

    struct Case
    {
        UnitCluster::Activity activity;
        UnitCluster::SubActivity subActivity;
        bool defensive;
    };
    // Regrouping alone does not end the attack: StandGround keeps it going, and Flee near our main
    // is the one row that turns to defence.
    const Case cases[] = {
        {UnitCluster::Activity::Attacking, UnitCluster::SubActivity::None, false},
        {UnitCluster::Activity::Moving, UnitCluster::SubActivity::None, false},
        {UnitCluster::Activity::Regrouping, UnitCluster::SubActivity::StandGround, false},
        {UnitCluster::Activity::Regrouping, UnitCluster::SubActivity::Flee, true},
    };
    for (const Case &c : cases)
    {
        vanguard.activity = c.activity;
        vanguard.subActivity = c.subActivity;
        EXPECT_EQ(engine.isMainArmyDefensive(plays), c.defensive) << int(c.activity) << "/" << int(c.subActivity);
    }
}

TEST_F(PvPEngine, TheMainDefenceAttacksAfter72FramesOfFightingWithThreeUnits)
{
    engine.ourStrategy = Our::Normal;
    struct Case
    {
        int units;
        int attackingFrames;
        bool defensive;
    };
    // Both limits are needed at once: 3 units with 72 frames attack, while 71 frames or 2 units
    // stay defensive.
    for (const Case c : {Case{3, 72, false}, Case{3, 71, true}, Case{2, 72, true}})
    {
        plays.clear();
        auto defend = std::make_shared<DefendMyMain>();
        plays.push_back(defend);
        giveVanguard(*defend->getSquad(), Position(400, 400), c.units, UnitCluster::Activity::Attacking, 0);
        // One simulation result stands for one frame of fighting. The play and its cluster are new
        // for each row, so the results of an earlier row do not count.
        for (int i = 0; i < c.attackingFrames; ++i)
            defend->getSquad()->vanguardCluster->recentSimResults.emplace_back(simResult(100, 100, 0, 0), true);
        EXPECT_EQ(engine.isMainArmyDefensive(plays), c.defensive) << c.units << " units, " << c.attackingFrames << " frames";
    }
}
