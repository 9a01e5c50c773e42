#pragma once

#include "combat/CombatSimResult.h"
#include "combat/UnitCluster.h"

#include <array>

// Whether a cluster attacks or falls back, from the simulation's predicted losses, an aggression
// that depends on what the cluster is doing, and the cluster's recent decisions. The functions here
// read nothing of the game but what their arguments carry, except where noted.
namespace AttackDecision
{
    // What the decision reads of the game besides the result and the cluster.
    struct Surroundings
    {
        // Distance from the cluster's centre to our natural, when the cluster is the vanguard
        // cluster and our natural is owned with a completed depot (see nearOwnNatural); -1 otherwise.
        int naturalDistance = -1;
        // stormWindowMultiplier (); read only by the moving and attacking decisions.
        double stormMultiplier = 1.0;
        // Our supply used, in the game's half units.
        int supplyUsed = 0;
    };

    struct Verdict
    {
        bool attack = false;
        double thresholdFactor = 1.0;
    };

    // 1.0 near our main; further out, reinforcements coming up behind the cluster lower it.
    double positionAggression(double percentToEnemyMain, double maxBehind, double share);

    // The rule on the predicted losses, with the threshold factor it used (1.0 when decided early).
    Verdict shouldAttack(const CombatSimResult &result, const UnitCluster &cluster, double aggression);
    // The same rule with the threshold factor fixed and without the undetected-enemy step.
    bool lossRule(const CombatSimResult &result, double thresholdFactor, double aggression);

    // Each records (result, decision of the rule or gate) on the cluster before its hold-on rules
    // read the history, and writes the factors it used into the result.
    bool decideWhileMoving(UnitCluster &cluster, CombatSimResult &result, double maxBehind, double share,
                           const Surroundings &surroundings);
    bool decideWhileAttacking(UnitCluster &cluster, CombatSimResult &result, double share,
                              const Surroundings &surroundings);
    bool decideWhileRegrouping(UnitCluster &cluster, CombatSimResult &result, double maxBehind, double share,
                               const Surroundings &surroundings);

    // The Corsairs' decision by the cluster's activity: the loss rule at threshold factor 1 with
    // a fixed aggression per activity and the same hold-on rules.
    bool corsairShouldAttack(const CombatSimResult &result, double aggression);
    bool decideCorsair(UnitCluster &cluster, CombatSimResult &result);

    // Reads the game: our natural as the vanguard cluster's fallback (no backdoor natural on this
    // map), with the distance from the cluster's centre to it; true when that is below the limit.
    bool nearOwnNatural(const UnitCluster &cluster, int limit, int &distance);
    // Reads the game and the settings: a penalty once the enemy has storm tech, a boost while the
    // enemy's depots are in recent sight late in the game. Each state's line is logged once.
    double stormWindowMultiplier();

    // Which storm-window lines (closed, open, stale) were logged; process-wide, never reset by
    // the game so that each line appears once per process.
    extern std::array<bool, 3> stormWindowLogged;
}
