/*
 * Chooses and carries out what a cluster does while it holds back: contain static defence, contain
 * a choke, stand its ground or flee. regroup() wraps the tests in lambdas, and nextSubActivity()
 * calls them in order of preference, so a simulation runs only when its answer is needed. The
 * chosen state is kept in subActivity and is the starting point of the next call. Choke decisions
 * are also kept in recentChokeSimResults, so that verdict depends on earlier frames as well as the
 * current one.
 */
#include "combat/UnitCluster.h"

#include "combat/ClusterOrders.h"
#include "map/Base.h"
#include "map/Choke.h"
#include "map/Map.h"
#include "map/PathFinding.h"
#include "map/Walkability.h"
#include "shell/FrameCounter.h"
#include "shell/Geo.h"
#include "units/PlayerGrids.h"
#include "units/Players.h"

#include <BWAPI/Game.h>

#include <algorithm>
#include <climits>

using namespace BWAPI;
using EnemySet = std::set<std::shared_ptr<UnitImpl>>;
using DetectorSet = std::set<std::shared_ptr<MyUnitImpl>>;

namespace
{
    using ClusterOrders::isCannon;
    using ClusterOrders::onEnemyThreat;

    // Losses of both sides as fractions of their value before the fight (0 for a side worth nothing).
    struct Losses
    {
        // B is the value before the fight and A the value after it: 1000 before and 750 after
        // makes a loss of 0.25. The fractions below are computed from these members, so these must
        // stay declared first, since members are initialised in declaration order.
        int myB, myA, enB, enA;
        double mine, enemy;

        explicit Losses(const CombatSimResult &r)
            : myB(r.myValueBefore), myA(r.myValueAfter), enB(r.enemyValueBefore), enA(r.enemyValueAfter),
              mine(myB == 0 ? 0.0 : 1.0 - double(myA) / double(myB)),
              enemy(enB == 0 ? 0.0 : 1.0 - double(enA) / double(enB))
        {
        }
    };

    bool onStaticGroundThreat(Position p)
    {
        const Player enemy = BroodwarPtr->enemy();
        return enemy && p.isValid() && Players::get(enemy).staticGroundThreat(p.x, p.y) >= 1;
    }


    // Appends under the rule of the attack history: only an unbroken run of consecutive frames is kept.
    void appendConsecutive(SimResultHistory &history, const CombatSimResult &result, bool decision)
    {
        // After an entry from frame 100 only an append in frame 101 extends the run. One in frame
        // 103, or a second one in frame 100, starts the history afresh.
        if (!history.empty() && history.back().first.frame + 1 != currentFrame) history.clear();
        history.emplace_back(result, decision);
    }

    // The end the enemy has not yet reached: the one farther by ground from the target.
    Position endToHold(const Choke &choke, int targetX, int targetY)
    {
        // An end the target cannot reach counts as farthest.
        auto distance = [&](Position end) {
            const int d = PathFinding::getGroundDistance(1, targetX, targetY, end.x, end.y, UnitTypes::Protoss_Dragoon);
            return d == -1 ? INT_MAX : d;
        };
        // On a tie, which includes both ends being unreachable, end1 is returned.
        return distance(choke.end1) < distance(choke.end2) ? choke.end2 : choke.end1;
    }

    int approxDistance(Position a, Position b) { return int(Geo::approxDistance(a.x - b.x, a.y - b.y)); }
}

bool anyStaticGroundDefense(const EnemySet &enemies)
{
    return std::any_of(enemies.begin(), enemies.end(), [](const auto &e) { return e->isStaticGroundDefense(); });
}

// Accepts a fight without losses, one that wins on value while our relative loss is less than 5
// points worse, or one where the enemy's relative loss is over 20 points higher. Losing 200 of
// 1000 against 340 of 2000 passes: the net is +140 and 0.17 - 0.20 = -0.03. Losing 200 of 1000
// against 150 of 500 fails: the net is -50 and 0.30 - 0.20 is only 0.10.
bool isStaticDefenseContainable(const CombatSimResult &result)
{
    const Losses l(result);
    if (l.myB == 0) return true;
    if (l.mine <= 0.001) return true;
    if ((l.enB - l.enA) - (l.myB - l.myA) > 0 && l.enemy - l.mine > -0.05) return true;
    return l.enemy - l.mine > 0.2;
}

