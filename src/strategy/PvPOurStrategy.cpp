// Our strategy against Protoss: a state machine driven by the recognized enemy strategy and by what
// our army can already take.
#include "strategy/PvP.h"

#include "combat/UnitCluster.h"
#include "combat/UnitSquad.h"
#include "map/Base.h"
#include "map/Choke.h"
#include "map/Map.h"
#include "map/MapSpecificOverride.h"
#include "plays/DefendMyMain.h"
#include "plays/Director.h"
#include "plays/EjectEnemyScout.h"
#include "plays/MainArmyPlay.h"
#include "shell/Config.h"
#include "shell/FrameCounter.h"
#include "strategy/EnemySightings.h"
#include "units/MyUnitImpl.h"
#include "units/PlayerGrids.h"
#include "units/Players.h"
#include "units/Units.h"

#include <BWAPI/Game.h>
#include <BWAPI/Player.h>

#include <typeinfo>

namespace UT = BWAPI::UnitTypes;
using EnemySightings::sighted;

namespace
{
    template <class T> bool isExactly(const PlayItem *play) { return play && typeid(*play) == typeid(T); }

    std::shared_ptr<UnitSquad> mainArmySquad(const StrategyEngine::Plays &plays)
    {
        const MainArmyPlay *main = Director::getMainArmyPlay(plays);
        return main ? main->getSquad() : nullptr;
    }

    // Transitions within one call, and where it stops.
    constexpr int maxChangesPerCall = 10;
}

// updateOurStrategy stores a pointer to its plays, not a copy. Before its first call the
// predicates fall back on the Director's plays.
const PvP::Plays &PvP::playsInUse() const { return plays ? *plays : Director::plays; }

