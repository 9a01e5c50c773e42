// The PvP engine's own goals every frame: the natural, the Dark Templar precautions, the late game,
// then the army and upgrades of our strategy.
#include "strategy/PvP.h"

#include "economy/Workers.h"
#include "plays/EjectEnemyScout.h"
#include "plays/ForgeFastExpand.h"
#include "shell/Config.h"
#include "shell/FrameCounter.h"
#include "units/MyUnitImpl.h"
#include "units/Units.h"

#include <BWAPI/Game.h>
#include <BWAPI/Player.h>

#include <algorithm>

namespace UT = BWAPI::UnitTypes;

namespace
{
    using Neighbourhood = BuildingPlacement::Neighbourhood;

    // Appends one unit goal to the list under key. Goals sharing a key keep the order they were
    // added in, so the order of calls matters within a key.
    void addGoal(PrioritizedProductionGoals &goals, int key, const char *label, BWAPI::UnitType type, int count,
                 int producerLimit, ProductionLocation location = std::monostate{}, int startFrame = 0)
    {
        // The in_place_type tag picks the unit alternative of the goal variant and builds it
        // directly inside the list.
        goals[key].emplace_back(std::in_place_type<UnitProductionGoal>, label, type, count, producerLimit, location, startFrame);
    }

    UpgradeOrTechType upgrade(BWAPI::UpgradeType type) { return {type, BWAPI::TechTypes::None}; }

    // The Zealot of a forge expansion is only worth it while the Core is far from done.
    bool coreIsFarFromDone()
    {
        // A finished Core settles it, even if a second one is still warping in.
        if (Units::countCompleted(UT::Protoss_Cybernetics_Core) > 0) return false;
        const auto it = Units::myIncompleteUnitsByType.find(UT::Protoss_Cybernetics_Core);
        // No Core at all counts as far from done, so the Zealot is still allowed before the Core
        // is placed.
        if (it == Units::myIncompleteUnitsByType.end() || it->second.empty()) return true;
        int firstCompletion = INT_MAX;
        for (const auto &core : it->second) firstCompletion = std::min(firstCompletion, core->estimatedCompletionFrame);
        // With several Cores warping in, the earliest one decides. At frame 3000, a Core due at
        // 3251 is far from done and one due at 3250 is not.
        return firstCompletion > currentFrame + 250;
    }

    int incomplete(BWAPI::UnitType type) { return Units::countAll(type) - Units::countCompleted(type); }
}

// Runs the goals that do not depend on our strategy first, then counts the army once and hands the
// same numbers to strategyGoals, so that its cases work from one picture of the frame.
void PvP::updateProduction(Plays &plays, PrioritizedProductionGoals &goals, MineralReservations &reservations)
{
    // The parameter hides the member of the same name, hence this->. The pointer is renewed on
    // each call and does not own the plays.
    this->plays = &plays;
    StrategyEngine::reserveMineralsWhenMinedOut(reservations);
    naturalExpansion(plays, goals);
    darkTemplarDefense(goals);
    lateGameGoals(goals);
    // When this returns true, the gas steal and strategy goals are skipped for the frame, but the
    // goals added above stay in place.
    if (StrategyEngine::islandExpansionGoals(plays, goals)) return;

    int zealots = mainArmyCount(plays, UT::Protoss_Zealot);
    const int dragoons = mainArmyCount(plays, UT::Protoss_Dragoon);
    // Unfinished Dark Templar are included, so one still warping in already lowers the number
    // strategyGoals asks for. Zealots and Dragoons are counted through the main army instead.
    const int dts = Units::countAll(UT::Protoss_Dark_Templar);
    const int inProduction = incomplete(UT::Protoss_Zealot) + incomplete(UT::Protoss_Dragoon) + incomplete(UT::Protoss_Dark_Templar);

    // The forge expansion's wall and cannons answer a gas steal themselves.
    if (!findPlay<ForgeFastExpand>(plays)) StrategyEngine::handleGasSteal(goals, zealots);
    strategyGoals(plays, goals, zealots, dragoons, dts, inProduction);
}

