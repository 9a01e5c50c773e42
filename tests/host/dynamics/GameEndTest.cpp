/*
 * Plays short matches and checks how a game ends: by the loss of a player's last building, at a
 * frame limit, or by a scripted endGame call. Each test sets up the game and its dynamics, then
 * hands one AI module to playMatch, which runs the frames and returns the winner, frame count and
 * scores. The modules either record what onEnd reports or change the game from onFrame.
 */
#include "Scenario.h"

#include "host/Match.h"

#include <gtest/gtest.h>

using namespace host;
using namespace hosttest;
namespace UT = BWAPI::UnitTypes;

namespace
{
    // Writes through a reference, so the test's int must outlive the module. The tests start it at
    // -1, which tells an onEnd that was not called from a reported 0.
    struct EndRecorder : BWAPI::AIModule
    {
        explicit EndRecorder(int &result) : result_(result) {}
        void onEnd(bool isWinner) override { result_ = isWinner ? 1 : 0; }
        int &result_;
    };
}

TEST(GameEnd, PlayerWithoutBuildingsLosesAndTheOtherWins)
{
    HostGame game(openMap(), {PlayerSetup{"Us", BWAPI::Races::Protoss, 0}, PlayerSetup{"Them", BWAPI::Races::Zerg, 1}});
    installDynamics(game);
    HostUnit &pylon = game.createBuilding(0, UT::Protoss_Pylon, {10, 10});
    game.createUnit(0, UT::Protoss_Probe, {200, 200}); // units alone do not keep a player in the game
    game.createBuilding(1, UT::Zerg_Hatchery, {58, 58});
    HostUnit &zergling = game.createUnit(1, UT::Zerg_Zergling, {pylon.position.x + 40, pylon.position.y});
    game.revealAll(1);
    ASSERT_TRUE(game.unitView(1, zergling)->attack(game.unitView(1, pylon)));

    // The winning side learns it through onEnd, like any player.
    int themResult = -1;
    std::vector<std::unique_ptr<BWAPI::AIModule>> sides;
    sides.push_back(std::make_unique<EndRecorder>(themResult));
    const MatchResult r = playMatch(game, nullptr, sides, 5000);
    EXPECT_FALSE(pylon.alive);
    EXPECT_EQ(r.winner, 1);
    EXPECT_LT(r.frames, 5000);
    EXPECT_TRUE(game.isOver());
    EXPECT_TRUE(game.player(1).victorious);
    EXPECT_TRUE(game.player(0).defeated);
    EXPECT_EQ(themResult, 1);
}

TEST(GameEnd, AtTheFrameLimitNobodyWins)
{
    HostGame game(openMap(), {PlayerSetup{"Us", BWAPI::Races::Protoss, 0}, PlayerSetup{"Them", BWAPI::Races::Zerg, 1}});
    // This limit of 300 ends the game; the 100000 given to playMatch below is too high to play a
    // part.
    installDynamics(game, 300);
    game.createBuilding(0, UT::Protoss_Pylon, {10, 10});
    game.createBuilding(1, UT::Zerg_Hatchery, {58, 58});
    int themResult = -1;
    std::vector<std::unique_ptr<BWAPI::AIModule>> sides;
    sides.push_back(std::make_unique<EndRecorder>(themResult));
    const MatchResult r = playMatch(game, nullptr, sides, 100000);
    EXPECT_EQ(r.frames, 300);
    EXPECT_EQ(r.winner, -1);
    EXPECT_FALSE(game.player(0).victorious);
    EXPECT_FALSE(game.player(1).victorious);
    EXPECT_EQ(themResult, 0);
}

namespace
{
    // A short game scripted through the scenario interface: a Zealot arrives, a Pylon
    // completes, and one of our Probes dies with the Zerg player the last to damage it.
    struct ScoreScript : BWAPI::AIModule
    {
        explicit ScoreScript(HostGame &game) : game(game) {}
        void onFrame() override
        {
            if (game.frame() == 2)
            {
                game.createUnit(0, UT::Protoss_Zealot, {300, 300});
                HostUnit &pylon = game.createBuilding(0, UT::Protoss_Pylon, {12, 12});
                pylon.completed = false;
                // Kept across frames: frame 4 completes this same Pylon, so units created or
                // killed in between must not move it in memory.
                pending = &pylon;
                HostUnit *probe = nullptr;
                // The units are read as const, so the id is used to get one that can be changed.
                // The last Probe found wins; without starting units the pointer would stay null
                // and the next step would crash.
                for (const HostUnit &u : game.units())
                    if (u.owner == 0 && u.type == UT::Protoss_Probe) probe = &game.unit(u.id);
                // Set before the kill, because the kill is credited to the last player to damage
                // the unit: here the score line of player 1 gets "killed 1".
                probe->lastAttackingPlayer = 1;
                game.killUnit(*probe);
            }
            if (game.frame() == 4) pending->completed = true;
            if (game.frame() == 6) game.endGame(-1);
        }
        HostGame &game;
        HostUnit *pending = nullptr;
    };
}

TEST(GameEnd, ScoresCountWhatCompletedDiedAndWasKilledDuringTheGame)
{
    HostGame game(openMap(), {PlayerSetup{"Us", BWAPI::Races::Protoss, 0}, PlayerSetup{"Them", BWAPI::Races::Zerg, 1}});
    game.placeStartingUnits();
    // The starting units are already placed, and the expected score leaves them out: only the
    // Zealot and the Pylon of the script count as completed.
    installDynamics(game);
    game.player(0).gatheredMinerals = 40;
    std::vector<std::unique_ptr<BWAPI::AIModule>> sides;
    sides.push_back(std::make_unique<ScoreScript>(game));
    const MatchResult r = playMatch(game, nullptr, sides, 100);
    ASSERT_EQ(r.scores.size(), 2u);
    EXPECT_EQ(scoreLine("Us", r.scores[0]), "score Us: gathered 40 minerals 0 gas, completed 1 units 1 buildings, lost 1, killed 0");
    // Larvae the Hatchery spawns are not units of the score.
    EXPECT_EQ(scoreLine("Them", r.scores[1]), "score Them: gathered 0 minerals 0 gas, completed 0 units 0 buildings, lost 0, killed 1");
}
