// When the PvP engine takes its natural: early only for the strategies built around it, otherwise
// once the army has pushed out far enough to cover it.
#include "strategy/PvP.h"

#include "combat/UnitCluster.h"
#include "combat/UnitSquad.h"
#include "economy/Workers.h"
#include "map/Base.h"
#include "map/Map.h"
#include "map/MapSpecificOverride.h"
#include "map/PathFinding.h"
#include "plays/MainArmyPlay.h"
#include "plays/Director.h"
#include "shell/FrameCounter.h"
#include "units/UnitImpl.h"
#include "units/Units.h"

#include <BWAPI/Game.h>
#include <BWAPI/Player.h>

#include <typeinfo>

namespace UT = BWAPI::UnitTypes;

namespace
{
    // Cancel withdraws the natural, while Neither leaves whatever is already planned as it is.
    enum class Decision
    {
        Take,
        Cancel,
        Neither
    };

    bool hasBackdoorNatural() { return Map::mapSpecificOverride && Map::mapSpecificOverride->hasBackdoorNatural(); }

    // Measured along a Dragoon's path, not in a straight line. Callers have to allow for -1, which
    // stands for no ground path.
    int groundDistance(BWAPI::Position from, BWAPI::Position to)
    {
        return PathFinding::getGroundDistance(from.x, from.y, to.x, to.y, UT::Protoss_Dragoon);
    }

    bool isFleeing(const UnitCluster &cluster)
    {
        return cluster.activity == UnitCluster::Activity::Regrouping && cluster.subActivity == UnitCluster::SubActivity::Flee;
    }

    // Dark Templar hold the front: the natural follows once the army stands well clear of both bases.
    Decision darkTemplarExpandDecision(const StrategyEngine::Plays &plays, const Base &natural)
    {
        MainArmyPlay *main = Director::getMainArmyPlay(plays);
        // Compares the exact type, so a play derived from AttackEnemyBase would not count as an
        // attack.
        if (!main || typeid(*main) != typeid(AttackEnemyBase)) return Decision::Cancel;
        const auto squad = main->getSquad();
        if (!squad || !squad->vanguardCluster) return Decision::Cancel;
        const UnitCluster &cluster = *squad->vanguardCluster;
        const Base *ourMain = Map::getMyMain();
        const int dMain = ourMain ? groundDistance(ourMain->centre, cluster.center) : -1;
        const int dNat = groundDistance(natural.centre, cluster.center);
        // The army must be at least 500 from the natural and 500 farther from the main than from
        // the natural: with dNat 600, dMain has to reach 1100. A -1 in either distance also ends
        // in Cancel.
        if (dNat < 500 || dMain < dNat + 500 || isFleeing(cluster)) return Decision::Cancel;
        return Decision::Take;
    }

    // The attack has passed the natural and is doing well enough, or we are floating minerals.
    Decision attackCoversNaturalDecision(const AttackEnemyBase &attack, const Base &natural)
    {
        const auto squad = attack.getSquad();
        if (!squad || squad->getUnits().size() < 5 || !squad->vanguardCluster) return Decision::Cancel;
        const int d = groundDistance(natural.centre, attack.base->centre);
        // The front must be at least 320 closer to the target than the natural is: with d at 3000,
        // a vanguardClusterDistance above 2680 cancels. Without a ground path the test is skipped.
        if (d != -1 && squad->vanguardClusterDistance > d - 320) return Decision::Cancel;
        const BWAPI::Player self = BWAPI::BroodwarPtr->self();
        // Stands before the activity checks, so plenty of minerals with little gas leads to
        // expansion even while the front regroups or flees.
        if (self->minerals() > 500 && self->gas() < 100) return Decision::Take;
        const UnitCluster &cluster = *squad->vanguardCluster;
        if (cluster.activity == UnitCluster::Activity::Moving) return Decision::Neither;
        if (cluster.activity == UnitCluster::Activity::Regrouping &&
            (cluster.subActivity == UnitCluster::SubActivity::Flee || cluster.subActivity == UnitCluster::SubActivity::StandGround))
            return Decision::Neither;
        // Until frame 12500, a fight with percentToEnemyMain below 0.7 is too close to home to
        // expand behind.
        if (currentFrame < 12500 && cluster.activity == UnitCluster::Activity::Attacking && cluster.percentToEnemyMain < 0.7)
            return Decision::Cancel;
        return Decision::Take;
    }
}

