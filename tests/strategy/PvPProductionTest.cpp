// The engine's production against Protoss: the army goals of each strategy, the Dark Templar
// precautions, the late-game line with its diagnostics lines and the archon merge.
#include "PlayManagementSupport.h"

#include "GoalMapText.h"
#include "economy/Workers.h"
#include "plays/DefendMyMain.h"
#include "plays/Director.h"
#include "plays/EjectEnemyScout.h"
#include "plays/ForgeFastExpand.h"
#include "shell/Config.h"
#include "strategy/Opponent.h"
#include "strategy/PvP.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

using namespace BWAPI;
using nlohmann::json;
using Lines = std::vector<std::string>;
using Our = PvP::OurStrategy;

namespace
{
    // The settings, the opponent record and the late-game log are static and outlive a test, so
    // SetUp gives them known values and TearDown resets them. The engine and the list of plays
    // last for one test, so a second run() in the same test works on what the first left behind.
    class PvPProduction : public PlayManagementTest
    {
    protected:
        void SetUp() override
        {
            PlayManagementTest::SetUp();
            Opponent::history.clear();
            Opponent::gameRecord = json{{"mapHash", "here"}};
            previous = std::filesystem::current_path();
            // mkdtemp writes the chosen name over the six X characters in place, so the pattern
            // has to be a mutable string and not a temporary.
            std::string pattern = (std::filesystem::temp_directory_path() / "pvp-prod-XXXXXX").string();
            scratch = mkdtemp(pattern.data());
            // The diagnostics go to bwapi-data/write relative to the working directory. The folder
            // is made first and the process then moves into scratch, which keeps the tests' output
            // out of the real directory.
            std::filesystem::create_directories(scratch / "bwapi-data" / "write");
            std::filesystem::current_path(scratch);
            PvP::lateGameLog = PvP::LateGameLog{};
            // No late game unless a test asks for it.
            Config::settings.pvpLategame.transitionFrame = 1000000;
        }
        void TearDown() override
        {
            plays.clear();
            Config::settings = Config::Settings{};
            Opponent::gameRecord = json::object();
            PvP::lateGameLog = PvP::LateGameLog{};
            // The process steps out of scratch before the folder is removed; otherwise later tests
            // would start in a directory that no longer exists.
            std::filesystem::current_path(previous);
            std::filesystem::remove_all(scratch);
            PlayManagementTest::TearDown();
        }

        void own(UnitType type, int completed, int incomplete = 0)
        {
            for (int i = 0; i < completed; ++i) mine(type, Position(300 + 20 * (i % 10), 700 + 20 * (i / 10)));
            for (int i = 0; i < incomplete; ++i)
            {
                // mine() files the unit as completed. To make it incomplete, both registry sets
                // and the unit's own flag are changed together, since code may consult either one.
                // own(type, 1, 1) thus leaves one unit in each set.
                const auto unit = mine(type, Position(300 + 20 * i, 900));
                Units::myCompletedUnitsByType[type].erase(unit);
                Units::myIncompleteUnitsByType[type].insert(unit);
                unit->completed = false;
            }
        }
        std::shared_ptr<UnitImpl> known(UnitType type, Position at)
        {
            // Files the unit under its type but pushes no entry to enemyUnitTimings. A test that
            // needs the sighting on record as well adds it itself.
            auto unit = theirs(type, at);
            Units::enemyUnitsByType[type].insert(unit);
            return unit;
        }
        // A defending main army whose squad holds these units.
        DefendMyMain &mainArmy(int zealots, int dragoons)
        {
            // The returned reference stays good when more plays are pushed, because the vector
            // holds shared pointers and growing it does not move the play. It ends when the play
            // is removed and its last pointer goes.
            auto play = std::make_shared<DefendMyMain>();
            plays.push_back(play);
            for (int i = 0; i < zealots; ++i) play->getSquad()->addUnit(mine(UnitTypes::Protoss_Zealot, Position(400 + 12 * i, 400)));
            for (int i = 0; i < dragoons; ++i) play->getSquad()->addUnit(mine(UnitTypes::Protoss_Dragoon, Position(400 + 12 * i, 430)));
            return *play;
        }
        // The goals of the labels given, one a line.
        Lines run(Our strategy, std::initializer_list<std::string> labels)
        {
            engine.ourStrategy = strategy;
            PrioritizedProductionGoals goals;
            MineralReservations reservations;
            engine.updateProduction(plays, goals, reservations);
            Lines lines;
            // Lines keep the order of the goal map, not that of the labels. The blanks around the
            // label make the match exact: "SE" finds "80 SE Protoss_Zealot 1/1" but not "90 SE-ma
            // Protoss_Dragoon -1/-1".
            for (const std::string &line : goalMapText(goals))
                for (const std::string &label : labels)
                    if (line.find(" " + label + " ") != std::string::npos) lines.push_back(line);
            return lines;
        }
        Lines htpipe() const
        {
            Lines lines;
            // If nothing was written the file does not open, getline fails at once and the result
            // is empty, with no error raised.
            std::ifstream in(scratch / "bwapi-data" / "write" / "kestrimbard_htpipe.txt");
            for (std::string line; std::getline(in, line);) lines.push_back(line);
            return lines;
        }
        host::PlayerState &us() { return game->player(0); }

