#pragma once

// A host game with the module's world model over it, for squads and clusters fighting with real units.
#include "combat/CombatSimResult.h"
#include "host/HostGame.h"
#include "host/MapBuilder.h"
#include "units/MyUnitImpl.h"

#include <BWAPI/Race.h>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

// A simulation result of this frame with the given values before and after.
CombatSimResult simResult(int myB, int myA, int enB, int enA, int myUnits = 1);

class SquadHostTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;
    // The map of the game; the default is an open 64 x 64 map with our Nexus at the top left and the
    // enemy's Hatchery at the bottom right.
    virtual host::MapData makeMap();

    // Our unit's record, filed like the registry does (completed units by type too).
    std::shared_ptr<MyUnitImpl> mine(BWAPI::UnitType type, BWAPI::Position position);
    std::shared_ptr<UnitImpl> theirs(BWAPI::UnitType type, BWAPI::Position position);
    host::HostUnit &hostOf(const std::shared_ptr<UnitImpl> &unit) { return *game->hostUnit(unit->gameUnit); }
    // Refreshes every record and its predictions, as the registry does at the start of a pass.
    void updateRecords();
    // One game frame and one module frame, then the records.
    void advance(int frames = 1);

    static constexpr BWAPI::TilePosition ourStart{8, 8};
    static constexpr BWAPI::TilePosition enemyStart{52, 52};

    BWAPI::Race enemyRace = BWAPI::Races::Zerg;
    std::unique_ptr<host::HostGame> game;
    std::vector<std::shared_ptr<UnitImpl>> records;
};
