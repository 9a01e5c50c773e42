/*
 * Runs one cluster of a squad through a round of its attack on an enemy base. It collects the
 * enemies around the cluster, picks targets, simulates the fight and lets the attack rules decide
 * according to the cluster's current activity. That activity is then set anew and steers the
 * choice of rule next time. A cluster that is refused falls back, either towards the leading
 * cluster or by regrouping where it is.
 */
#include "combat/AttackBaseSquad.h"

#include "combat/AttackDecision.h"
#include "map/Base.h"
#include "map/PathFinding.h"
#include "shell/FrameCounter.h"
#include "shell/Geo.h"
#include "units/MyUnitImpl.h"
#include "units/UnitImpl.h"
#include "units/Units.h"

#include <BWAPI/Game.h>
#include <BWAPI/Player.h>

#include <algorithm>

using namespace BWAPI;

namespace
{
    constexpr int enemyRadius = 640;
    constexpr int staticDefenseBuffer = 96;
    constexpr int recentlySeenFrames = 120;

    // With the prefix "A" and a depot at tile (7,9) this gives "A:Attack base @ (7,9)"; an empty
    // prefix drops the colon as well.
    std::string labelFor(const Base &base, const std::string &prefix)
    {
        const std::string tile = "(" + std::to_string(base.depotTile.x) + "," + std::to_string(base.depotTile.y) + ")";
        return (prefix.empty() ? "" : prefix + ":") + "Attack base @ " + tile;
    }

    // Lurkers and sieged tanks count along with the defensive buildings, since they too fire from
    // a fixed spot.
    bool isStaticDefenseType(UnitType type)
    {
        using namespace UnitTypes;
        return type == Protoss_Photon_Cannon || type == Zerg_Sunken_Colony || type == Zerg_Spore_Colony ||
               type == Zerg_Lurker || type == Terran_Missile_Turret || type == Terran_Bunker ||
               type == Terran_Siege_Tank_Siege_Mode;
    }

    bool inStaticDefenseReach(const std::shared_ptr<MyUnitImpl> &unit, const std::shared_ptr<UnitImpl> &target)
    {
        return unit->isInEnemyWeaponRange(target, Positions::Invalid, staticDefenseBuffer);
    }

    // A target worth fighting for: static defence our unit stands within reach of, or anything
    // seen lately.
    bool hasActiveTarget(const UnitsAndTargets &unitsAndTargets)
    {
        for (const auto &[unit, target] : unitsAndTargets)
        {
            if (!target) continue;
            if (target->presentAtPosition && isStaticDefenseType(target->type) && inStaticDefenseReach(unit, target))
                return true;
            // At frame 1000 the target must have been seen after frame 880. This applies to any
            // type of target, and one such pair is enough.
            if (target->lastSeenFrame > currentFrame - recentlySeenFrames) return true;
        }
        return false;
    }

    int edgeDistance(const UnitImpl &unit, Position to)
    {
        return Geo::edgeToPointDistance(unit.type, unit.position.x, unit.position.y, to.x, to.y);
    }

    // By air for a flyer, by ground otherwise; -1 when there is no ground path.
    int vanguardDistance(const MyUnitImpl &vanguard, Position to)
    {
        if (vanguard.flying) return edgeDistance(vanguard, to);
        return PathFinding::getGroundDistance(2, vanguard.position.x, vanguard.position.y, to.x, to.y, vanguard.type);
    }

    struct Reinforcements
    {
        // The greatest percentToEnemyMain among the clusters counted, or 0 when there are none.
        double maxBehind = 0.0;
        // Their units as a fraction of those units and this cluster's together, from 0 to 1.
        double share = 0.0;
    };

    // The moving clusters no farther along than this one, which will join its fight.
    Reinforcements reinforcementsOf(const UnitCluster &cluster, const std::set<std::shared_ptr<UnitCluster>> &clusters)
    {
        Reinforcements result;
        int count = 0;
        for (const auto &other : clusters)
        {
            // The cluster recognises itself in the set by its centre.
            if (other->center == cluster.center) continue;
            // A cluster strictly ahead is not counted, so maxBehind never exceeds this cluster's
            // own progress. positionAggression divides one by the other and relies on this.
            if (other->percentToEnemyMain > cluster.percentToEnemyMain) continue;
            if (other->activity != UnitCluster::Activity::Moving) continue;
            count += int(other->units.size());
            result.maxBehind = std::max(result.maxBehind, other->percentToEnemyMain);
        }
        const int total = int(cluster.units.size()) + count;
        // With 6 units here and 2 on their way the share is 2 / 8 = 0.25.
        result.share = total > 0 ? double(count) / total : 0.0;
        return result;
    }

    // BWAPI counts supply in halves, so a full army of 200 reads as 400. The supply limits in the
    // attack rules are on this scale.
    int ourSupplyUsed()
    {
        const Player self = BroodwarPtr->self();
        return self ? self->supplyUsed(self->getRace()) : 0;
    }