        PvP engine;
        StrategyEngine::Plays plays;
        std::filesystem::path previous;
        std::filesystem::path scratch;
    };
}

TEST_F(PvPProduction, ForgeExpandDTAsksForItsFirstUnitsAndTheDarkTemplarFromFrame8250)
{
    own(UnitTypes::Protoss_Gateway, 1);
    EXPECT_EQ(run(Our::ForgeExpandDT, {"SE"}),
              (Lines{"80 SE Protoss_Zealot 1/1", "80 SE Protoss_Dragoon 1/1", "80 SE Singularity_Charge 1/1",
                     "80 SE Protoss_Dark_Templar 1/1", "90 SE Protoss_Dragoon -1/-1"}));

    PrioritizedProductionGoals goals;
    MineralReservations reservations;
    engine.updateProduction(plays, goals, reservations);
    // The text lines do not show a start frame, so the goal itself is looked up. A goal is a
    // variant and priority 80 also holds the Singularity Charge upgrade; get_if gives null for any
    // other alternative, which the lambda must test before reading the type.
    const auto dt = std::find_if(goals[80].begin(), goals[80].end(), [](const ProductionGoal &goal) {
        const auto *unit = std::get_if<UnitProductionGoal>(&goal);
        return unit && unit->type == UnitTypes::Protoss_Dark_Templar;
    });
    ASSERT_NE(dt, goals[80].end());
    EXPECT_EQ(std::get<UnitProductionGoal>(*dt).startFrame, 8250);

    // A completed Core makes the Zealot pointless.
    own(UnitTypes::Protoss_Cybernetics_Core, 1);
    EXPECT_EQ(run(Our::ForgeExpandDT, {"SE"}).front(), "80 SE Protoss_Dragoon 1/1");
}

TEST_F(PvPProduction, TwoGateDTFollowsTheScoutChaseThenTheDarkTemplar)
{
    mainArmy(2, 0);
    auto eject = std::make_shared<EjectEnemyScout>();
    plays.push_back(eject);
    eject->target = theirs(UnitTypes::Protoss_Probe, Position(500, 500));
    EXPECT_EQ(run(Our::TwoGateDT, {"SE-2gateDT"}),
              (Lines{"90 SE-2gateDT Protoss_Zealot -1/2", "90 SE-2gateDT Protoss_Dragoon 1/2", "90 SE-2gateDT Protoss_Zealot -1/2"}));

    // The chase was pushed last, so this removes it and leaves the main army with its two Zealots
    // in place.
    plays.pop_back();
    own(UnitTypes::Protoss_Dark_Templar, 1);
    own(UnitTypes::Protoss_Assimilator, 1);
    EXPECT_EQ(run(Our::TwoGateDT, {"SE-2gateDT"}),
              (Lines{"90 SE-2gateDT Protoss_Dark_Templar 1/-1", "90 SE-2gateDT Protoss_Zealot -1/-1"}));
}