// factor is written only when the early returns are not taken, so the caller must set a default
// beforehand.
bool isChokeFightFavourable(const CombatSimResult &result, const UnitCluster &cluster, double &factor)
{
    const Losses l(result);
    const bool anyLeft = l.myA != 0 || l.enA != 0;
    // Our part of the value that survives on both sides; zero when nothing survives, which avoids
    // dividing by zero.
    const double share = anyLeft ? double(l.myA) / (double(l.myA) + double(l.enA)) : 0.0;

    if (l.myB == 0 || l.mine <= 0.001) return true;
    // A clearly better trade is taken unless it costs us relatively more.
    if ((l.myB - l.myA) / 2 < (l.enB - l.enA) - (l.myB - l.myA))
    {
        // Losing 200 to kill 400 gets here, since half our loss (100) is below the net gain (200).
        if (l.enemy - l.mine > -0.05) return true;
        if (anyLeft && share > 0.9) return true;
    }

    // The nearer home, the more readily we hold; a through-choke fight near home even more so.
    factor = 1.2 - 0.4 * cluster.percentToEnemyMain;
    // With percentToEnemyMain at 0.25 the factor is 1.1, and a choke raises it to 1.32. At 1.0 it
    // is 0.8 with or without a choke.
    if (result.choke && cluster.percentToEnemyMain < 0.3) factor *= 1.2;

    // At a factor of 0.8, a surviving share above 0.64 tolerates a relative loss up to 0.04 worse
    // than the enemy's. With a smaller share the enemy must lose over 0.1 more than we do.
    if (share > 1.0 - 0.45 * factor) return l.enemy - l.mine > -0.05 * factor;
    return l.enemy - l.mine > (1.0 - factor) - 0.1;
}

// Steadies the single-frame decision with the recent ones, so that the cluster does not flip
// between holding and leaving. How much proof is needed depends on the current state.
bool chokeContainVerdict(UnitCluster::SubActivity current, bool decision, const SimResultHistory &history,
                         int myUnitCount)
{
    using SubActivity = UnitCluster::SubActivity;
    int attack = 0, other = 0;
    switch (current)
    {
    case SubActivity::None: return decision;
    case SubActivity::ContainChoke:
    {
        // Keep holding while the recent decisions are unsettled.
        const int run = countRecentSimDecisions(history, attack, other, 24);
        // A single bad frame does not end the hold. It ends when the decision is unfavourable, the
        // run has reached 6 and attack no longer outnumbers other.
        return decision || run < 6 || attack > other;
    }
    case SubActivity::StandGround:
    case SubActivity::Flee:
    {
        // Come back only on a settled favourable run without losses since.
        const int run = countRecentSimDecisions(history, attack, other, 24);
        // Returning is harder than staying: the current decision must be favourable, the run at
        // least 6, and attack not behind other.
        if (!decision || run <= 5 || attack < other) return false;
        int seen = 0;
        for (auto it = history.rbegin(); it != history.rend() && seen < 60; ++it, ++seen)
            if (it->first.myUnitCount < myUnitCount) return false;
        return true;
    }
    // nextSubActivity() does not ask about the choke from this state.
    case SubActivity::ContainStaticDefense: return false;
    }
    return false;
}