void PvP::strategyGoals(Plays &plays, PrioritizedProductionGoals &goals, int zealots, int dragoons, int dts,
                        int inProduction) const
{
    switch (ourStrategy)
    {
    case Our::ForgeExpandDT:
        if (zealots == 0 && Units::countAll(UT::Protoss_Gateway) > 0 && coreIsFarFromDone())
            addGoal(goals, 80, "SE", UT::Protoss_Zealot, 1, 1);
        if (dragoons == 0) addGoal(goals, 80, "SE", UT::Protoss_Dragoon, 1, 1);
        // The location is spelled out only to reach the last parameter, the start frame of 8250.
        if (dts == 0) addGoal(goals, 80, "SE", UT::Protoss_Dark_Templar, 1, 1, std::monostate{}, 8250);
        addGoal(goals, 90, "SE", UT::Protoss_Dragoon, -1, -1);
        StrategyEngine::insertUpgradeGoal(goals, 1, UT::Protoss_Dragoon, upgrade(BWAPI::UpgradeTypes::Singularity_Charge));
        break;
    case Our::TwoGateDT:
    {
        const EjectEnemyScout *eject = findPlay<EjectEnemyScout>(plays);
        // A missing eject play counts as done; otherwise a game without that play would stay in
        // the scout branch and not reach the Dark Templar goals.
        const bool scoutDone = !eject || eject->isFinished();
        // These early Zealots stop once an Assimilator or a Core exists, finished or not, or the
        // main army has three.
        if (zealots < 3 && Units::countAll(UT::Protoss_Assimilator) == 0 && Units::countAll(UT::Protoss_Cybernetics_Core) == 0)
            addGoal(goals, 90, "SE-2gateDT", UT::Protoss_Zealot, -1, 2);
        if (!scoutDone)
        {
            if (dragoons < 1) addGoal(goals, 90, "SE-2gateDT", UT::Protoss_Dragoon, 1, 2);
            addGoal(goals, 90, "SE-2gateDT", UT::Protoss_Zealot, -1, 2);
        }
        else if (dts >= 2)
            addGoal(goals, 90, "SE-2gateDT", UT::Protoss_Zealot, -1, 2);
        else
        {
            // The branch above took two or more, so this asks for 1 or 2. It is added before the
            // Zealots under the same key.
            addGoal(goals, 90, "SE-2gateDT", UT::Protoss_Dark_Templar, 2 - dts, -1);
            addGoal(goals, 90, "SE-2gateDT", UT::Protoss_Zealot, -1, -1);
        }
        break;
    }
    case Our::EarlyGameDefense:
        StrategyEngine::oneGateCoreGoal(goals, dragoons, zealots, 2);
        StrategyEngine::insertUpgradeGoal(goals, 2, UT::Protoss_Dragoon, upgrade(BWAPI::UpgradeTypes::Singularity_Charge));
        break;
    case Our::AntiZealotRush:
    {
        // One Zealot more than the enemy has, and two more against a proxy: 5 enemy Zealots in a
        // ProxyRush give 8.
        const int n = Units::enemyUnitCountOfType(UT::Protoss_Zealot) + 1 + (enemyStrategy == ProxyRush ? 2 : 0);
        // Never plan for fewer than four: a single enemy Zealot without a proxy gives 2, which is
        // raised to 4.
        const int wanted = std::max(4, n);
        StrategyEngine::antiRushGoals(goals, dragoons, zealots, wanted - zealots, 2);
        break;
    }
    case Our::AntiDarkTemplarRush:
        addGoal(goals, 90, "SE", UT::Protoss_Dragoon, -1, -1);
        addGoal(goals, 100, "SE", UT::Protoss_Probe, -1, 1, Neighbourhood::MainBase);
        break;
    case Our::FastExpansion:
        StrategyEngine::oneGateCoreGoal(goals, dragoons, zealots, 0);
        upgradeGoals(goals);
        break;
    case Our::Defensive:
    case Our::Normal:
    {
        const int zealotsWanted = enemyStrategy == NoZealotCore ? 0 : enemyStrategy == BlockScouting ? 3 : 1;
        StrategyEngine::oneGateCoreGoal(goals, dragoons, zealots, zealotsWanted);
        upgradeGoals(goals);
        break;
    }
    case Our::OneGateCoreNoZealot:
        StrategyEngine::oneGateCoreGoal(goals, dragoons, zealots, 0);
        StrategyEngine::insertUpgradeGoal(goals, 1, UT::Protoss_Dragoon, upgrade(BWAPI::UpgradeTypes::Singularity_Charge));
        upgradeGoals(goals);
        break;
    case Our::DTExpand:
        if (dts < 2) addGoal(goals, 80, "SE", UT::Protoss_Dark_Templar, 2 - dts, 2, Neighbourhood::AllMyBases);
        addGoal(goals, 90, "SE", UT::Protoss_Dragoon, -1, -1, Neighbourhood::AllMyBases);
        StrategyEngine::insertUpgradeGoal(goals, 2, UT::Protoss_Dragoon, upgrade(BWAPI::UpgradeTypes::Singularity_Charge));
        break;
    case Our::MidGame:
    {
        int dtWanted = 0;
        // Dark Templar are worth less once the enemy can detect them, so a seen Observer or
        // Observatory halves the number from 2 to 1.
        if (Units::countAll(UT::Protoss_Templar_Archives) > 0)
            dtWanted = Units::hasSeenEnemyType(UT::Protoss_Observer) || Units::hasSeenEnemyType(UT::Protoss_Observatory) ? 1 : 2;
        if (Config::settings.stormGuard.enabled &&
            (Units::hasSeenEnemyType(UT::Protoss_Templar_Archives) || Units::hasSeenEnemyType(UT::Protoss_High_Templar)))
            ++dtWanted;
        // Only the shortfall is requested. With our Archives up, no detection seen and the storm
        // guard adding one, 3 are wanted; if 1 exists, 2 are ordered.
        if (dtWanted > dts) StrategyEngine::emplaceLabelledGoal(goals[80], "SE-nodetect", UT::Protoss_Dark_Templar, dtWanted - dts, -1);

        // One unit for every six mineral workers, rounded down, less what is already being built:
        // 40 workers and 2 units in production give 4.
        int baseCounter = Workers::mineralWorkerCount / 6 - inProduction;
        // An empty army would divide zero by zero, and the resulting NaN fails every greater-than
        // test, so Zealots could not be chosen. With 0.0, any positive configured ratio starts
        // with Zealots.
        const double ratio = zealots + dragoons == 0 ? 0.0 : double(zealots) / double(zealots + dragoons);
        const auto &composition = Config::settings.armyComposition;
        // With 3 Zealots and 9 Dragoons the share is 0.25, so a configured 0.3 makes Zealots the
        // main unit. Without a configured composition it is Dragoons.
        const bool moreZealots = composition.enabled && composition.zealotRatio > ratio;
        const BWAPI::UnitType main = moreZealots ? UT::Protoss_Zealot : UT::Protoss_Dragoon;
        const BWAPI::UnitType fallback = moreZealots ? UT::Protoss_Dragoon : UT::Protoss_Zealot;
        StrategyEngine::mainArmyGoals(goals, -1, main, baseCounter, -1);
        addGoal(goals, 100, "SE", fallback, -1, -1);
        upgradeGoals(goals);
        break;
    }
    case Our::ThreeGateRobo: break;
    }
}

void PvP::upgradeGoals(PrioritizedProductionGoals &goals)
{
    StrategyEngine::insertUpgradeGoal(goals, 6, UT::Protoss_Zealot, upgrade(BWAPI::UpgradeTypes::Leg_Enhancements));
    StrategyEngine::insertUpgradeGoal(goals, 1, UT::Protoss_Dragoon, upgrade(BWAPI::UpgradeTypes::Singularity_Charge));
    StrategyEngine::unitUpgradeGoal(goals, false, upgrade(BWAPI::UpgradeTypes::Gravitic_Drive), UT::Protoss_Shuttle, true);
    StrategyEngine::unitUpgradeGoal(goals, true, upgrade(BWAPI::UpgradeTypes::Carrier_Capacity), UT::Protoss_Carrier, false);
    // Observer speed waits for three finished Assimilators; the other upgrades here have no such
    // gas condition of their own.
    if (Units::countCompleted(UT::Protoss_Assimilator) >= 3)
        StrategyEngine::unitUpgradeGoal(goals, false, upgrade(BWAPI::UpgradeTypes::Gravitic_Boosters), UT::Protoss_Observer, false);
    StrategyEngine::groundUpgradeGoals(goals);
}
