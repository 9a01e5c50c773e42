// Which member of the main army family holds the role, what it attacks, and the attacks on enemy
// expansions that run beside it.
#include "strategy/StrategyEngine.h"

#include "combat/AttackBaseSquad.h"
#include "combat/UnitCluster.h"
#include "economy/Producer.h"
#include "map/Base.h"
#include "map/Map.h"
#include "map/PlayerBases.h"
#include "placement/BuildingPlacement.h"
#include "plays/AttackExpansion.h"
#include "plays/DefendMyMain.h"
#include "plays/Director.h"
#include "plays/ForgeFastExpand.h"
#include "plays/MainArmyPlay.h"
#include "shell/FrameCounter.h"
#include "strategy/EnemyValue.h"
#include "units/MyUnitImpl.h"
#include "units/UnitUtil.h"
#include "units/Units.h"

#include <BWAPI/Game.h>
#include <BWAPI/Player.h>
#include <BWAPI/Unit.h>
#include <BWEM/Map.h>

#include <algorithm>
#include <climits>
#include <map>
#include <set>
#include <vector>

namespace
{
    // A null base or a base without an owner gives false, so callers can pass the enemy main or
    // natural before either is known.
    bool ownedByEnemy(const Base *base)
    {
        return base && base->owner && base->owner == BWAPI::BroodwarPtr->enemy();
    }

    // A finished wall whose Forge stands powered: the forge expansion can hold the natural.
    bool wallForgeReady()
    {
        // All three tiles must be valid before the forge is looked up by its planned tile, so a
        // Forge built anywhere else does not count. The gameUnit test has to come before
        // isPowered, which is called through that pointer.
        const WallLayout &wall = BuildingPlacement::getWall();
        if (!wall.forge.isValid() || !wall.gateway.isValid() || !wall.pylon.isValid()) return false;
        const auto forge = Units::myBuildingAt(wall.forge.x, wall.forge.y);
        return forge && forge->type == BWAPI::UnitTypes::Protoss_Forge && forge->gameUnit && forge->gameUnit->isPowered();
    }

    // The predicate limits the value to units that isCombatUnit accepts, so whatever else stands
    // at the base does not make it look stronger.
    int combatValueAt(Base *base)
    {
        return EnemyValue::atBase(base, [](const UnitImpl &unit) { return UnitUtil::isCombatUnit(unit.type); });
    }

    // True for a base without a depot that lies in one of the areas listed for the enemy main.
    // Such a base gets no attack of its own, while one with a depot is treated as a separate base.
    // An enemy main with no entry in baseAreas gives false.
    bool isPartOfEnemyMain(Base *base, Base *enemyMain)
    {
        if (!ownedByEnemy(enemyMain) || base->depot) return false;
        const auto areas = Map::baseAreas.find(enemyMain);
        return areas != Map::baseAreas.end() && areas->second.count(base->area);
    }
}

// The last target set in a frame wins. Passing the pointer that is already stored skips the
// disband, so a pending target is never torn down and then kept.
void StrategyEngine::setTransition(PlayItem &play, std::shared_ptr<PlayItem> target)
{
    // A target set earlier this frame never took over, but it made and registered its squad: drop it,
    // or the squad would stay registered with nobody to disband it. It holds no units yet.
    if (play.status.transitionTo && play.status.transitionTo != target)
    {
        const PlayItem::UnitCallback none = [](const std::shared_ptr<MyUnitImpl> &) {};
        play.status.transitionTo->disband(none, none);
    }
    play.status.transitionTo = std::move(target);
}

// Gives the insertion point for plays that must stand directly ahead of the main army. Without a
// main army play it returns end(), and an insert there appends.
StrategyEngine::Plays::iterator StrategyEngine::findMainArmyPlay(Plays &plays)
{
    for (auto it = plays.begin(); it != plays.end(); ++it)
        if (dynamic_cast<MainArmyPlay *>(it->get())) return it;
    return plays.end();
}

// Returns the base the running attack should stay on, or null when the target may be chosen
// afresh. Null covers a main army that is not attacking, a base the enemy no longer owns and a
// squad without a vanguard cluster.
Base *StrategyEngine::keptAttackTarget(AttackEnemyBase *attack, Base *enemyMain, Base *enemyNatural)
{
    if (!attack || !ownedByEnemy(attack->base)) return nullptr;
    const auto squad = attack->getSquad();
    const auto cluster = squad ? squad->vanguardCluster : nullptr;
    if (!cluster) return nullptr;
    Base *target = attack->base;

    // On its way to the main the army takes the natural first when it is nearer.
    if (target == enemyMain && ownedByEnemy(enemyNatural) &&
        cluster->center.getApproxDistance(enemyNatural->centre) < cluster->center.getApproxDistance(enemyMain->centre))
        return enemyNatural;

    // A regrouping army gives up the main or natural at once, but another base only after 120
    // frames in that activity. At frame 5000 a change at 4880 or earlier releases the base, one at
    // 4881 keeps it. The detour to the natural returns earlier, so it holds even while regrouping.
    if (cluster->activity == UnitCluster::Activity::Regrouping &&
        (target == enemyMain || target == enemyNatural || cluster->lastActivityChange <= currentFrame - 120))
        return nullptr;
    return target;
}

