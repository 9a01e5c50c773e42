#pragma once

#include <BWAPI/UnitType.h>

#include <climits>
#include <memory>
#include <vector>

class MyUnitImpl;
class UnitImpl;

// An enemy unit while one cluster picks its targets.
struct ClusterTarget
{
    std::shared_ptr<UnitImpl> unit;
    int priority = 0;
    // Lowered by the attacks already assigned this frame.
    int healthIncludingShields = 0;
    // Our ready units for which this is one of the soonest attackable targets.
    int attackerCount = 0;
    // A sieged tank with a narrow choke between it and the vanguard.
    bool tankAcrossChoke = false;
    bool inOurBase = false;
    // What the game shows of the enemy this frame, read once rather than by every attacker weighing it.
    bool visible = false;
    bool underWebOrStorm = false;
    bool underDarkSwarm = false;

    // Takes one attack of `attacker` off the expected health, unless the target was healed lately.
    void dealDamage(const std::shared_ptr<MyUnitImpl> &attacker);
};

// One ready member while its cluster picks targets.
struct ClusterAttacker
{
    std::shared_ptr<MyUnitImpl> unit;
    std::vector<ClusterTarget *> targets;
    int framesToAttack = INT_MAX;
    std::vector<ClusterTarget *> closestTargets;
};

// 0..15, higher first. Reads the unit's targetDistanceScratch as its ground distance to the target.
int targetPriority(const std::shared_ptr<UnitImpl> &unit);
// The position is at an enemy base we may attack, and (when the vanguard is known) the vanguard's
// tile leads there.
bool isReachableEnemyBase(const std::shared_ptr<MyUnitImpl> &vanguard, int x, int y);
// The target of the unit's last Attack_Unit command among the targets; null when none.
ClusterTarget *findCurrentTarget(const std::shared_ptr<MyUnitImpl> &unit, std::vector<ClusterTarget> &targets);

// Melee or ranged, as target selection and the arc see a type.
bool isRangedType(BWAPI::UnitType type);