// Returns the new strategy without storing it in ourStrategy. The helpers that read ourStrategy
// and enemyStrategy therefore judge by those members, not by S or E as they stand in the loop.
PvP::OurStrategy PvP::updateOurStrategy(int newEnemy, Plays &plays)
{
    this->plays = &plays;
    const int E = newEnemy;
    OurStrategy S = ourStrategy;
    // MidGame is left out because the exit leads there. The three Dark Templar strategies leave
    // only through their own cases below.
    const bool allInMayEnd = S != Our::ForgeExpandDT && S != Our::TwoGateDT && S != Our::DTExpand && S != Our::MidGame;
    if (allInMayEnd && shouldExitAllIn()) S = Our::MidGame;

    const MainArmyPlay *main = Director::getMainArmyPlay(plays);
    const Base *natural = Map::getPlayerBases(BWAPI::BroodwarPtr->self()).natural;

    // Follows transitions until a strategy stays put. From EarlyGameDefense, DragoonAllIn without
    // the chance of a Dark Templar expansion leads to Normal, and with two completed Nexuses
    // straight on to MidGame in the same call. The cap ends the loop even if cases were to send
    // each other back.
    for (int changes = 0; changes < maxChangesPerCall; ++changes)
    {
        OurStrategy next = S;
        switch (S)
        {
        case Our::ForgeExpandDT:
            if (!main) break;
            if ((enemyStrategy == ZealotRush || enemyStrategy == ProxyRush) && isExactly<DefendMyMain>(main))
                next = Our::AntiZealotRush;
            else if (isExactly<AttackEnemyBase>(main))
                next = Our::MidGame;
            break;
        case Our::TwoGateDT:
        {
            const EjectEnemyScout *eject = findPlay<EjectEnemyScout>(plays);
            // The order sets the priority: a rush we cannot handle wins over the other exits.
            // After frame 7500 an enemy scout still being chased leads to Normal, even with two
            // Dark Templar completed.
            if (isRush(E) && !canHandleRush(E)) next = Our::AntiZealotRush;
            else if (currentFrame > 7500 && eject && eject->target) next = Our::Normal;
            else if (Units::countCompleted(UT::Protoss_Dark_Templar) >= 2) next = Our::DTExpand;
            break;
        }
        case Our::EarlyGameDefense:
            if (E == Unknown) break;
            if (isRush(E)) next = Our::AntiZealotRush;
            else if (E == EarlyForge || E == NoZealotCore || E == OneZealotCore || E == FastExpansion || E == BlockScouting ||
                     E == EarlyRobo)
                next = Our::Normal;
            else if (E == TwoGate) next = Our::Defensive;
            else if (E == DragoonAllIn) next = canDarkTemplarExpand() ? Our::DTExpand : Our::Normal;
            else if (E == Turtle) next = Our::FastExpansion;
            else if (E == DarkTemplarRush) next = Our::AntiDarkTemplarRush;
            else if (E == MidGame) next = Our::MidGame;
            break;
        case Our::AntiZealotRush:
            // Normal goes back to AntiZealotRush only when this same test fails, which keeps the
            // two from bouncing within one call.
            if (canHandleRush(E)) next = Our::Normal;
            break;
        case Our::AntiDarkTemplarRush:
            if (hasDarkTemplarDetection()) next = Our::Normal;
            break;
        case Our::FastExpansion:
            // Stay only while our natural is known and not yet taken.
            if (!natural || natural->ownedSince != -1) next = Our::Normal;
            break;
        case Our::Defensive:
        {
            // Six units in the front cluster are enough to leave Defensive, but only while the
            // main army play is itself defensive.
            const auto squad = mainArmySquad(plays);
            if (isRush(E)) next = Our::AntiZealotRush;
            else if (E == DarkTemplarRush) next = Our::AntiDarkTemplarRush;
            else if (E == DragoonAllIn) next = canDarkTemplarExpand() ? Our::DTExpand : Our::Normal;
            else if (E == Turtle || E == MidGame) next = Our::Normal;
            else if (main && main->isDefensive() && squad && squad->vanguardCluster && squad->vanguardCluster->units.size() >= 6)
                next = Our::Normal;
            else if (Units::countCompleted(UT::Protoss_Nexus) >= 2) next = Our::MidGame;
            break;
        }
        // A Dark Templar rush that we can already detect falls through to the later tests, so two
        // completed Nexuses can still lead to MidGame.
        case Our::Normal:
            if (isRush(E) && !canHandleRush(E)) next = Our::AntiZealotRush;
            else if (E == DarkTemplarRush && !hasDarkTemplarDetection()) next = Our::AntiDarkTemplarRush;
            else if (E == DragoonAllIn && canDarkTemplarExpand()) next = Our::DTExpand;
            else if (E == MidGame || Units::countCompleted(UT::Protoss_Nexus) >= 2) next = Our::MidGame;
            break;
        // No way out here: these two end only through the all-in exit before the loop.
        case Our::OneGateCoreNoZealot:
        case Our::ThreeGateRobo: break;
        case Our::DTExpand:
            // The conditions for the expansion must keep holding, so a Forge sighted late sends us
            // back to Normal, even if the natural is already taken.
            if (!canDarkTemplarExpand()) next = Our::Normal;
            else if (!natural || natural->ownedSince != -1) next = Our::MidGame;
            break;
        case Our::MidGame:
            // The way back from AntiDarkTemplarRush is through Normal, which moves on to MidGame
            // again once we have two completed Nexuses.
            if (E == DarkTemplarRush && !hasDarkTemplarDetection()) next = Our::AntiDarkTemplarRush;
            break;
        }
        if (next == S) return S;
        S = next;
    }
    return S;
}

