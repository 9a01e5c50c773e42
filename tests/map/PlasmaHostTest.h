/*
 * Base fixture that builds a fresh two-player game for each test and hands it over through the
 * plasma pointer. SetUp places both depots before the world model starts, then initializes the
 * modules that follow it, and assigns base owners last. Derived fixtures run this SetUp before
 * they touch plasma.
 */
#pragma once

// Our units on the egg-walled map: the world model started over a host game with our Nexus and
// the enemy's first building on the two starts.
#include "PlasmaMap.h"
#include "SquadTestSupport.h"
#include "UnitsTestSupport.h"

#include "combat/CombatSim.h"
#include "combat/General.h"
#include "host/Dynamics.h"
#include "map/Base.h"
#include "map/Map.h"
#include "map/overrides/Plasma.h"
#include "placement/BuildingPlacement.h"
#include "shell/Config.h"
#include "shell/FrameCounter.h"

#include <BWAPI/Game.h>

class PlasmaHostTest : public SquadHostTest
{
protected:
    // enemyRace is inherited, so it is assigned in the body; SetUp reads it later for the player
    // and the depot.
    explicit PlasmaHostTest(BWAPI::Race race = BWAPI::Races::Zerg) { enemyRace = race; }

    void SetUp() override
    {
        using namespace BWAPI;
        game = std::make_unique<host::HostGame>(
            PlasmaMap::build(), std::vector<host::PlayerSetup>{{"Us", Races::Protoss, 0}, {"Them", enemyRace, 1}}, 3);
        host::installDynamics(*game);
        game->createBuilding(0, UnitTypes::Protoss_Nexus, PlasmaMap::ourMain);
        // Any race other than Zerg or Terran gets a Nexus.
        game->createBuilding(1, enemyRace == Races::Zerg ? UnitTypes::Zerg_Hatchery
                                : enemyRace == Races::Terran ? UnitTypes::Terran_Command_Center : UnitTypes::Protoss_Nexus,
                             PlasmaMap::theirMain);
        Config::settings = Config::Settings{};
        startWorldModel(*game);
        BuildingPlacement::initialize();
        CombatSim::initialize();
        General::reset();
        for (Base *base : Map::getStartingBases())
        {
            if (base->depotTile == PlasmaMap::ourMain) Map::setBaseOwner(base, BroodwarPtr->self(), nullptr);
            if (base->depotTile == PlasmaMap::theirMain) Map::setBaseOwner(base, BroodwarPtr->enemy(), nullptr);
        }
        // The cast gives null when the loaded override is not a Plasma.
        plasma = dynamic_cast<Plasma *>(Map::mapSpecificOverride.get());
        ASSERT_NE(plasma, nullptr);
    }

    // A depot covers 4 by 3 tiles, so its centre lies 64 and 48 pixels in: tile (10, 20) gives
    // (384, 688).
    static BWAPI::Position centreOf(BWAPI::TilePosition depot) { return BWAPI::Position(depot.x * 32 + 64, depot.y * 32 + 48); }

    // Not owned here; Map::mapSpecificOverride holds the object.
    Plasma *plasma = nullptr;
};
