/*
 * Starts a two-player host game on an open 64 by 64 map and brings the players, the units and the
 * economic model to a fresh state around each test. The helpers first set the module frame, then
 * report to the model and run its update, so a test sees the rebuilt result as soon as a helper
 * returns.
 */
#include "EcoModelTestSupport.h"

#include "host/MapBuilder.h"
#include "shell/FrameCounter.h"
#include "units/Players.h"
#include "units/Units.h"

#include <BWAPI/Game.h>

void EcoModelTest::SetUp()
{
    host::MapData map = host::MapBuilder(64, 64).name("Open").room(0, 0, 64, 64).startLocation({4, 4}).startLocation({56, 56}).build();
    game = std::make_unique<host::HostGame>(std::move(map),
                                            std::vector<host::PlayerSetup>{{"Us", BWAPI::Races::Protoss, 0}, {"Them", enemyRace, 1}}, 3);
    BWAPI::BroodwarPtr = game->view(0);
    currentFrame = 0;
    Players::reset();
    Units::initialize();
    OpponentEconomicModel::initialize();
    // Set after initialize(), so the fixture's worker limit stands whatever the start-up left
    // there.
    OpponentEconomicModel::model.saturationTarget = saturation;
}

void EcoModelTest::TearDown()
{
    // Both resets run while the game view is still set; the pointer to it is cleared last.
    Units::initialize();
    Players::reset();
    currentFrame = 0;
    BWAPI::BroodwarPtr = nullptr;
}

void EcoModelTest::observe(int id, BWAPI::UnitType type, int start, bool incomplete, int frame)
{
    currentFrame = frame;
    OpponentEconomicModel::observeUnit(id, start, type, incomplete);
    OpponentEconomicModel::update();
}

void EcoModelTest::destroy(int id, BWAPI::UnitType type, int frame)
{
    currentFrame = frame;
    OpponentEconomicModel::onUnitDestroyed(id, type);
    OpponentEconomicModel::update();
}

void EcoModelTest::updateAt(int frame)
{
    currentFrame = frame;
    OpponentEconomicModel::update();
}

std::vector<EcoUnitPtr> EcoModelTest::inferred(BWAPI::UnitType type)
{
    std::vector<EcoUnitPtr> units;
    for (const EcoUnitPtr &u : OpponentEconomicModel::model.inferred)
        if (u->type == type) units.push_back(u);
    return units;
}
