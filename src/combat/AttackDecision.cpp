/*
 * Decides from a simulated fight whether a cluster should attack. The result is reduced to the
 * share of value each side loses, which is weighed against a threshold factor and an aggression:
 * the higher their product, the worse a trade is accepted. Separate entry points for moving,
 * attacking and regrouping clusters set the aggression from position, supply and surroundings.
 * They record the plain verdict in the cluster's history, and two of them then consult that
 * history, so that an attack is not dropped at once and a regrouping cluster does not rush in.
 */
#include "combat/AttackDecision.h"

#include "map/Base.h"
#include "map/Choke.h"
#include "map/Map.h"
#include "map/MapSpecificOverride.h"
#include "map/PlayerBases.h"
#include "shell/Config.h"
#include "shell/DataFiles.h"
#include "shell/FrameCounter.h"
#include "shell/Geo.h"
#include "units/UnitImpl.h"
#include "units/Units.h"

#include <BWAPI/Game.h>
#include <BWAPI/Player.h>

#include <algorithm>
#include <string>

namespace AttackDecision
{
    // One flag for each state logged by stormWindowMultiplier, indexed 0 to 2, so that a state is
    // written at its first occurrence and not on every call.
    std::array<bool, 3> stormWindowLogged{};

    namespace
    {
        constexpr int attackingWindow = 48;
        constexpr int attackingRunToLetGo = 6;
        constexpr int regroupingWindow = 72;
        constexpr int regroupingRunToGoIn = 12;

        // The losses the rule weighs, as fractions of each side's value before.
        struct Losses
        {
            int myB, myA, enB, enA;
            // A side that goes from 1000 to 700 has a loss of 0.3. A side with no value before the
            // fight counts as losing nothing, which also avoids dividing by zero.
            double myLoss;
            double enemyLoss;
            // Our part of all the value left after the fight, or 0 when nothing is left on either
            // side.
            double myShare;
            bool bothGone; // myA and enA are both 0

            // Members are initialised in the order of their declaration, so the four values must
            // stay declared before the fractions computed from them.
            explicit Losses(const CombatSimResult &r)
                : myB(r.myValueBefore), myA(r.myValueAfter), enB(r.enemyValueBefore), enA(r.enemyValueAfter),
                  myLoss(myB != 0 ? 1.0 - double(myA) / myB : 0.0),
                  enemyLoss(enB != 0 ? 1.0 - double(enA) / enB : 0.0),
                  myShare(myA + enA != 0 ? double(myA) / (double(myA) + enA) : 0.0), bothGone(myA == 0 && enA == 0)
            {
            }

            // What the enemy loses beyond what we lose, in value.
            long long netGain() const { return (long long)(enB - enA) - (myB - myA); }
        };

        // A loss of up to a thousandth of our value counts as none.
        bool noRealLoss(const Losses &l) { return l.myB == 0 || l.myLoss <= 0.001; }

        // A favourable trade at high aggression; false means the rule goes on.
        bool winsExchange(const Losses &l, double a)
        {
            // The enemy must lose more than one and a half times what we lose: if we lose 200, the
            // net gain must exceed 100, so the enemy has to lose more than 300.
            if (a <= 0.99 || l.netGain() <= (l.myB - l.myA) / 2) return false;
            // Value alone is not enough. Our fraction lost may exceed the enemy's by less than
            // 0.05, unless we would hold more than nine tenths of what is left.
            return l.enemyLoss - l.myLoss > -0.05 || (!l.bothGone && l.myShare > 0.9);
        }

        bool passesThreshold(const Losses &l, double d, double a)
        {
            // With d * a = 1 the share needed is 0.9 - 0.35 = 0.55. A share of 0.65 leaves h at
            // 0.1, and the loss difference must then be above -0.05 - 0.1 = -0.15, so a clear lead
            // in survivors makes up for a worse trade.
            const double h = l.myShare - (0.9 - 0.35 * d * a);
            if (h > 0 && l.enemyLoss - l.myLoss > -0.05 * d * a - h) return true;
            // No aggression at all never attacks on the final rule (its threshold is unbounded).
            if (d * a <= 0) return false;
            // Without enough survivors the trade itself must be good: the enemy has to lose 0.2
            // more of its value than we do at d * a = 1, and 0.1 more at 2.
            return l.enemyLoss - l.myLoss > 0.2 / (d * a);
        }

        // The factors are written to the result before it is handed to the cluster. Callers that
        // consult the history do so after this call, so that the present verdict counts as well.
        void record(UnitCluster &cluster, CombatSimResult &result, bool decision, double d, double a)
        {
            result.thresholdFactor = d;
            result.aggression = a;
            cluster.addSimResult(result, decision);
        }

