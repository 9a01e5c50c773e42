#pragma once

// A host game on a 96 x 64 map: a 64 x 64 land with a base at each start location, (8, 8) ours and
// (52, 52) the enemy's, an expansion at (30, 52), and an island (x 72 to 95) no ground unit reaches. The module's start-up
// runs for the unit registry and the map model; pass() is one driver pass.
#include "host/HostGame.h"

#include <BWAPI/Race.h>
#include <BWAPI/UnitType.h>

#include <gtest/gtest.h>

#include <memory>

class RegistryHostTest : public ::testing::Test
{
protected:
    explicit RegistryHostTest(BWAPI::Race enemyRace = BWAPI::Races::Zerg) : enemyRace(enemyRace) {}
    void SetUp() override;
    void TearDown() override;

    host::HostUnit &create(int player, BWAPI::UnitType type, BWAPI::Position position);
    // Bullets, then the registry, as the driver runs them; then the game and the module clock advance.
    void pass(int count = 1);

    BWAPI::Unit view(const host::HostUnit &unit) { return game->unitView(0, unit); }
    BWAPI::Player self() { return game->playerView(0, 0); }
    BWAPI::Player enemy() { return game->playerView(0, 1); }

    static constexpr int ourDepotX = 8, ourDepotY = 8, enemyDepotX = 52, enemyDepotY = 52;
    static constexpr int expansionX = 30, expansionY = 52;

    BWAPI::Race enemyRace;
    std::unique_ptr<host::HostGame> game;
};