bool PvP::canHandleRush(int newEnemy) const
{
    const Plays &plays = playsInUse();
    const int zealots = mainArmyCount(plays, UT::Protoss_Zealot);
    const int army = zealots + mainArmyCount(plays, UT::Protoss_Dragoon);
    const int squadDragoons = squadCount(plays, UT::Protoss_Dragoon);

    // enemyStrategy holds the earlier verdict and newEnemy the fresh one, so this is a proxy rush
    // that is no longer seen as a rush.
    if (enemyStrategy == ProxyRush && !isRush(newEnemy)) return true;
    if (currentFrame > 4500 && !sighted(UT::Protoss_Zealot)) return true;
    // At least three squad Dragoons are needed, and the army must match the known Zealots: two
    // Zealots and three Dragoons are enough against five.
    if (newEnemy != BlockScouting && !isRush(newEnemy) && squadDragoons > 2 &&
        Units::enemyUnitCountOfType(UT::Protoss_Zealot) <= army)
        return true;
    if (Units::enemyUnitCountOfType(UT::Protoss_Nexus) >= 2 && squadDragoons >= 2) return true;
    const BWAPI::Player self = BWAPI::BroodwarPtr->self();
    // The range upgrade counts from the moment it is in progress. Ten Zealots and Dragoons
    // together are then enough.
    if (self->getUpgradeLevel(BWAPI::UpgradeTypes::Singularity_Charge) != 0 ||
        Units::upgradesInProgress.count(BWAPI::UpgradeTypes::Singularity_Charge))
        return army >= 10;
    return false;
}

// A detector in the squad is enough while no enemy is engaged. In a fight it must cover the
// action, either close to the front unit or by our detection grid reaching at least one engaged
// enemy.
bool PvP::hasDarkTemplarDetection() const
{
    const auto squad = mainArmySquad(playsInUse());
    if (!squad || squad->detectors.empty()) return false;
    if (squad->engagedEnemies.empty()) return true;
    if (squad->vanguardCluster && squad->vanguardCluster->vanguard)
    {
        const auto &front = squad->vanguardCluster->vanguard;
        for (const auto &detector : squad->detectors)
            if (detector->getDistance(front) <= 120) return true;
    }
    const PlayerGrids &grids = Players::get(BWAPI::BroodwarPtr->self());
    for (const auto &enemy : squad->engagedEnemies)
        if (grids.detection(enemy->position.x, enemy->position.y) > 0) return true;
    return false;
}

bool PvP::canDarkTemplarExpand() const
{
    if (enemyStrategy == DarkTemplarRush) return false;
    if (Map::mapSpecificOverride && Map::mapSpecificOverride->hasBackdoorNatural()) return false;
    // The limit bars only a late start: once ourStrategy is DTExpand, the plan may run past frame
    // 9000.
    if (ourStrategy != Our::DTExpand && currentFrame > 9000) return false;

    const PlayerBases &ours = Map::getPlayerBases(BWAPI::BroodwarPtr->self());
    if (!ours.mainChoke || !ours.mainChoke->analysed || !ours.mainChoke->ramp) return false;
    // The ramp must lead down from the main, so Dark Templar below can hold it.
    if (ours.main && ours.natural &&
        BWAPI::BroodwarPtr->getGroundHeight(ours.main->depotTile) <= BWAPI::BroodwarPtr->getGroundHeight(ours.natural->depotTile))
        return false;
    // Each of these is detection or a step towards it: a Forge allows Photon Cannons, and a
    // Robotics Facility opens the way to an Observer.
    for (const BWAPI::UnitType detection : {UT::Protoss_Forge, UT::Protoss_Photon_Cannon, UT::Protoss_Robotics_Facility,
                                            UT::Protoss_Observatory, UT::Protoss_Observer})
        if (sighted(detection)) return false;
    return true;
}

// updateOurStrategy and naturalExpansion share one answer for 240 frames: a check at frame 9000
// holds through 9239 and is renewed at 9240. This keeps the two in step and saves summing both
// armies on each call.
bool PvP::shouldExitAllIn()
{
    const auto &settings = Config::settings.pvpLategame;
    if (!settings.allinExitEnabled || currentFrame < settings.allinExitFrame) return false;
    if (allInExitCheckFrame >= 0 && currentFrame - allInExitCheckFrame < 240) return allInExitCached;
    allInExitCheckFrame = currentFrame;
    // armyValue counts only our completed combat units but the enemy's known ones in any state, so
    // units we still have in production do not help here.
    allInExitCached = Units::countCompleted(UT::Protoss_Nexus) <= 1 && armyValue(true) < armyValue(false);
    return allInExitCached;
}