        double naturalFactorWhileMoving(const Surroundings &s)
        {
            // A negative distance means that there is no natural to consider. Within 500 pixels
            // the factor is 2, at 650 it is 1 + 350 / 500 = 1.7, and from 800 on it falls straight
            // to 1.
            if (s.naturalDistance < 0 || s.naturalDistance >= 800) return 1.0;
            return 1.0 + (1000.0 - std::max(500, s.naturalDistance)) / 500.0;
        }

        // An attacking cluster keeps attacking through a short run of unfavourable results, unless
        // the enemy grew sharply or (with stopOnNewChoke) the fight has just moved into a choke.
        bool holdOn(const UnitCluster &cluster, const CombatSimResult &result, bool stopOnNewChoke)
        {
            const SimResultHistory &history = cluster.recentSimResults;
            // The newest entry is the present result, so the one before it is the previous; with
            // fewer than two there is nothing to compare.
            if (history.size() < 2) return false;
            const CombatSimResult &previous = history[history.size() - 2].first;
            // An enemy that was worth 1000 and is now above 1200 ends the hold at once, whatever
            // the earlier decisions were.
            if (result.enemyValueBefore > int(previous.enemyValueBefore * 1.2)) return false;
            if (stopOnNewChoke && result.choke && !previous.choke) return false;
            int attack = 0, other = 0;
            const int run = countRecentSimDecisions(history, attack, other, attackingWindow);
            if (run < attackingRunToLetGo) return true;
            // After a run of 6 or more, the decisions to attack must outnumber the others; a tie
            // lets go.
            return attack > other;
        }

        // A regrouping cluster goes in only after a long favourable run and once no more of its
        // units are still joining.
        bool longFavourableRun(const UnitCluster &cluster, const CombatSimResult &result)
        {
            const SimResultHistory &history = cluster.recentSimResults;
            int attack = 0, other = 0;
            const int run = countRecentSimDecisions(history, attack, other, regroupingWindow);
            // A run of at least 12 is needed. Here a tie between the two counts still passes,
            // unlike in holdOn.
            if (run < regroupingRunToGoIn || other > attack) return false;
            int seen = 0;
            for (auto it = history.rbegin(); it != history.rend() && seen < regroupingWindow; ++it, ++seen)
                if (it->first.myUnitCount < result.myUnitCount) return false;
            return true;
        }

        double regroupingBase(const UnitCluster &cluster, const CombatSimResult &result)
        {
            if (const Choke *choke = result.choke)
            {
                // A choke 48 wide or less takes off the full 0.2, and one of 128 or more takes off
                // nothing. A length of 128 or more takes off 0.35, so the base runs from 0.8 down
                // to 0.25 in the tightest passages.
                const double narrow = std::min((128.0 - choke->width) / 80.0, 1.0) * 0.2;
                const double longPassage = std::min(choke->length / 128.0, 1.0) * 0.35;
                return 0.8 - std::max(0.0, narrow) - std::max(0.0, longPassage);
            }
            switch (cluster.subActivity)
            {
            case UnitCluster::SubActivity::ContainChoke: return 1.2;
            case UnitCluster::SubActivity::StandGround: return 1.0;
            default: return 0.8;
            }
        }

        // Any other race, such as one not yet known, gives None, and enemyDepotSeenSince then
        // reports no sighting.
        BWAPI::UnitType depotTypeOf(BWAPI::Race race)
        {
            if (race == BWAPI::Races::Zerg) return BWAPI::UnitTypes::Zerg_Hatchery;
            if (race == BWAPI::Races::Terran) return BWAPI::UnitTypes::Terran_Command_Center;
            if (race == BWAPI::Races::Protoss) return BWAPI::UnitTypes::Protoss_Nexus;
            return BWAPI::UnitTypes::None;
        }

        bool enemyDepotSeenSince(int frame)
        {
            const BWAPI::Player enemy = BWAPI::BroodwarPtr->enemy();
            if (!enemy) return false;
            const BWAPI::UnitType depot = depotTypeOf(enemy->getRace());
            if (depot == BWAPI::UnitTypes::None) return false;
            const auto units = Units::enemyUnitsByType.find(depot);
            if (units == Units::enemyUnitsByType.end()) return false;
            return std::any_of(units->second.begin(), units->second.end(),
                               [&](const std::shared_ptr<UnitImpl> &unit) { return unit->lastSeenFrame >= frame; });
        }

        // The state is used directly as an index and must be 0, 1 or 2.
        void logStormWindowOnce(int state, const char *label)
        {
            if (stormWindowLogged[std::size_t(state)]) return;
            stormWindowLogged[std::size_t(state)] = true;
            DataFiles::appendLine("kestrimbard_htpipe",
                                  "HTPIPE SWIN frame=" + std::to_string(currentFrame) + " state=" + label);
        }
    }

