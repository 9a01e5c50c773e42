/*
 * Runs one pass over the game: it first checks whether play is over, then brings bullets and units
 * up to date, hands the frame's discover and destroy events to the map and unit code, and on a
 * full pass works through a fixed table of steps. gameOver and currentFrame carry over between
 * passes and are cleared at game start. Steps go through runStep, so an observer hears each name
 * before the step acts.
 */
#include "shell/KestrimbardAIModule.h"

#include "combat/General.h"
#include "economy/Builder.h"
#include "economy/Producer.h"
#include "economy/WorkerMiningInstrumentation.h"
#include "economy/WorkerMiningOptimization.h"
#include "economy/Workers.h"
#include "map/Map.h"
#include "map/TileZones.h"
#include "map/Walkability.h"
#include "placement/BuildingPlacement.h"
#include "plays/Director.h"
#include "shell/FrameCounter.h"
#include "shell/Steps.h"
#include "strategy/Opponent.h"
#include "units/Bullets.h"
#include "units/Players.h"
#include "units/Units.h"

#include <BWAPI/Game.h>

namespace
{
    // Up to this module frame the enemy leaving is ignored and play goes on.
    constexpr int enemyLeftIgnoredUntil = 100;

    // The decision steps of a full pass, in order: each sees the results of the ones before it.
    struct Step
    {
        const char *name;
        void (*run)();
    };
    // General, Builder and Workers appear twice: they update before Director::update and issue
    // orders after it. The names are the strings the observer receives, and some differ from the
    // function, such as "Strategist::update" for Director::update.
    constexpr Step fullPassSteps[] = {
        {"Opponent::update", &Opponent::update},
        {"Players::update", &Players::update},
        {"WorkerMiningInstrumentation::update", &WorkerMiningInstrumentation::update},
        {"Map::update", &Map::update},
        {"General::updateClusters", &General::updateClusters},
        {"BuildingPlacement::update", &BuildingPlacement::update},
        {"Builder::update", &Builder::update},
        {"Workers::updateAssignments", &Workers::updateAssignments},
        {"Strategist::update", &Director::update},
        {"General::issueOrders", &General::issueOrders},
        {"Producer::update", &Producer::update},
        {"Builder::issueOrders", &Builder::issueOrders},
        {"Workers::issueOrders", &Workers::issueOrders},
        {"Units::issueOrders", &Units::issueOrders},
        {"WorkerMiningOptimization::flushObservations", &WorkerMiningOptimization::flushObservations},
        {"TileZones::clearChangedFlag", &TileZones::clearChangedFlag},
        {"Instrumentation", &WorkerMiningInstrumentation::classifyEvents},
    };
}

void KestrimbardAIModule::runFrame(bool fullPass)
{
    BWAPI::Game &game = *BWAPI::BroodwarPtr;
    if (gameOver || game.isPaused() || game.isReplay()) return;

    const std::list<BWAPI::Event> &events = game.getEvents();
    const BWAPI::Player enemy = game.enemy();
    // currentFrame counts full passes, not game frames, so partial passes lengthen this period: a
    // departure seen at 100 is ignored, at 101 it ends play.
    if (enemy && currentFrame > enemyLeftIgnoredUntil)
    {
        for (const BWAPI::Event &event : events)
        {
            if (event.getType() == BWAPI::EventType::PlayerLeft && event.getPlayer() == enemy)
            {
                gameOver = true;
                return;
            }
        }
    }

    runStep("Bullets::update", &Bullets::update);
    runStep("Units::update", &Units::update);

    for (const BWAPI::Event &event : events)
    {
        if (event.getType() == BWAPI::EventType::UnitDiscover)
            runStep("Walkability::onUnitDiscover", &Walkability::onUnitDiscover, event.getUnit());
        else if (event.getType() == BWAPI::EventType::UnitDestroy)
        {
            runStep("Map::onUnitDestroy", &Map::onUnitDestroy, event.getUnit());
            runStep("Units::onUnitDestroy", &Units::onUnitDestroy, event.getUnit());
        }
    }

    if (!fullPass) return;

    for (const Step &step : fullPassSteps) runStep(step.name, step.run);

    // A full pass made at game frame 0 is not counted, so the steps see currentFrame 0 again on
    // the next one.
    if (game.getFrameCount() > 0) ++currentFrame;
}
