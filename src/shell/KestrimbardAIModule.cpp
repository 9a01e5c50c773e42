/*
 * Drives a game from start to end: the start-up steps run once in order, each frame is handed to
 * runFrame and timed, and at the end the opponent record is saved. Start-up, frame and saving each
 * run through CrashGuard, and a failed run sets minimalMode, after which onFrame returns at once.
 * Measured durations go to FrameGovernor, whose decideFullPass picks the kind of each pass.
 */
#include "shell/KestrimbardAIModule.h"

#include "combat/CombatSim.h"
#include "combat/General.h"
#include "economy/Builder.h"
#include "economy/WorkerMiningInstrumentation.h"
#include "economy/WorkerMiningOptimization.h"
#include "economy/Workers.h"
#include "map/Map.h"
#include "map/PathFinding.h"
#include "placement/BuildingPlacement.h"
#include "plays/Director.h"
#include "shell/Config.h"
#include "shell/CrashGuard.h"
#include "shell/DataFiles.h"
#include "shell/FrameCounter.h"
#include "shell/FrameGovernor.h"
#include "shell/FrameStats.h"
#include "shell/Geo.h"
#include "shell/PassClock.h"
#include "shell/Steps.h"
#include "strategy/Opponent.h"
#include "units/Bullets.h"
#include "units/Players.h"
#include "units/Units.h"

#include <BWAPI/Game.h>
#include <BWAPI/Player.h>

KestrimbardAIModule::StepObserver KestrimbardAIModule::stepObserver = nullptr;

namespace
{
    const char *flag(bool value) { return value ? "1" : "0"; }

    // Set once this game's opponent record has been started. Only then is the record saved at the
    // end: a start-up that failed before it must not write a half-made record over the history.
    bool opponentRecordStarted = false;
}

void KestrimbardAIModule::onStart()
{
    opponentRecordStarted = false;
    if (!CrashGuard::runGuarded(&startGame)) CrashGuard::minimalMode = true;
}

void KestrimbardAIModule::startGame()
{
    // runFrame reads both values. A gameOver left true by an earlier game in the same process
    // would make each pass of this one return before its first step.
    gameOver = false;
    currentFrame = 0;

    runStep("Builder::reset", &Builder::reset);
    runStep("Opponent::initialize", &Opponent::initialize);
    // Set between two steps, so a failure in Opponent::initialize leaves it false and onEnd skips
    // the save, while a failure in a later step still lets onEnd save.
    opponentRecordStarted = true;
    runStep("General::reset", &General::reset);
    runStep("Workers::reset", &Workers::reset);
    runStep("Bullets::reset", &Bullets::reset);
    runStep("Players::reset", &Players::reset);
    runStep("Geo::buildOffsetTable", &Geo::buildOffsetTable);
    runStep("PathFinding::reset", &PathFinding::reset);
    runStep("Config::load", &Config::load);

    // These lines need Config::load to have run, and the second also asks Opponent for the enemy's
    // name, so they stay below both steps.
    FrameStats::appendLine("=== game start === Config: " + Config::description);
    DataFiles::appendLine("kestrimbard_htpipe", configurationLine());

    runStep("Units::initialize", &Units::initialize);
    runStep("Map::initialize", &Map::initialize);
    runStep("PathFinding::initialize", &PathFinding::initialize);
    runStep("BuildingPlacement::initialize", &BuildingPlacement::initialize);
    runStep("CombatSim::initialize", &CombatSim::initialize);
    runStep("WorkerMiningOptimization::initialize", &WorkerMiningOptimization::initialize);
    runStep("WorkerMiningInstrumentation::initialize", &WorkerMiningInstrumentation::initialize);
    runStep("Strategist::initialize", &Director::initialize);
}

void KestrimbardAIModule::onEnd(bool isWinner)
{
    if (!opponentRecordStarted) return;
    // The observer is told by hand because runStep accepts only functions taking nothing or a
    // unit, and onGameEnd needs the result.
    const auto saveRecord = [isWinner] {
        if (stepObserver) stepObserver("Opponent::onGameEnd");
        Opponent::onGameEnd(isWinner);
    };
    if (!CrashGuard::runGuarded(saveRecord)) CrashGuard::minimalMode = true;
}

void KestrimbardAIModule::onFrame()
{
    if (CrashGuard::minimalMode) return;

    const bool fullPass = FrameGovernor::decideFullPass();
    const std::int64_t start = PassClock::nowMicros();
    if (!CrashGuard::runGuarded([this, fullPass] { runFrame(fullPass); })) CrashGuard::minimalMode = true;
    // A failed pass is still timed and recorded, since runGuarded reports failure by returning
    // false; later frames stop at the minimalMode test and add nothing.
    const std::int64_t duration = PassClock::nowMicros() - start;

    FrameStats::record(duration);
    FrameGovernor::recordPass(duration);
    if (FrameStats::frames >= FrameStats::reportInterval) FrameStats::report(BWAPI::BroodwarPtr->getFrameCount());
}

std::string KestrimbardAIModule::configurationLine()
{
    const BWAPI::Player enemy = BWAPI::BroodwarPtr->enemy();
    const Config::Settings &s = Config::settings;
    // A null enemy has no race to ask for, so "?" takes its place.
    return "HTPIPE CONFIG enemy=" + Opponent::getName() + " enemyRace=" + (enemy ? enemy->getRace().getName() : "?") +
           " lateEnabled=" + flag(s.pvpLategame.enabled) + " tf=" + std::to_string(s.pvpLategame.transitionFrame) +
           " htTarget=" + std::to_string(s.pvpLategame.htTarget) +
           " reaverTarget=" + std::to_string(s.pvpLategame.reaverTarget) + " amulet=" + flag(s.stormAmulet.enabled) +
           " archon=" + flag(s.archonMerge.enabled) + " stormCast=" + flag(s.stormCast.enabled) +
           " armyComp=" + flag(s.armyComposition.enabled) + " stormTimingKey=" + flag(s.stormTiming.enabled);
}
