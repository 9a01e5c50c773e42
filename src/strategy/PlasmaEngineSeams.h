#pragma once

#include "plays/ProductionGoal.h"
#include "strategy/StrategyEngine.h"

#include <BWAPI/UnitType.h>
#include "units/UnitUtil.h"

// What the map's engine needs from the opening plays and the engines' shared play management and
// goal labelling, in one place. Each function stands for the shared operation of the same name;
// where that operation or play is not in this tree yet, the function holds the least stand-in that
// keeps the engine playing (see PlasmaEngineSeams.cpp), so that wiring in the real one touches
// this file alone.
namespace PlasmaSeams
{
    using Plays = StrategyEngine::Plays;

    // SaturateBases, EarlyGameWorkerScout and DefendMyMain, in this order.
    void appendOpeningPlays(Plays &plays);
    // Sets `complete` of the first EarlyGameWorkerScout play.
    void completeWorkerScout(Plays &plays);

    bool isOurGasStolen();
    void updateMainArmyPlay(Plays &plays, bool defensive);
    void updateDefendBasePlays(Plays &plays);
    void updateHarassPlays(Plays &plays);
    void updateExpansionPlays(Plays &plays);
    void updateScoutExpansionsPlay(Plays &plays, int startFrame);

    void reserveMineralsWhenMinedOut(MineralReservations &reservations);
    void insertUpgradeGoal(PrioritizedProductionGoals &goals, int unitCount, BWAPI::UnitType unitType, UpgradeOrTechType upgrade);
    void unitUpgradeGoal(PrioritizedProductionGoals &goals, bool condition, UpgradeOrTechType upgrade, BWAPI::UnitType unitType,
                         bool requireUnit);
    void groundUpgradeGoals(PrioritizedProductionGoals &goals);
}