// Picks a decision by strategy and applies it at the end. The plain early returns leave plays and
// goals untouched.
void PvP::naturalExpansion(Plays &plays, PrioritizedProductionGoals &goals)
{
    const BWAPI::Player self = BWAPI::BroodwarPtr->self();
    Base *natural = Map::getPlayerBases(self).natural;
    if (!natural) return;

    bool underConstruction = false;
    if (natural->ownedSince != -1)
    {
        // A finished Nexus needs nothing more. One still under construction goes on to the switch,
        // because the decision there may yet cancel it.
        if (!natural->depot || natural->depot->completed) return;
        if (hasBackdoorNatural()) return;
        underConstruction = true;
    }
    else if (Map::getOwnedBases(self).size() > 1)
        return;

    const auto take = [&] { StrategyEngine::takeNaturalExpansion(plays, goals); };
    // BWAPI counts supply in half units, so 6 means room for three supply, such as three Probes.
    if (hasBackdoorNatural() && ourStrategy != Our::DTExpand && self->minerals() > 400 && self->gas() < 100 &&
        self->supplyTotal() - self->supplyUsed() >= 6)
        return take();
    // Comes before the switch so that strategies that return there without a decision, such as
    // ThreeGateRobo, can still expand.
    if (shouldExitAllIn()) return take();

    bool workerGoal = false;
    Decision decision = Decision::Neither;
    switch (ourStrategy)
    {
    case Our::ForgeExpandDT:
    case Our::TwoGateDT:
    case Our::ThreeGateRobo: return;
    case Our::EarlyGameDefense:
    case Our::AntiZealotRush:
    case Our::Defensive:
    case Our::OneGateCoreNoZealot: decision = Decision::Cancel; break;
    case Our::AntiDarkTemplarRush:
        // An Observer lets a Nexus already begun carry on, but does not start a new one.
        decision = underConstruction && Units::countCompleted(UT::Protoss_Observer) > 0 ? Decision::Take : Decision::Cancel;
        break;
    case Our::FastExpansion: decision = Decision::Take; break;
    case Our::DTExpand:
        if (underConstruction) decision = Decision::Take;
        else
        {
            workerGoal = true;
            decision = darkTemplarExpandDecision(plays, *natural);
        }
        break;
    case Our::Normal:
    case Our::MidGame:
    {
        const AttackEnemyBase *attack = findPlay<AttackEnemyBase>(plays);
        if (!attack)
        {
            const bool coveredAgainstDarkTemplar = Units::enemyUnitCountOfType(UT::Protoss_Dark_Templar) > 0 &&
                                                   Units::countCompleted(UT::Protoss_Observer) > 0;
            if (coveredAgainstDarkTemplar) return;
            decision = Decision::Cancel;
        }
        else if (underConstruction)
            decision = Decision::Take;
        else
        {
            // At frame 11000 DragoonAllIn still cancels unless a second enemy Nexus is known,
            // while OneZealotCore already goes on to the attack test.
            const int limit = enemyStrategy == DragoonAllIn ? 12000 : 10000;
            if (currentFrame < limit && Units::enemyUnitCountOfType(UT::Protoss_Nexus) < 2 && enemyStrategy != EarlyRobo &&
                enemyStrategy != Turtle)
                decision = Decision::Cancel;
            else
            {
                workerGoal = true;
                decision = attackCoversNaturalDecision(*attack, *natural);
            }
        }
        break;
    }
    }

    if (decision == Decision::Take) return take();
    if (decision == Decision::Cancel) StrategyEngine::cancelNaturalExpansion(plays);

    // Workers for the natural wait ready while it is held back.
    if (!workerGoal) return;
    // Reached on Cancel and on Neither, since Take has returned. Seven unassigned workers give a
    // goal of three Probes.
    const int unassigned = Workers::unassignedWorkerCount();
    if (unassigned < 10)
        goals[100].emplace_back(std::in_place_type<UnitProductionGoal>, "SE", UT::Protoss_Probe, 10 - unassigned, 1);
}
