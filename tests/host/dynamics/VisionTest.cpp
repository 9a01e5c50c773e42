#include "Scenario.h"

#include <gtest/gtest.h>

using namespace host;
using namespace hosttest;
namespace UT = BWAPI::UnitTypes;

TEST(Vision, LowGroundDoesNotSeeUpOntoHighGround)
{
    // Low ground in the top half, high ground in the bottom half from tile row 32.
    Scenario s(MapBuilder(64, 64).room(0, 0, 64, 64).room(0, 32, 64, 32, GroundLevel::High).startLocation({2, 2}).startLocation({58, 58}).build());
    HostGame &game = s.game;
    game.createBuilding(0, UT::Protoss_Nexus, {2, 2});
    game.createBuilding(1, UT::Zerg_Hatchery, {58, 58});
    HostUnit &below = game.createUnit(0, UT::Protoss_Zealot, {1008, 30 * 32 + 16}); // sight 7 tiles
    HostUnit &above = game.createUnit(1, UT::Zerg_Zergling, {1008, 33 * 32 + 16});  // sight 5 tiles
    game.advanceFrame();

    EXPECT_TRUE(game.isVisible(0, 31, 28));
    EXPECT_TRUE(game.isVisible(0, 31, 31));
    EXPECT_FALSE(game.isVisible(0, 31, 32)) << "the first high tile, one tile away";
    EXPECT_FALSE(game.isVisible(0, 31, 34));
    EXPECT_TRUE(game.isVisible(1, 31, 30)) << "high ground looks down";
    EXPECT_TRUE(game.isVisible(1, 31, 35));
    EXPECT_FALSE(s.view(0, above)->exists());
    EXPECT_TRUE(s.view(1, below)->exists());

    // A flyer sees whatever its sight covers.
    game.createUnit(0, UT::Protoss_Observer, {1008, 30 * 32 + 16});
    game.advanceFrame();
    EXPECT_TRUE(game.isVisible(0, 31, 34));
    EXPECT_TRUE(s.view(0, above)->exists());
}
