/*
 * Runs the build and play decisions for one map from a single piece of state, enemyStrategy, which
 * moves forward from Unknown, possibly through ProxyRush, to Normal. updatePlays advances that
 * state first and then uses it to decide whether the main army defends. updateProduction reads the
 * same state to choose its Zealot and Dragoon goals, and adds the natural, the upgrades and an
 * Observer whatever the state is. Enemy presence in our main is worked out anew from the known
 * enemy units at each test, so nothing about it is stored between frames.
 */
#include "strategy/PlasmaStrategyEngine.h"

#include "combat/UnitSquad.h"
#include "economy/Builder.h"
#include "economy/Building.h"
#include "map/Base.h"
#include "map/Map.h"
#include "map/MapSpecificOverride.h"
#include "placement/BuildingPlacement.h"
#include "plays/DefendMyMain.h"
#include "plays/Director.h"
#include "plays/EarlyGameWorkerScout.h"
#include "plays/MainArmyPlay.h"
#include "plays/SaturateBases.h"
#include "shell/FrameCounter.h"
#include "strategy/Opponent.h"
#include "units/UnitImpl.h"
#include "units/UnitUtil.h"
#include "units/Units.h"

#include <BWAPI/Game.h>
#include <BWAPI/Player.h>
#include <BWEM/Map.h>

#include <typeinfo>

using namespace BWAPI;

namespace
{
    BWAPI::Race enemyRace()
    {
        // The enemy can be null, and Unknown then simply fails the Zerg test in updatePlays,
        // leaving the frame and area tests to decide.
        const Player enemy = BroodwarPtr->enemy();
        return enemy ? enemy->getRace() : Races::Unknown;
    }

    void add(PrioritizedProductionGoals &goals, int key, const char *label, UnitType type, int count, int producerLimit)
    {
        StrategyEngine::emplaceLabelledGoal(goals[key], label, type, count, producerLimit);
    }

    // The scout has done its work once the enemy's main and race are known.
    void completeWorkerScout(StrategyEngine::Plays &plays)
    {
        // Only the first scout play is marked, and the list itself is left as it is, so the loop
        // can hold references into it.
        for (const auto &play : plays)
            if (auto *scout = dynamic_cast<EarlyGameWorkerScout *>(play.get()))
            {
                scout->status.complete = true;
                return;
            }
    }

    // typeid on a reference gives the run-time class, so this is an exact match; a dynamic_cast
    // would also accept derived plays.
    bool isAttackEnemyBase(const MainArmyPlay &play) { return typeid(play) == typeid(AttackEnemyBase); }

    UpgradeOrTechType upgrade(UpgradeType type) { return {type, TechTypes::None}; }

    bool isRefineryType(UnitType type)
    {
        return type == UnitTypes::Terran_Refinery || type == UnitTypes::Zerg_Extractor || type == UnitTypes::Protoss_Assimilator;
    }

    // Enemy units that make a proxy: on the ground, and buildings or combat units other than
    // refineries and depots.
    bool countsAsProxy(const UnitImpl &unit)
    {
        // Both tests are needed: a lifted Terran building is in the air although its type is not a
        // flyer.
        if (unit.flying || unit.type.isFlyer()) return false;
        if (!unit.type.isBuilding() && !UnitUtil::isCombatUnit(unit.type)) return false;
        // An enemy refinery on our geyser is therefore no proxy; updatePlays reacts to stolen gas
        // through isOurGasStolen instead.
        return !isRefineryType(unit.type) && !unit.type.isResourceDepot();
    }
}

// The forced opening is ignored, as this engine has just one. The early return also prevents a
// second copy of each play.
void PlasmaStrategyEngine::initialize(Plays &plays, bool raceJustResolved, const std::string &)
{
    // A fresh engine once a random race shows keeps the plays already made.
    if (raceJustResolved) return;
    plays.push_back(std::make_shared<SaturateBases>());
    plays.push_back(std::make_shared<EarlyGameWorkerScout>());
    plays.push_back(std::make_shared<DefendMyMain>());
}