// Either moves the main army to defence, or picks its target and then matches the expansion
// attacks to the enemy bases left over. Without a main army play it changes nothing.
void StrategyEngine::updateMainArmyPlay(Plays &plays, bool defensive)
{
    MainArmyPlay *main = Director::getMainArmyPlay(plays);
    if (!main) return;

    if (defensive)
    {
        // A defensive play already in place stays, so a change in the Forge's power does not swap
        // one defence for the other. On a real switch the expansion attacks are completed first,
        // because none should run beside a defending army.
        if (main->isDefensive()) return;
        for (const auto &play : plays)
            if (auto *attack = dynamic_cast<AttackExpansion *>(play.get())) attack->status.complete = true;
        if (wallForgeReady())
            setMainArmyPlay<ForgeFastExpand>(*main);
        else
            setMainArmyPlay<DefendMyMain>(*main);
        return;
    }

    const BWAPI::Player self = BWAPI::BroodwarPtr->self();
    const BWAPI::Player enemy = BWAPI::BroodwarPtr->enemy();
    const PlayerBases &enemyBases = Map::getPlayerBases(enemy);
    Base *enemyMain = enemyBases.main;
    Base *enemyNatural = enemyBases.natural;
    Base *enemyCurrentMain = enemyBases.currentMain;
    Base *ourNatural = Map::getPlayerBases(self).natural;
    auto *attack = dynamic_cast<AttackEnemyBase *>(main);
    Base *kept = keptAttackTarget(attack, enemyMain, enemyNatural);

    // The main army takes the weakest of the strong or settled bases; young weak expansions are left
    // to smaller attacks of their own.
    const int dragoonValue = EnemyValue::fullValue(BWAPI::UnitTypes::Protoss_Dragoon);
    Base *best = nullptr;
    int bestValue = INT_MAX;
    std::map<Base *, int> expansionsToAttack;
    std::set<Base *> islandsToAttack;
    // The current main, the natural and the kept base are skipped because the target choice below
    // handles them by name. Islands go to a set of their own and never become the main army's
    // target.
    for (Base *base : Map::getEnemyBases(self))
    {
        if (base == enemyCurrentMain || base == enemyNatural || base == kept) continue;
        if (base->island)
        {
            islandsToAttack.insert(base);
            continue;
        }
        if (isPartOfEnemyMain(base, enemyMain)) continue;
        const int value = combatValueAt(base);
        // A base goes to the main army when it is strong, long held or on our natural. At frame
        // 10000, one owned since frame 7000 or earlier counts as settled, however weak. Those that
        // are not the weakest get no smaller attack either.
        if (value > 3 * dragoonValue || base->ownedSince <= currentFrame - 3000 || base == ourNatural)
        {
            // The strict comparison keeps the first base met when two have the same value.
            if (value < bestValue)
            {
                best = base;
                bestValue = value;
            }
        }
        else
            expansionsToAttack[base] = value;
    }

    // The order of preference is the kept base, the weakest candidate, the natural if the enemy
    // holds it, then the current main. A fired window push overrides them all, and if no current
    // main is known the target becomes null and the army mops up.
    Base *target = kept ? kept : best;
    if (!target) target = ownedByEnemy(enemyNatural) ? enemyNatural : enemyCurrentMain;
    if (windowPushFired) target = enemyCurrentMain;

    // An attack already aimed at the target falls through all three branches and keeps running
    // undisturbed.
    if (!target)
        setMainArmyPlay<MopUp>(*main);
    else if (!attack)
        setMainArmyPlay<AttackEnemyBase>(*main, target);
    else if (attack->base != target)
        setTransition(*main, std::make_shared<AttackEnemyBase>(target));
    if (target && attack && windowPushFired)
        if (auto squad = std::dynamic_pointer_cast<AttackBaseSquad>(attack->getSquad())) squad->alwaysAttack = true;

    for (const auto &play : plays)
    {
        // Islands are tested first, so an island attack never reaches the branch that completes
        // plays missing from expansionsToAttack. Erasing a base that already has a play leaves
        // only bases that need a new one.
        if (auto *island = dynamic_cast<AttackIslandExpansion *>(play.get()))
            islandsToAttack.erase(island->base);
        else if (auto *expansion = dynamic_cast<AttackExpansion *>(play.get()))
        {
            // A base drops out of the map when it is lost, or when it has grown strong or old
            // enough for the main army, and its small attack then ends. Otherwise the play gets
            // this pass's value.
            const auto it = expansionsToAttack.find(expansion->base);
            if (it == expansionsToAttack.end())
                expansion->status.complete = true;
            else
            {
                expansion->value = it->second;
                expansionsToAttack.erase(it);
            }
        }
    }
    // The position is looked up again for each insert, so no iterator from before an insertion is
    // reused.
    for (const auto &[base, value] : expansionsToAttack)
        plays.insert(findMainArmyPlay(plays), std::make_shared<AttackExpansion>(base, value));
    for (Base *base : islandsToAttack) plays.insert(findMainArmyPlay(plays), std::make_shared<AttackIslandExpansion>(base));
}

// Adds the incomplete units earmarked for the main army to those in its squad, so units still in
// production count too.
int StrategyEngine::mainArmyCount(const Plays &plays, BWAPI::UnitType type)
{
    const MainArmyPlay *main = Director::getMainArmyPlay(plays);
    if (!main) return 0;
    int count = 0;
    if (const auto it = main->earmarkedIncompleteUnits.find(type.getID()); it != main->earmarkedIncompleteUnits.end())
        count += it->second;
    if (const auto squad = main->getSquad())
    {
        // Each unit counts once, however many of the squad's lists hold it; only the units of the
        // type are gathered rather than an ordered copy of the whole squad.
        std::vector<MyUnitImpl *> ofType;
        for (const auto &unit : squad->getUnits())
            if (unit->type == type) ofType.push_back(unit.get());
        // Sorting puts equal pointers side by side, which unique needs: A, B, A becomes A, A, B
        // and counts as 2.
        std::sort(ofType.begin(), ofType.end());
        count += int(std::unique(ofType.begin(), ofType.end()) - ofType.begin());
    }
    return count;
}