// The containing states either persist or drop to Flee, and from Flee every option is open again
// on the next call. Changing from one kind of containment to the other therefore takes at least
// two calls. The choke test records its result in the history, so calling it more often or in
// another place changes later verdicts.
UnitCluster::SubActivity nextSubActivity(UnitCluster::SubActivity current, const RegroupTests &tests)
{
    using SubActivity = UnitCluster::SubActivity;
    // The cheap look for static defence guards the simulation behind it.
    auto staticDefense = [&] { return tests.anyStaticDefense() && tests.canContainStaticDefense(); };
    switch (current)
    {
    case SubActivity::ContainStaticDefense:
        // Presence of static defence is not asked again here; the simulated fight alone decides
        // whether to stay.
        return tests.canContainStaticDefense() ? SubActivity::ContainStaticDefense : SubActivity::Flee;
    case SubActivity::ContainChoke: return tests.canContainChoke() ? SubActivity::ContainChoke : SubActivity::Flee;
    case SubActivity::StandGround:
        // Standing ground can step up to holding the choke, so that test comes first even while
        // standing would still do.
        if (tests.canContainChoke()) return SubActivity::ContainChoke;
        return tests.canStandGround() ? SubActivity::StandGround : SubActivity::Flee;
    case SubActivity::None:
    case SubActivity::Flee:
        if (staticDefense()) return SubActivity::ContainStaticDefense;
        if (tests.canContainChoke()) return SubActivity::ContainChoke;
        if (tests.canStandGround()) return SubActivity::StandGround;
        return SubActivity::Flee;
    }
    return SubActivity::Flee;
}

bool UnitCluster::canContainStaticDefense(const UnitsAndTargets &unitsAndTargets, EnemySet &enemies,
                                          DetectorSet &detectors, const CombatSimResult &simResult, int targetX,
                                          int targetY)
{
    // Simulate the fight as if the static defence were not there.
    UnitsAndTargets pairs;
    pairs.reserve(unitsAndTargets.size());
    // A unit aiming at static defence stays in the simulation, but without a target, so its value
    // still counts on our side.
    for (const auto &[unit, target] : unitsAndTargets)
        pairs.emplace_back(unit, target && target->isStaticGroundDefense() ? nullptr : target);
    EnemySet mobile;
    for (const auto &enemy : enemies)
        if (!enemy->isStaticGroundDefense()) mobile.insert(enemy);

    // Reuses the choke of the incoming result, so both simulations assume the same passage.
    const CombatSimResult result = runCombatSim(targetX, targetY, pairs, mobile, detectors, false, simResult.choke);
    return isStaticDefenseContainable(result);
}

bool UnitCluster::canContainChoke(const UnitsAndTargets &unitsAndTargets, EnemySet &enemies, DetectorSet &detectors,
                                  const CombatSimResult &simResult, int targetX, int targetY)
{
    const Choke *choke = simResult.choke;
    // This return and the next leave the history untouched, so a frame that ends here breaks the
    // consecutive run.
    if (!choke) return false;
    // One end free of static defence is enough to go on; the choke is ruled out only when both
    // ends are covered.
    if (onStaticGroundThreat(choke->end1) && onStaticGroundThreat(choke->end2)) return false;

    CombatSimResult result = runCombatSim(targetX, targetY, unitsAndTargets, enemies, detectors, false, choke);
    double factor = 1.0;
    const bool decision = isChokeFightFavourable(result, *this, factor);
    // Set before the append so that the recorded result carries the factor it was judged by.
    result.thresholdFactor = factor;
    appendConsecutive(recentChokeSimResults, result, decision);
    // The new decision is already in the history at this point, so the verdict counts it too.
    return chokeContainVerdict(subActivity, decision, recentChokeSimResults, result.myUnitCount);
}

// Passes at once when there is no active target and no unit other than a cannon is under threat.
// Otherwise the given simulation must predict practically no loss for us, below 0.1 percent of our
// value.
bool UnitCluster::canStandGround(const UnitsAndTargets &, const CombatSimResult &simResult, bool hasActiveTarget)
{
    if (!hasActiveTarget &&
        std::none_of(units.begin(), units.end(), [](const auto &u) { return !isCannon(*u) && onEnemyThreat(*u); }))
        return true;
    return Losses(simResult).mine < 0.001;
}