TEST_F(PvPProduction, AntiZealotRushAgainstAProxyWantsThreeMoreThanItSees)
{
    mainArmy(2, 0);
    engine.enemyStrategy = PvP::ProxyRush;
    for (int i = 0; i < 3; ++i) known(UnitTypes::Protoss_Zealot, Position(1500 + 20 * i, 1500));
    PrioritizedProductionGoals expected;
    // Three Zealots in sight plus three makes six, and the squad already has two, which leaves the
    // four passed here. The expected goals come from the same helper, so this test pins the
    // numbers the engine hands over, not what the helper makes of them.
    StrategyEngine::antiRushGoals(expected, 0, 2, 4, 2);
    const Lines wanted = goalMapText(expected);
    Lines got;
    for (const std::string &line : run(Our::AntiZealotRush, {"SE-antirush", "SE"}))
        if (line.find("Zealot") != std::string::npos || line.find("Dragoon") != std::string::npos) got.push_back(line);
    EXPECT_EQ(got, wanted);
}

TEST_F(PvPProduction, MidGameArmyFollowsTheWorkersAndTheComposition)
{
    // 12 mineral workers and 3 units in production: the base counter is -1, so only the unlimited goal.
    Workers::mineralWorkerCount = 12;
    own(UnitTypes::Protoss_Dragoon, 0, 3);
    EXPECT_EQ(run(Our::MidGame, {"SE-ma", "SE-ma-base"}), (Lines{"90 SE-ma Protoss_Dragoon -1/-1"}));
    Workers::mineralWorkerCount = 0;

    Config::settings.armyComposition.enabled = true;
    // Two Zealots among ten units give 2 / 10 = 0.2. The same army is used again below with the
    // composition setting off, where the two unit types change places between priorities 90 and
    // 100.
    mainArmy(2, 8);  // ratio 0.2 is below 0.28
    const Lines zealotsFirst = run(Our::MidGame, {"SE-ma", "SE"});
    EXPECT_NE(std::find(zealotsFirst.begin(), zealotsFirst.end(), "90 SE-ma Protoss_Zealot -1/-1"), zealotsFirst.end());
    EXPECT_NE(std::find(zealotsFirst.begin(), zealotsFirst.end(), "100 SE Protoss_Dragoon -1/-1"), zealotsFirst.end());

    Config::settings.armyComposition.enabled = false;
    const Lines dragoonsFirst = run(Our::MidGame, {"SE-ma", "SE"});
    EXPECT_NE(std::find(dragoonsFirst.begin(), dragoonsFirst.end(), "90 SE-ma Protoss_Dragoon -1/-1"), dragoonsFirst.end());
    EXPECT_NE(std::find(dragoonsFirst.begin(), dragoonsFirst.end(), "100 SE Protoss_Zealot -1/-1"), dragoonsFirst.end());
}

TEST_F(PvPProduction, MidGameDarkTemplarCountTheEnemysDetectionAndStorms)
{
    own(UnitTypes::Protoss_Templar_Archives, 1);
    own(UnitTypes::Protoss_Dark_Templar, 1);
    EXPECT_EQ(run(Our::MidGame, {"SE-nodetect"}), (Lines{"80 SE-nodetect Protoss_Dark_Templar 1/-1"}));

    // A single entry in the timings is enough to drop the goal; no Observer has to be in the
    // registry now. The entry stays for the last check, so it is the storm guard with a High
    // Templar on record that brings the goal back.
    Units::enemyUnitTimings[UnitTypes::Protoss_Observer].push_back({});
    EXPECT_TRUE(run(Our::MidGame, {"SE-nodetect"}).empty());

    Config::settings.stormGuard.enabled = true;
    Units::enemyUnitTimings[UnitTypes::Protoss_High_Templar].push_back({});
    EXPECT_EQ(run(Our::MidGame, {"SE-nodetect"}), (Lines{"80 SE-nodetect Protoss_Dark_Templar 1/-1"}));
}