std::string PlasmaStrategyEngine::enemyStrategyName() const
{
    switch (enemyStrategy)
    {
    case EnemyStrategy::ProxyRush: return "ProxyRush";
    case EnemyStrategy::Normal: return "Normal";
    default: return "Unknown";
    }
}

bool PlasmaStrategyEngine::isEnemyInOurMain()
{
    // From frame 10000 on the answer is false whatever stands in our main, which also ends a
    // ProxyRush still running in updatePlays.
    if (currentFrame >= 10000 || !Map::mapSpecificOverride) return false;
    // The set starts empty, so it holds just what the map's override puts in; if that is nothing,
    // no unit can match.
    std::set<const BWEM::Area *> mainAreas;
    Map::mapSpecificOverride->adjustMainAreas(mainAreas);
    if (mainAreas.empty()) return false;
    const BWEM::Map &terrain = BWEM::Map::Instance();
    for (const auto &unit : Units::enemyUnits)
    {
        // The position must be valid before it is turned into a walk tile, because the area lookup
        // works only inside the map.
        if (!unit->position.isValid() || !countsAsProxy(*unit)) continue;
        if (mainAreas.count(terrain.GetArea(BWAPI::WalkPosition(unit->position)))) return true;
    }
    return false;
}

void PlasmaStrategyEngine::updatePlays(Plays &plays)
{
    // Repeats until the state settles, so a change is followed up in the same frame. Normal has no
    // way out and nothing leads back to Unknown, so the chain is short and the limit of 10 is only
    // a bound.
    for (int moves = 0; moves < 10; ++moves)
    {
        EnemyStrategy next = enemyStrategy;
        switch (enemyStrategy)
        {
        // The order matters: a Zerg enemy gives Normal even with units in our main. Against
        // others, frame 6000 still looks for a proxy and frame 6001 goes to Normal without
        // looking.
        case EnemyStrategy::Unknown:
            if (enemyRace() == Races::Zerg) next = EnemyStrategy::Normal;
            else if (currentFrame > 6000) next = EnemyStrategy::Normal;
            else if (isEnemyInOurMain()) next = EnemyStrategy::ProxyRush;
            break;
        // The 6000 limit does not apply here: a proxy found at frame 5900 keeps this state until
        // our main is empty or frame 10000 comes.
        case EnemyStrategy::ProxyRush:
            if (!isEnemyInOurMain()) next = EnemyStrategy::Normal;
            break;
        case EnemyStrategy::Normal: break;
        }
        if (next == enemyStrategy) break;
        enemyStrategy = next;
    }

    const Player enemy = BroodwarPtr->enemy();
    if (enemy && Map::getPlayerBases(enemy).main && !Opponent::enemyRaceUnknown) completeWorkerScout(plays);

    // Unknown counts as defensive too. Against a Terran who never comes, the army defends through
    // frame 6000 and is released at 6001, unless our gas is stolen. The state must be settled
    // above before this is read.
    const bool defensive = isOurGasStolen() || enemyStrategy != EnemyStrategy::Normal;
    updateMainArmyPlay(plays, defensive);
    updateDefendBasePlays(plays);
    updateHarassPlays(plays);
    updateExpansionPlays(plays);
    updateScoutExpansionsPlay(plays, 15000);
}

void PlasmaStrategyEngine::naturalExpansion(Plays &plays, PrioritizedProductionGoals &goals)
{
    const Player self = BroodwarPtr->self();
    Base *natural = Map::getPlayerBases(self).natural;
    // Any value but -1 means the base has an owner, whoever it is, so there is nothing to take.
    if (!natural || natural->ownedSince != -1) return;
    // Any pending building on the depot tile stops the goal, so a Nexus already ordered is not
    // asked for again.
    for (const auto &building : Builder::pendingBuildings)
        if (building->tile == natural->depotTile) return;
    const MainArmyPlay *main = Director::getMainArmyPlay(plays);
    // The attack itself, not a play derived from it.
    if (!main || !isAttackEnemyBase(*main)) return;

    const Base *ourMain = Map::getMyMain();
    // The builder's travel is measured from our mineral line; with no known main it starts at the
    // natural itself.
    const Position from = ourMain ? ourMain->mineralLinePoint : natural->centre;
    const BuildLocation site(BuildBlock::Slot{natural->depotTile, false, true},
                             BuildingPlacement::builderFrames(from.x, from.y, natural->depotTile.x, natural->depotTile.y,
                                                              UnitTypes::Protoss_Nexus),
                             0, 0, false);
    goals[30].emplace_back(UnitProductionGoal("SE-natural", UnitTypes::Protoss_Nexus, site, nullptr));
}

