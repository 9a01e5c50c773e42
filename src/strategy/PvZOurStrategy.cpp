// Our answer to the Zerg's strategy, and whether the main army is ready to leave home.
#include "strategy/PvZ.h"

#include "combat/UnitCluster.h"
#include "combat/UnitSquad.h"
#include "map/Base.h"
#include "map/Map.h"
#include "map/PlayerBases.h"
#include "plays/DefendMyMain.h"
#include "plays/Director.h"
#include "plays/MainArmyPlay.h"
#include "shell/FrameCounter.h"
#include "strategy/Opponent.h"
#include "units/MyUnitImpl.h"
#include "units/Units.h"

#include <BWAPI/Game.h>
#include <BWAPI/Player.h>

#include <climits>
#include <typeinfo>

using namespace BWAPI;

namespace
{
    bool isRush(int enemy) { return enemy == PvZ::WorkerRush || enemy == PvZ::ZerglingRush || enemy == PvZ::ZerglingAllIn; }

    // Compares the exact class, so a play derived from T does not match; no play at all gives
    // false.
    template <class T> bool isExactly(const MainArmyPlay *play) { return play && typeid(*play) == typeid(T); }

    Base *ourNatural() { return Map::getPlayerBases(BroodwarPtr->self()).natural; }

    bool naturalOwnedByEnemy()
    {
        const Base *natural = ourNatural();
        return natural && natural->owner && natural->owner == BroodwarPtr->enemy();
    }

    // Counts 0 when there is no play, squad or vanguard cluster, so callers can compare the size
    // without null checks of their own.
    int vanguardClusterSize(const MainArmyPlay *play)
    {
        const auto squad = play ? play->getSquad() : nullptr;
        return squad && squad->vanguardCluster ? int(squad->vanguardCluster->units.size()) : 0;
    }
}

int PvZ::sneakFrame() { return Opponent::minValueInRecentGames("sneakAttack", INT_MAX, 20, 0); }

bool PvZ::isArmyStrongEnough(const Plays &plays, int newEnemy, int framesSince)
{
    const int army = mainArmyCount(plays, UnitTypes::Protoss_Dragoon) + mainArmyCount(plays, UnitTypes::Protoss_Zealot);
    int threshold;
    // Once the enemy has kept a label other than a rush for 240 frames, the bar is a third of the
    // known Zerglings plus two: 12 Zerglings ask for 6 units. During a rush, or just after a
    // change of label, it is 20 units, or 15 with Dragoon range, whatever the Zergling count, so a
    // label that flickers does not end the defence.
    if (framesSince >= 240 && !isRush(newEnemy))
        threshold = Units::enemyUnitCountOfType(UnitTypes::Zerg_Zergling) / 3 + 2;
    else
        threshold = BroodwarPtr->self()->getUpgradeLevel(UpgradeTypes::Singularity_Charge) != 0 ? 15 : 20;
    return army >= threshold;
}

bool PvZ::isArmyReadyToAttack(const Plays &plays, int minUnits, bool needDragoon) const
{
    const MainArmyPlay *main = Director::getMainArmyPlay(plays);
    if (!main) return false;
    const auto squad = main->getSquad();
    const auto cluster = squad ? squad->vanguardCluster : nullptr;
    if (!cluster || !cluster->vanguard) return false;

    // A main army play that is no longer defensive may be spread a little wider, so loosening up
    // on the way does not at once undo the decision to leave.
    const int radius = main->isDefensive() ? 200 : 250;
    int together = 0;
    bool dragoon = false;
    for (const auto &unit : cluster->units)
    {
        // Cannons can belong to the cluster but cannot march, so they must not help to reach
        // minUnits.
        if (unit->type == UnitTypes::Protoss_Photon_Cannon) continue;
        if (unit->getDistance(cluster->vanguard) >= radius) continue;
        ++together;
        // Set only after the distance test, so a Dragoon trailing behind does not satisfy
        // needDragoon.
        dragoon = dragoon || unit->type == UnitTypes::Protoss_Dragoon;
    }
    if (together < minUnits || (needDragoon && !dragoon)) return false;

    if (forgeOpeningOrWallReady() || currentFrame > 10000) return true;
    if (naturalOwnedByEnemy()) return true;
    if (sneakFrame() > 10000) return true;
    // A remembered early sneak attack keeps the army home until two cannons stand.
    return Units::countCompleted(UnitTypes::Protoss_Photon_Cannon) >= 2;
}

