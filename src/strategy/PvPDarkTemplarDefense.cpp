// Detection and cannons against Dark Templar, timed for when the first one can reach us.
#include "strategy/PvP.h"

#include "map/Base.h"
#include "map/Choke.h"
#include "map/Map.h"
#include "map/PathFinding.h"
#include "plays/Director.h"
#include "shell/FrameCounter.h"
#include "strategy/EnemySightings.h"
#include "strategy/Opponent.h"
#include "strategy/OpponentEconomicModel.h"
#include "units/UnitImpl.h"
#include "units/UnitUtil.h"
#include "units/Units.h"

#include <BWAPI/Game.h>
#include <BWAPI/Player.h>
#include <BWEM/Map.h>

#include <algorithm>

namespace UT = BWAPI::UnitTypes;
using EnemySightings::sighted;
using EnemySightings::startOf;

namespace
{
    void cannons(PrioritizedProductionGoals &goals, int frame, int count)
    {
        StrategyEngine::defensiveCannons(goals, !StrategyEngine::isForgeWallReady(), frame, count);
    }

    bool armedEnemyInOurMain()
    {
        Base *main = Map::getMyMain();
        // Without a main, or with no areas recorded for it, the answer is the same as for an empty
        // main.
        const auto areas = main ? Map::baseAreas.find(main) : Map::baseAreas.end();
        if (areas == Map::baseAreas.end()) return false;
        for (const auto &unit : Units::enemyUnits)
        {
            // Combat units that cannot attack are passed over, so a mere caster or transport does
            // not make us busy.
            if (!unit->position.isValid() || !UnitUtil::isCombatUnit(unit->type) || !unit->type.canAttack()) continue;
            if (areas->second.count(BWEM::Map::Instance().GetArea(BWAPI::WalkPosition(unit->position)))) return true;
        }
        return false;
    }

    // Fighting off Zealots comes first while they keep coming.
    bool busyWithZealots()
    {
        if (armedEnemyInOurMain()) return true;
        const int zealotsSeen = EnemySightings::count(UT::Protoss_Zealot);
        // The number needed rises with time: at frame 7500, 9 Zealots are not enough but 10 are.
        // From frame 9000 on, only armed enemies in our main count.
        return (currentFrame < 7000 && zealotsSeen >= 8) || (currentFrame < 8000 && zealotsSeen >= 10) ||
               (currentFrame < 9000 && zealotsSeen >= 12);
    }

    // The enemy's opening leaves no time for Dark Templar this early.
    bool noDarkTemplarYet(int enemyStrategy)
    {
        const int zealotsNow = Units::enemyUnitCountOfType(UT::Protoss_Zealot);
        // Two Gateways alone are no rush; it takes at least 6 Zealots known at the moment.
        const bool rushing = enemyStrategy == PvP::ProxyRush || enemyStrategy == PvP::ZealotRush ||
                             enemyStrategy == PvP::ZealotAllIn || (enemyStrategy == PvP::TwoGate && zealotsNow > 5);
        // Each opening has its own end frame. A Zealot rush rules Dark Templar out before 6500, or
        // before 9000 if two enemy Nexuses are known. Strategies not named here rule out nothing.
        if (enemyStrategy == PvP::EarlyForge && currentFrame < 6000) return true;
        if (rushing && currentFrame < 6500) return true;
        if (rushing && Units::enemyUnitCountOfType(UT::Protoss_Nexus) >= 2 && currentFrame < 9000) return true;
        return (enemyStrategy == PvP::DragoonAllIn && currentFrame < 8000) || (enemyStrategy == PvP::EarlyRobo && currentFrame < 8000) ||
               (enemyStrategy == PvP::FastExpansion && currentFrame < 7000) || (enemyStrategy == PvP::Turtle && currentFrame < 8000);
    }