    AttackDecision::Surroundings surroundingsOf(const UnitCluster &cluster, bool withStormWindow)
    {
        AttackDecision::Surroundings s;
        int distance = -1;
        // Called for the distance alone; the answer about the limit of 0 is ignored. The distance
        // stays at -1 when the call returns early, and the rules read a negative value as having
        // no natural to consider.
        AttackDecision::nearOwnNatural(cluster, 0, distance);
        s.naturalDistance = distance;
        // Skipped for a regrouping cluster, whose rule does not read the multiplier.
        if (withStormWindow) s.stormMultiplier = AttackDecision::stormWindowMultiplier();
        s.supplyUsed = ourSupplyUsed();
        return s;
    }
}

AttackBaseSquad::AttackBaseSquad(Base *base, const std::string &prefix)
    : UnitSquad(labelFor(*base, prefix)), targetBase(base)
{
    targetPosition = base->centre;
}

void AttackBaseSquad::execute(UnitCluster &cluster)
{
    int radius = enemyRadius;
    // The search is centred on the cluster, so it is widened by the distance to the vanguard: one
    // standing 200 pixels out makes the radius 840 and keeps the enemies in front of it in view.
    if (cluster.vanguard) radius += edgeDistance(*cluster.vanguard, cluster.center);
    Units::UnitSet nearby;
    Units::enemyUnitsInRadius(nearby, radius, cluster.center.x, cluster.center.y);
    std::set<std::shared_ptr<UnitImpl>> enemies(nearby.begin(), nearby.end());

    // With nobody near there is nothing to simulate, and no decision enters the cluster's history.
    if (enemies.empty())
    {
        cluster.setActivity(UnitCluster::Activity::Moving);
        cluster.move(targetPosition.x, targetPosition.y);
        return;
    }

    recordEngagedEnemies(enemies);
    const UnitsAndTargets unitsAndTargets = cluster.selectTargets(enemies, false, targetPosition.x, targetPosition.y);
    const bool activeTarget = hasActiveTarget(unitsAndTargets);

    // The result is passed on by reference: the decision functions add their factors to it, and
    // regroup receives it afterwards.
    CombatSimResult result =
        cluster.runCombatSim(targetPosition.x, targetPosition.y, unitsAndTargets, enemies, detectors, true, nullptr);

    const Reinforcements behind = reinforcementsOf(cluster, clusters);
    // An activity that the switch does not name leaves this false, and the cluster falls back.
    bool attack = false;
    switch (cluster.activity)
    {
    case UnitCluster::Activity::Moving:
        attack = AttackDecision::decideWhileMoving(cluster, result, behind.maxBehind, behind.share,
                                                   surroundingsOf(cluster, true));
        break;
    case UnitCluster::Activity::Attacking:
        attack = AttackDecision::decideWhileAttacking(cluster, result, behind.share, surroundingsOf(cluster, true));
        break;
    case UnitCluster::Activity::Regrouping:
        attack = AttackDecision::decideWhileRegrouping(cluster, result, behind.maxBehind, behind.share,
                                                       surroundingsOf(cluster, false));
        break;
    }

    if (attack || alwaysAttack)
    {
        cluster.setActivity(UnitCluster::Activity::Attacking);
        // Without an active target the cluster still counts as attacking but walks on towards the
        // base, so that it does not stop for enemies out of sight.
        if (activeTarget) cluster.attack(unitsAndTargets, targetPosition.x, targetPosition.y);
        else cluster.move(targetPosition.x, targetPosition.y);
        return;
    }

    // Falling back: a cluster behind the leading one joins it, unless its own fight is nearer.
    const std::shared_ptr<UnitCluster> &lead = vanguardCluster;
    if (lead && lead->vanguard && lead->center != cluster.center)
    {
        // Looks for the target chosen for the cluster's own vanguard. Without such an entry there
        // is no distance to compare, and the cluster regroups below.
        const auto pair = std::find_if(unitsAndTargets.begin(), unitsAndTargets.end(),
                                       [&](const auto &entry) { return cluster.vanguard && entry.first == cluster.vanguard; });
        if (pair != unitsAndTargets.end())
        {
            const std::shared_ptr<UnitImpl> &target = pair->second;
            if (target && target->presentAtPosition)
            {
                const int toTarget = vanguardDistance(*cluster.vanguard, target->position);
                const int toLead = vanguardDistance(*cluster.vanguard, lead->vanguard->position);
                // With the target 300 away and the leading vanguard 500 away, the cluster regroups
                // at its own fight; with the leader at 200 it moves to the leader. If either
                // distance is -1 it also moves to the leader.
                if (toTarget != -1 && toLead != -1 && toLead >= toTarget)
                {
                    cluster.setActivity(UnitCluster::Activity::Regrouping);
                    cluster.regroup(unitsAndTargets, enemies, detectors, result, targetPosition.x, targetPosition.y,
                                    activeTarget);
                    return;
                }
            }
            cluster.setActivity(UnitCluster::Activity::Moving);
            cluster.move(lead->vanguard->position.x, lead->vanguard->position.y);
            return;
        }
    }

    // Reached by the leading cluster itself, by a cluster with no leader to join, and by one whose
    // vanguard has no target entry.
    cluster.setActivity(UnitCluster::Activity::Regrouping);
    cluster.regroup(unitsAndTargets, enemies, detectors, result, targetPosition.x, targetPosition.y, activeTarget);
}