TEST_F(PvPProduction, AnObserverOnItsWayStopsEveryDarkTemplarPrecaution)
{
    known(UnitTypes::Protoss_Dark_Templar, Position(400, 400));
    Units::enemyUnitTimings[UnitTypes::Protoss_Dark_Templar].push_back({});
    const Lines emergency = run(Our::MidGame, {"SE-detection", "SE-defcan"});
    ASSERT_FALSE(emergency.empty());
    EXPECT_EQ(emergency.front(), "10 SE-detection Protoss_Observer 1/1");
    // rfind from position 0 can match only at the start of the line, and the blank after 10 keeps
    // a priority of 100 from passing.
    for (const std::string &line : emergency) EXPECT_EQ(line.rfind("10 ", 0), 0u) << line;

    own(UnitTypes::Protoss_Observer, 0, 1);
    EXPECT_TRUE(run(Our::MidGame, {"SE-detection", "SE-defcan"}).empty());
}

TEST_F(PvPProduction, TheLateGameAsksForTemplarAndWritesItsDiagnostics)
{
    Config::settings.pvpLategame.transitionFrame = 15000;
    Config::settings.stormCast.enabled = true;
    own(UnitTypes::Protoss_High_Templar, 1, 1);
    us().minerals = 300;
    us().gas = 200;
    game->refresh();
    currentFrame = 15000;
    // The run on the transition frame itself already counts as late game and writes both the ARMED
    // line and the first TICK. With two Templar against a target of four, the goal still asks for
    // one at a time.
    EXPECT_EQ(run(Our::MidGame, {"SE-late"}), (Lines{"80 SE-late Protoss_High_Templar 1/1"}));
    // Only 500 frames after the first TICK, this run adds no line; the one at 16000, a full 1000
    // frames on, does. That makes three lines in all.
    currentFrame = 15500;
    run(Our::MidGame, {"SE-late"});
    currentFrame = 16000;
    run(Our::MidGame, {"SE-late"});
    const std::string tick = " htCompleted=1 htIncomplete=1 goalCount=1 zealot=0 dragoon=0 archives=0 citadel=0 gateways=0 gas=200 mineral=300";
    EXPECT_EQ(htpipe(), (Lines{"HTPIPE ARMED frame=15000 htCompleted=1 htIncomplete=1 htTarget=4", "HTPIPE TICK frame=15000" + tick,
                               "HTPIPE TICK frame=16000" + tick}));

    // The count is logged whether or not the goal is asked for.
    Config::settings.stormCast.enabled = false;
    currentFrame = 16100;
    EXPECT_TRUE(run(Our::MidGame, {"SE-late"}).empty());
    EXPECT_EQ(htpipe().size(), 3u);
}

TEST_F(PvPProduction, TheLastTwoSpentTemplarMergeIntoAnArchon)
{
    Config::settings.pvpLategame.transitionFrame = 15000;
    Config::settings.archonMerge.enabled = true;
    us().researched[TechTypes::Psionic_Storm] = true;
    currentFrame = 15000;
    std::vector<std::shared_ptr<MyUnitImpl>> templar;
    for (int i = 0; i < 3; ++i)
    {
        auto unit = mine(UnitTypes::Protoss_High_Templar, Position(500 + 40 * i, 500));
        // Energy is set on the host's unit and on our own record of it so that the two agree after
        // the refresh. Ten is far below the 75 that Psionic Storm costs, so these Templar count as
        // spent.
        hostOf(unit).energy = 10;
        unit->energy = 10;
        templar.push_back(unit);
    }
    game->refresh();
    // No labels are given because the goals do not matter here: the call is made for the order it
    // issues to the Templar. Of the three, the last is told to merge with the one before it, and
    // the first is left alone.
    run(Our::MidGame, {});
    EXPECT_FALSE(templar[0]->commandThisFrame);
    EXPECT_FALSE(templar[1]->commandThisFrame);
    ASSERT_TRUE(templar[2]->commandThisFrame);
    const UnitCommand command = templar[2]->gameUnit->getLastCommand();
    EXPECT_EQ(command.getType(), UnitCommandTypes::Use_Tech_Unit);
    EXPECT_EQ(command.getTarget(), templar[1]->gameUnit);
}