int PvZ::updateOurStrategy(int newEnemy, Plays &plays) const
{
    // A label that is new this frame counts as 0 frames old, because the stored change frame still
    // belongs to the previous label.
    const int framesSince = newEnemy == enemyStrategy ? currentFrame - enemyStrategyChangeFrame : 0;
    const MainArmyPlay *main = Director::getMainArmyPlay(plays);

    // The Normal rules; `stay` is the state they keep.
    const auto normalRules = [&](int stay) {
        if (newEnemy == SunkenContain) return int(AntiSunkenContain);
        // Tested before the Nexus count, so a second finished Nexus does not lead to MidGame while
        // a rush faces a weak army.
        if (isRush(newEnemy) && !isArmyStrongEnough(plays, newEnemy, framesSince)) return int(AntiAllIn);
        if (newEnemy == Lair || newEnemy == MutaRush) return int(MidGame);
        if (Units::countCompleted(UnitTypes::Protoss_Nexus) > 1) return int(MidGame);
        return stay;
    };

    const auto next = [&](int state) -> int {
        switch (state)
        {
        case EarlyGameDefense:
            switch (newEnemy)
            {
            case WorkerRush:
            case ZerglingRush:
            case ZerglingAllIn: return AntiAllIn;
            case SunkenContain: return AntiSunkenContain;
            case PoolBeforeHatchery: return Defensive;
            case HatcheryBeforePool:
            case HydraBust: return Normal;
            case Turtle: return FastExpansion;
            case Lair:
            case MutaRush: return MidGame;
            default: return state;
            }
        case AntiAllIn:
            if (newEnemy == SunkenContain) return AntiSunkenContain;
            // The state outlasts the rush label: after the label changes, the army must still pass
            // the bar, which follows the Zergling count only after 240 frames.
            return isArmyStrongEnough(plays, newEnemy, framesSince) ? Normal : state;
        case AntiSunkenContain: return newEnemy == SunkenContain ? state : Normal;
        case SairSpeedlot:
        case FFEDragoons:
            if (!main) return state;
            // The stored enemy strategy: the forge openings answer last frame's view.
            if (enemyStrategy == ZerglingRush && isExactly<DefendMyMain>(main)) return AntiAllIn;
            if (state == SairSpeedlot) return isExactly<AttackEnemyBase>(main) ? MidGame : state;
            if (Units::enemyUnitCountOfType(UnitTypes::Zerg_Mutalisk) > 1 || Units::countCompleted(UnitTypes::Protoss_Nexus) > 2 ||
                currentFrame > 12000)
                return MidGame;
            return state;
        case FastExpansion:
        {
            if (newEnemy == SunkenContain) return AntiSunkenContain;
            const Base *natural = ourNatural();
            // No known natural also gives Normal, since there is nothing to wait for.
            return natural && natural->ownedSince == -1 ? state : Normal;
        }
        case Defensive:
            if (isRush(newEnemy)) return AntiAllIn;
            if (newEnemy == SunkenContain) return AntiSunkenContain;
            // Lair and MutaRush only pass through Normal: the next round of the loop below moves
            // them on to MidGame in the same call.
            if (newEnemy == Turtle || newEnemy == Lair || newEnemy == MutaRush) return Normal;
            if (isExactly<AttackEnemyBase>(main) && vanguardClusterSize(main) > 5) return Normal;
            return normalRules(Defensive);
        case Normal: return normalRules(Normal);
        // MidGame lands here and has no way back to an earlier state.
        default: return state;
        }
    };

    int state = ourStrategy;
    // Follows the rules until the state settles, so one call can take several steps.
    // AntiSunkenContain facing a new ZerglingRush goes to Normal, then with 8 units to AntiAllIn,
    // where it stays. The limit of ten ends the loop even if edited rules were to send states
    // round in a circle.
    for (int moves = 0; moves < 10; ++moves)
    {
        const int after = next(state);
        if (after == state) break;
        state = after;
    }
    return state;
}