    // Lowers the aggression when help is on its way, so that a cluster far forward waits for it.
    // With p 0.5, maxBehind 0.25 and share 0.1 the result is (1 - 0.5 * 0.5 * 0.5) * 0.9 = 0.7875.
    // The nearer the others are and the more of them there are, the lower it gets.
    double positionAggression(double p, double maxBehind, double share)
    {
        // Close to home the cluster does not wait. This return also keeps p = 0 away from the
        // division below.
        if (p < 0.2) return 1.0;
        return (1.0 - (maxBehind / p) * 0.5 * std::min(share / 0.2, 1.0)) * (1.0 - share);
    }

    // The checks run from the plainest case to the weighted one, and the first that settles the
    // matter returns. Verdicts given before the threshold is worked out carry a factor of 1.
    Verdict shouldAttack(const CombatSimResult &result, const UnitCluster &cluster, double a)
    {
        const Losses l(result);
        if (noRealLoss(l)) return {true, 1.0};

        if (result.enemyHasUndetected)
        {
            // At 500 or more from the target, a loss of up to 0.15 is accepted at once and a
            // greater one goes on to the usual rules. Nearer than that, the exchange must bring a
            // net gain before those rules are even asked.
            if (cluster.vanguardDistToTarget >= 500)
            {
                if (l.myLoss <= 0.15) return {true, 1.0};
            }
            else if (l.netGain() <= 0)
                return {false, 1.0};
        }

        if (winsExchange(l, a)) return {true, 1.0};

        const double p = cluster.percentToEnemyMain;
        // The factor falls from 1.2 at p = 0 to 0.8 at p = 1, so the demands rise on the way to
        // the enemy main. In a choke at p = 0.8 it is 0.88 * 0.8 = 0.704.
        double d = 1.2 - 0.4 * p;
        if (result.choke && p > 0.7) d *= 0.8;
        return {passesThreshold(l, d, a), d};
    }

    // The same exchange rules as in shouldAttack, but without the checks for undetected enemies
    // and position. The caller supplies the threshold factor.
    bool lossRule(const CombatSimResult &result, double d, double a)
    {
        const Losses l(result);
        if (noRealLoss(l)) return true;
        if (winsExchange(l, a)) return true;
        return passesThreshold(l, d, a);
    }

    bool decideWhileMoving(UnitCluster &cluster, CombatSimResult &result, double maxBehind, double share,
                           const Surroundings &s)
    {
        // The aggression is worked out before the gates because a refusal by a gate is recorded
        // with it too.
        double a = positionAggression(cluster.percentToEnemyMain, maxBehind, share);
        a *= naturalFactorWhileMoving(s);
        a *= s.stormMultiplier;

        const Losses l(result);
        const Config::Settings &settings = Config::settings;
        // If the setting were 1.2, an enemy worth 1000 would stop a cluster worth less than 1200
        // before the loss rules are asked.
        if (settings.attackRatioGate.enabled && l.enB > 0 && l.enB * settings.attackRatioGate.attack > l.myB)
        {
            record(cluster, result, false, 1.0, a);
            return false;
        }
        if (settings.exchangeGate.enabled && settings.exchangeGate.minPercentGain > l.enemyLoss - l.myLoss)
        {
            record(cluster, result, false, 1.0, a);
            return false;
        }

        const Verdict verdict = shouldAttack(result, cluster, a);
        record(cluster, result, verdict.attack, verdict.thresholdFactor, a);
        return verdict.attack;
    }

    bool decideWhileAttacking(UnitCluster &cluster, CombatSimResult &result, double share, const Surroundings &s)
    {
        double a = 1.2;
        // Near the supply limit the army trades more freely, unless many units are still coming: a
        // supply of 400 gives 1.2 + 100 * 0.005 = 1.7.
        if (s.supplyUsed > 300 && share < 0.15) a = 1.2 + (s.supplyUsed - 300) * 0.005;
        a *= naturalFactorWhileMoving(s);
        a *= s.stormMultiplier;

        const Losses l(result);
        const Config::Settings &settings = Config::settings;
        // A refusal by either gate returns at once, so holdOn cannot keep the attack going past
        // it.
        if (settings.attackRatioGate.enabled && l.enB > 0 && l.enB * settings.attackRatioGate.retreat >= l.myB)
        {
            record(cluster, result, false, 1.0, a);
            return false;
        }
        // The sign is turned round compared with a moving cluster. With a setting of 0.1, setting
        // out needs a lead of at least 0.1 in loss fractions, while an attack under way goes on
        // down to -0.1.
        if (settings.exchangeGate.enabled && -settings.exchangeGate.minPercentGain > l.enemyLoss - l.myLoss)
        {
            record(cluster, result, false, 1.0, a);
            return false;
        }

        const Verdict verdict = shouldAttack(result, cluster, a);
        record(cluster, result, verdict.attack, verdict.thresholdFactor, a);
        if (verdict.attack) return true;
        // The history already holds the unfavourable verdict even if the attack is held here.
        // Otherwise holding on would feed itself and the run could never turn.
        return holdOn(cluster, result, true);
    }