void UnitCluster::regroup(const UnitsAndTargets &unitsAndTargets, EnemySet &enemies, DetectorSet &detectors,
                          const CombatSimResult &simResult, int targetX, int targetY, bool hasActiveTarget)
{
    // The lambdas capture this call's arguments by reference, so tests must not outlive the call.
    RegroupTests tests;
    tests.anyStaticDefense = [&] { return anyStaticGroundDefense(enemies); };
    tests.canContainStaticDefense = [&] {
        return canContainStaticDefense(unitsAndTargets, enemies, detectors, simResult, targetX, targetY);
    };
    tests.canContainChoke = [&] {
        return canContainChoke(unitsAndTargets, enemies, detectors, simResult, targetX, targetY);
    };
    tests.canStandGround = [&] { return canStandGround(unitsAndTargets, simResult, hasActiveTarget); };
    // canContainChoke() reads the old subActivity while the tests run; the new value may be stored
    // only after they have finished.
    subActivity = nextSubActivity(subActivity, tests);

    switch (subActivity)
    {
    case SubActivity::ContainStaticDefense: containStaticDefense(enemies, targetX, targetY); break;
    case SubActivity::ContainChoke:
        // Only a result with a choke leads here.
        if (simResult.choke) containChoke(*simResult.choke, unitsAndTargets, endToHold(*simResult.choke, targetX, targetY));
        break;
    case SubActivity::StandGround: standGround(enemies, targetX, targetY); break;
    case SubActivity::Flee:
    case SubActivity::None:
        // Fleeing means moving to our main through the ordinary move(). Without a known main no
        // move is ordered.
        if (const Base *main = Map::getMyMain()) move(main->centre.x, main->centre.y);
        break;
    }

    // Cannons cannot hold back; they shoot whatever they have.
    for (const auto &[unit, target] : unitsAndTargets)
        if (isCannon(*unit) && target) unit->attack(target, unitsAndTargets, false, enemySplashRadius);
}

// Forms an arc facing the nearest ground enemy, or the way to the target if there is none. If no
// arc can be formed, the cluster gathers at its centre or at the vanguard.
void UnitCluster::standGround(EnemySet &enemies, int targetX, int targetY)
{
    if (!vanguard) return;

    Position p = Positions::Invalid;
    int best = INT_MAX;
    for (const auto &enemy : enemies)
    {
        // Flyers, cannons and enemies no longer at their recorded position give no useful front to
        // face.
        if (enemy->flying || enemy->type == UnitTypes::Protoss_Photon_Cannon || !enemy->presentAtPosition) continue;
        const int d = Geo::edgeToEdgeDistance(vanguard->type, vanguard->position.x, vanguard->position.y, enemy->type,
                                              enemy->position.x, enemy->position.y);
        if (d < best)
        {
            best = d;
            p = enemy->position;
        }
    }

    if (best == INT_MAX)
    {
        // No ground enemy to face: face the way toward the target.
        NavGrid *grid = PathFinding::getNavGrid(targetX, targetY);
        const Position w = PathFinding::getWaypoint(grid, 3, true, vanguard->position.x, vanguard->position.y, targetX, targetY);
        if (w.isValid())
        {
            // Only the direction comes from the waypoint; the fixed length of 256 pixels also sets
            // how far from the faced point the arc lies.
            const Position step = Geo::scaleToLength(256, w.x - vanguard->position.x, w.y - vanguard->position.y);
            if (step != Positions::Invalid) p = vanguard->position + step;
        }
    }

    // The radius is the vanguard's present distance, capped at 480: an enemy 200 pixels away gives
    // 200, one 700 away gives 480.
    if (p.isValid() && formArc(std::min(approxDistance(vanguard->position, p), 480), p.x, p.y)) return;

    const TilePosition centreTile(center);
    // The centre can fall on ground nobody can stand on, such as a cliff between units. Its
    // validity is tested first because the tile lookup needs a position on the map.
    if (center.isValid() && Map::tileSet(Walkability::walkable, centreTile.x, centreTile.y))
        move(center.x, center.y);
    else
        move(vanguard->position.x, vanguard->position.y);
}
