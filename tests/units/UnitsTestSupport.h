#pragma once

// A host game on an open 64 x 64 map with us (player 0, Protoss) and one enemy, seen through our
// view, and unit records kept the way the registry keeps them.
#include "host/HostGame.h"
#include "units/MyUnitImpl.h"
#include "units/PlayerGrids.h"

#include <BWAPI/Race.h>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

class UnitsHostTest : public ::testing::Test
{
protected:
    explicit UnitsHostTest(BWAPI::Race enemyRace = BWAPI::Races::Terran) : enemyRace(enemyRace) {}
    void SetUp() override;
    void TearDown() override;

    host::HostUnit &create(int player, BWAPI::UnitType type, BWAPI::Position position);
    BWAPI::Unit view(const host::HostUnit &unit) { return game->unitView(0, unit); }
    // A record of the unit, initialised and filed like the registry does (own units as MyUnitImpl
    // or MyWorkerImpl).
    std::shared_ptr<UnitImpl> track(host::HostUnit &unit);
    std::shared_ptr<MyUnitImpl> trackMine(host::HostUnit &unit);
    // One frame: the game advances, the module frame too, then every record is refreshed.
    void step(int frames = 1);
    void refresh();

    PlayerGrids &ourGrids();
    PlayerGrids &enemyGrids();
    BWAPI::Player self() { return game->playerView(0, 0); }
    BWAPI::Player enemy() { return game->playerView(0, 1); }

    BWAPI::Race enemyRace;
    std::unique_ptr<host::HostGame> game;
    std::vector<std::shared_ptr<UnitImpl>> records;
};

// Every cell of the six grids is 0.
::testing::AssertionResult gridsAreEmpty(const PlayerGrids &grids);

// Starts the module's world model on a game seen by player 0 (who sees the whole map), as the
// module's start-up does: geometry tables, players, units, map, then path finding.
void startWorldModel(host::HostGame &game);
// Leaves no model state behind for the next test.
void stopWorldModel();