    // The shortest walk of a Dark Templar to our door, from the enemy main or one of its Gateways.
    int darkTemplarTravel(const Base &enemyMain)
    {
        const PlayerBases &ours = Map::getPlayerBases(BWAPI::BroodwarPtr->self());
        // Falls back from our main choke to our main's centre, and last to the enemy main, which
        // makes the walk from there practically nothing.
        BWAPI::Position target = ours.mainChoke ? ours.mainChoke->centre : ours.main ? ours.main->centre : enemyMain.centre;
        const auto walk = [&](BWAPI::Position from, int unreachable) {
            return PathFinding::expectedTravelTime(0, unreachable, from.x, from.y, target.x, target.y, UT::Protoss_Dark_Templar, 1.1);
        };
        // An unreachable main gives 0, the most cautious answer, and no Gateway can then be
        // shorter. An unreachable Gateway gives -1 instead and is skipped, so that it does not
        // pass for the shortest walk.
        int travel = walk(enemyMain.centre, 0);
        for (const auto &unit : Units::enemyUnits)
        {
            if (unit->type != UT::Protoss_Gateway || !unit->completed) continue;
            const int fromGateway = walk(unit->position, -1);
            if (fromGateway != -1 && fromGateway < travel) travel = fromGateway;
        }
        return travel;
    }
}

void PvP::darkTemplarDefense(PrioritizedProductionGoals &goals) const
{
    // One Observer, in whatever state countAll includes, ends all these precautions, even when a
    // Dark Templar has been seen.
    if (Units::countAll(UT::Protoss_Observer) > 0) return;

    // This comes before the Zealot and opening tests because a known threat must not be put off by
    // them. Frame 0 drops any waiting time.
    if (enemyStrategy == DarkTemplarRush || sighted(UT::Protoss_Dark_Templar))
    {
        cannons(goals, 0, 1);
        detectionGoal(goals, 0);
        return;
    }

    const bool economyForObserver = Units::countCompleted(UT::Protoss_Assimilator) >= 2 ||
                                    (Units::countCompleted(UT::Protoss_Nexus) >= 2 && currentFrame > 10000);
    // With this economy an Observer is asked for without a start frame and without cannons, and
    // the arrival estimate is skipped.
    if (economyForObserver && Director::mainArmyHomeProximity() < 0.4)
    {
        detectionGoal(goals, 0);
        return;
    }

    if (ourStrategy == Our::AntiZealotRush && busyWithZealots()) return;
    if (noDarkTemplarYet(enemyStrategy)) return;

    // From here t is the frame when the first Dark Templar could be finished: its earliest start
    // plus its build time of 750, or 7300 when the model is off.
    int t = OpponentEconomicModel::isActive() ? OpponentEconomicModel::earliestStartFrame(UT::Protoss_Dark_Templar) + 750 : 7300;
    // Below a win rate of 0.99, recent games may change the estimate, at most to 20000.
    if (Opponent::winRate(0) < 0.99) t = std::min(Opponent::minValueInRecentGames("firstDarkTemplarCompleted", t, 15, 10), 20000);

    const Base *enemyMain = Map::getPlayerBases(BWAPI::BroodwarPtr->enemy()).currentMain;
    if (!enemyMain)
    {
        // With no enemy main there is no path to measure, so a flat 500 frames stands for the
        // walk.
        cannons(goals, t + 500, 0);
        return;
    }
    // What we have seen replaces the estimate, even with a later frame. Archives started at 6000
    // give 7721. A Citadel started at 5000 gives 5971, but if the base was last scouted at 6500
    // without Archives, counting starts there: 8221.
    if (sighted(UT::Protoss_Templar_Archives))
        t = startOf(UT::Protoss_Templar_Archives, 1) + 1721;
    else if (sighted(UT::Protoss_Citadel_of_Adun) && t < 10000)
        t = std::max(enemyMain->lastScouted, startOf(UT::Protoss_Citadel_of_Adun, 1) + 971) + 1721;
    // Turns the finishing frame into the arrival frame at our door; the goals below are timed by
    // it.
    t += darkTemplarTravel(*enemyMain);
    if (t < 0) return;

    // Without Archives only the cannon call with count 0 is made; the Observer and the count of 1
    // wait until they are sighted.
    if (!sighted(UT::Protoss_Templar_Archives))
        cannons(goals, t, 0);
    else
    {
        detectionGoal(goals, t);
        cannons(goals, t, 1);
    }
}

void PvP::detectionGoal(PrioritizedProductionGoals &goals, int startFrame)
{
    // This asks for Dark Templar known now, so a recognized rush with none on the list still gets
    // key 80.
    const int key = Units::enemyUnitCountOfType(UT::Protoss_Dark_Templar) > 0 ? 10 : 80;
    goals[key].emplace_back(std::in_place_type<UnitProductionGoal>, "SE-detection", UT::Protoss_Observer, 1, 1,
                            std::monostate{}, startFrame);
}
