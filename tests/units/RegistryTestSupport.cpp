/*
 * Gives registry tests a small simulated two-player game and drives it frame by frame. SetUp
 * builds the map and game, then resets the modules' global state; passes update the registry and
 * advance the game together with the frame counter; TearDown clears the globals for the next test.
 */
#include "RegistryTestSupport.h"

#include "economy/WorkerMiningOptimization.h"
#include "economy/Workers.h"
#include "host/MapBuilder.h"
#include "map/Map.h"
#include "map/PathFinding.h"
#include "shell/FrameCounter.h"
#include "shell/Geo.h"
#include "strategy/Opponent.h"
#include "units/Bullets.h"
#include "units/Players.h"
#include "units/Units.h"

#include <BWAPI/Game.h>

void RegistryHostTest::SetUp()
{
    using Side = host::MapBuilder::Side;
    // Columns 64 to 71 belong to neither room, which keeps the enemy's side apart from ours.
    host::MapBuilder builder(96, 64);
    builder.name("Registry").room(0, 0, 64, 64).room(72, 0, 24, 64);
    builder.startLocation({ourDepotX, ourDepotY}).base({ourDepotX, ourDepotY}, Side::Left, Side::Top);
    builder.startLocation({enemyDepotX, enemyDepotY}).base({enemyDepotX, enemyDepotY}, Side::Right, Side::Bottom);
    builder.base({expansionX, expansionY}, Side::Bottom, Side::Right);
    std::vector<host::PlayerSetup> players = {{"Us", BWAPI::Races::Protoss, 0}, {"Them", enemyRace, 1}};
    game = std::make_unique<host::HostGame>(builder.build(), players, 5);
    // Set before the initialize calls, so that they see this game.
    BWAPI::BroodwarPtr = game->view(0);
    game->revealAll(0);
    game->refresh();

    currentFrame = 0;
    Opponent::enemyRaceUnknown = enemyRace == BWAPI::Races::Random;
    Opponent::gameRecord = nlohmann::json::object();
    Opponent::writtenKeys.clear();
    Workers::reset();
    Bullets::reset();
    Players::reset();
    Geo::buildOffsetTable();
    PathFinding::reset();
    Units::initialize();
    Map::initialize();
    PathFinding::initialize();
    WorkerMiningOptimization::initialize();
}

void RegistryHostTest::TearDown()
{
    // The resets below run without a game.
    BWAPI::BroodwarPtr = nullptr;
    Units::initialize();
    Workers::reset();
    WorkerMiningOptimization::initialize();
    Players::reset();
    currentFrame = 0;
}

host::HostUnit &RegistryHostTest::create(int player, BWAPI::UnitType type, BWAPI::Position position)
{
    host::HostUnit &unit = game->createUnit(player, type, position);
    game->refresh();
    return unit;
}

void RegistryHostTest::pass(int count)
{
    for (int i = 0; i < count; ++i)
    {
        // Updates run before the counter moves, so the first pass works at frame 0.
        Bullets::update();
        Units::update();
        game->advanceFrame();
        ++currentFrame;
    }
}