    bool decideWhileRegrouping(UnitCluster &cluster, CombatSimResult &result, double maxBehind, double share,
                               const Surroundings &s)
    {
        // A maxed army with few reinforcements coming goes in whatever the simulation says.
        if (s.supplyUsed > 380 && share < 0.075)
        {
            // Recorded directly, since no aggression or threshold factor was worked out for this
            // decision.
            cluster.addSimResult(result, true);
            return true;
        }

        double a = regroupingBase(cluster, result) * positionAggression(cluster.percentToEnemyMain, maxBehind, share);
        // A fight within 500 pixels of our own natural doubles the aggression, so the cluster
        // gives way less readily there.
        if (s.naturalDistance >= 0 && s.naturalDistance < 500) a *= 2.0;

        const Verdict verdict = shouldAttack(result, cluster, a);
        record(cluster, result, verdict.attack, verdict.thresholdFactor, a);
        if (!verdict.attack) return false;
        // A single good result is not enough to go in; this one is already recorded and counts
        // towards the run.
        return longFavourableRun(cluster, result);
    }

    bool corsairShouldAttack(const CombatSimResult &result, double aggression)
    {
        return lossRule(result, 1.0, aggression);
    }

    // The threshold factor stays at 1 throughout and the aggression alone changes with the
    // activity: 1.2 makes an attack under way easier to continue, and 0.8 makes it harder to start
    // again after regrouping. Position, supply and storm play no part.
    bool decideCorsair(UnitCluster &cluster, CombatSimResult &result)
    {
        switch (cluster.activity)
        {
        case UnitCluster::Activity::Moving:
        {
            const bool decision = corsairShouldAttack(result, 1.0);
            record(cluster, result, decision, 1.0, 1.0);
            return decision;
        }
        case UnitCluster::Activity::Attacking:
        {
            const bool decision = corsairShouldAttack(result, 1.2);
            record(cluster, result, decision, 1.0, 1.2);
            // A new choke does not end the hold here, unlike for the ground rule.
            return decision || holdOn(cluster, result, false);
        }
        case UnitCluster::Activity::Regrouping:
        default:
        {
            const bool decision = corsairShouldAttack(result, 0.8);
            record(cluster, result, decision, 1.0, 0.8);
            return decision && longFavourableRun(cluster, result);
        }
        }
    }

    // The distance is written only when every check before it passes, and callers preset it to
    // tell whether it was measured. The cluster must be the leading one and the natural must be
    // ours with a finished depot.
    bool nearOwnNatural(const UnitCluster &cluster, int limit, int &distance)
    {
        if (!cluster.isVanguardCluster) return false;
        if (Map::mapSpecificOverride && Map::mapSpecificOverride->hasBackdoorNatural()) return false;
        const BWAPI::Player self = BWAPI::BroodwarPtr->self();
        const Base *natural = Map::getPlayerBases(self).natural;
        if (!natural || natural->owner != self || !natural->depot || !natural->depot->completed) return false;
        distance = int(Geo::approxDistance(cluster.center.x - natural->centre.x, cluster.center.y - natural->centre.y));
        return distance < limit;
    }

    // Scales the aggression by what is known of enemy storm. A sighting of the archives or a
    // templar comes first and leads to caution; otherwise a depot seen recently allows more
    // boldness.
    double stormWindowMultiplier()
    {
        const Config::Settings &settings = Config::settings;
        if (!settings.stormWindow.enabled && !settings.stormGuard.enabled) return 1.0;

        if (Units::hasSeenEnemyType(BWAPI::UnitTypes::Protoss_Templar_Archives) ||
            Units::hasSeenEnemyType(BWAPI::UnitTypes::Protoss_High_Templar))
        {
            logStormWindowOnce(0, "CLOSED(storm online)");
            // The configured penalty applies when the guard is on; with the window alone enabled
            // the factor is 0.8.
            return settings.stormGuard.enabled ? settings.stormGuard.penalty : 0.8;
        }

        // The guard by itself never raises the aggression, and before minFrame the window does not
        // either.
        if (!settings.stormWindow.enabled || currentFrame < settings.stormWindow.minFrame) return 1.0;

        // The boost needs a sighting within the last 2000 frames. Older knowledge says too little
        // about the enemy's technology, so the factor goes back to 1.
        if (enemyDepotSeenSince(currentFrame - 2000))
        {
            logStormWindowOnce(1, "OPEN(boost)");
            return 1.3;
        }
        logStormWindowOnce(2, "STALE(no modulation)");
        return 1.0;
    }
}