void PlasmaStrategyEngine::updateProduction(Plays &plays, PrioritizedProductionGoals &goals, MineralReservations &reservations)
{
    reserveMineralsWhenMinedOut(reservations);
    naturalExpansion(plays, goals);

    const int zealots = mainArmyCount(plays, UnitTypes::Protoss_Zealot);
    const int dragoons = mainArmyCount(plays, UnitTypes::Protoss_Dragoon);
    switch (enemyStrategy)
    {
    case EnemyStrategy::Unknown:
        // The guard keeps the count positive: with 3 Zealots, 2 - 3 would give -1, the value the
        // standing goals below pass as their count.
        if (zealots < 2) add(goals, 90, "SE", UnitTypes::Protoss_Zealot, 2 - zealots, 2);
        add(goals, 90, "SE", UnitTypes::Protoss_Dragoon, -1, -1);
        break;
    case EnemyStrategy::ProxyRush:
        // With no Zealots this asks for 2 under key 10 and 2 under key 40, four in all. With 1 it
        // asks for 1 and 2, with 3 for a single one under key 40, and from 4 on just the standing
        // goals remain.
        if (zealots < 2)
        {
            add(goals, 10, "SE-antirush", UnitTypes::Protoss_Zealot, 2 - zealots, 2);
            add(goals, 40, "SE-antirush", UnitTypes::Protoss_Zealot, 2, -1);
        }
        else if (zealots < 4)
            add(goals, 40, "SE-antirush", UnitTypes::Protoss_Zealot, 4 - zealots, -1);
        // Without a Dragoon in the army only one is asked for; after that the goal is the same as
        // in Normal.
        add(goals, 90, "SE", UnitTypes::Protoss_Dragoon, dragoons == 0 ? 1 : -1, -1);
        add(goals, 90, "SE", UnitTypes::Protoss_Zealot, -1, -1);
        break;
    case EnemyStrategy::Normal:
        add(goals, 90, "SE", UnitTypes::Protoss_Dragoon, -1, -1);
        add(goals, 90, "SE", UnitTypes::Protoss_Zealot, -1, -1);
        break;
    }

    // These goals stand outside the switch, so they are handed in for each of the three
    // strategies.
    insertUpgradeGoal(goals, 6, UnitTypes::Protoss_Zealot, upgrade(UpgradeTypes::Leg_Enhancements));
    insertUpgradeGoal(goals, 2, UnitTypes::Protoss_Dragoon, upgrade(UpgradeTypes::Singularity_Charge));
    unitUpgradeGoal(goals, false, upgrade(UpgradeTypes::Gravitic_Boosters), UnitTypes::Protoss_Observer, false);
    unitUpgradeGoal(goals, false, upgrade(UpgradeTypes::Gravitic_Drive), UnitTypes::Protoss_Shuttle, true);
    unitUpgradeGoal(goals, true, upgrade(UpgradeTypes::Carrier_Capacity), UnitTypes::Protoss_Carrier, false);
    groundUpgradeGoals(goals);

    // The first Observer waits for two finished Assimilators, and the goal disappears as soon as
    // any Observer is counted.
    if (Units::countCompleted(UnitTypes::Protoss_Assimilator) >= 2 && Units::countAll(UnitTypes::Protoss_Observer) == 0)
        add(goals, 80, "SE-2+gas", UnitTypes::Protoss_Observer, 1, 1);
}
