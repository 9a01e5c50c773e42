#include "Scenario.h"

#include "host/Match.h"

#include <gtest/gtest.h>

using namespace host;
using namespace hosttest;
namespace UT = BWAPI::UnitTypes;

namespace
{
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
