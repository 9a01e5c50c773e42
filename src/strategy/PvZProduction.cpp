// The Zerg matchup's army composition for each of our strategies.
#include "strategy/PvZ.h"

#include "economy/Workers.h"
#include "map/Choke.h"
#include "map/Map.h"
#include "map/PlayerBases.h"
#include "shell/Config.h"
#include "units/MyUnitImpl.h"
#include "units/Units.h"

#include <BWAPI/Game.h>
#include <BWAPI/Player.h>
#include <BWAPI/UnitCommand.h>

#include <algorithm>

using namespace BWAPI;

namespace
{
    void add(PrioritizedProductionGoals &goals, int key, const char *label, UnitType type, int count, int limit)
    {
        // Goals under one key keep the order in which they are added, so the order of the calls
        // below is part of each build.
        goals[key].emplace_back(std::in_place_type<UnitProductionGoal>, label, type, count, limit);
    }

    int own(UnitType type) { return Units::countAll(type); }
    int enemy(UnitType type) { return Units::enemyUnitCountOfType(type); }
    // Unfinished units are what remains of all units once the completed ones are taken away.
    int incomplete(UnitType type) { return Units::countAll(type) - Units::countCompleted(type); }
    bool upgrading(UpgradeType type) { return Units::upgradesInProgress.count(type) > 0; }
    UpgradeOrTechType upgrade(UpgradeType type) { return {type, TechTypes::None}; }

    // What this frame's strategy rules count.
    struct ArmyCounts
    {
        // Zealots, Dragoons and Dark Templar are counted through the main army, while corsairs
        // covers every Corsair we own, unfinished ones included. inProduction adds up the
        // unfinished units of all four types.
        int zealots, dragoons, darkTemplar, corsairs, inProduction;
    };

    void cancelCoreUpgrades()
    {
        const auto cores = Units::myCompletedUnitsByType.find(UnitTypes::Protoss_Cybernetics_Core);
        if (cores == Units::myCompletedUnitsByType.end()) return;
        // Only a Core whose order is Upgrade gets the command. The loop does not look at which
        // upgrade is running, so the caller first checks that Dragoon range is in progress.
        for (const auto &core : cores->second)
            if (core->gameUnit && core->gameUnit->getOrder() == Orders::Upgrade)
                core->gameUnit->issueCommand(UnitCommand::cancelUpgrade(core->gameUnit));
    }

    void antiAllIn(PrioritizedProductionGoals &goals, const ArmyCounts &a)
    {
        // The floor is 10 Zealots for a main choke whose analysed is unset, and 6 otherwise, also
        // when no choke is known.
        const Choke *choke = Map::getPlayerBases(BroodwarPtr->self()).mainChoke;
        // A wide choke lets more Zerglings in at once.
        const int base = choke && !choke->analysed ? 10 : 6;
        // The floor holds until the Zerglings outgrow it: with a floor of 6, 9 Zerglings still
        // give 6, while 30 give 30 / 3 + 2 = 12.
        const int wanted = std::max(base, enemy(UnitTypes::Zerg_Zergling) / 3 + 2);
        // Passes on the shortfall, not the total, so Zealots we already have are not asked for
        // again.
        StrategyEngine::antiRushGoals(goals, a.dragoons, a.zealots, wanted - a.zealots, 2);
    }

    void antiSunkenContain(StrategyEngine::Plays &plays, PrioritizedProductionGoals &goals)
    {
        // Range for Dragoons is no use against sunkens: the gas goes to the Zealots' upgrades.
        if (upgrading(UpgradeTypes::Singularity_Charge)) cancelCoreUpgrades();
        add(goals, 90, "SE-anticontain", UnitTypes::Protoss_Zealot, -1, -1);
        StrategyEngine::upgradeGoal(goals, upgrade(UpgradeTypes::Protoss_Ground_Weapons));
        // Zealot speed waits until ground weapons are at least under way, so the two do not
        // compete for the first gas.
        if (upgrading(UpgradeTypes::Protoss_Ground_Weapons) || BroodwarPtr->self()->getUpgradeLevel(UpgradeTypes::Protoss_Ground_Weapons) > 0)
            StrategyEngine::upgradeGoal(goals, upgrade(UpgradeTypes::Leg_Enhancements));
        if (own(UnitTypes::Protoss_Shuttle) < 1) add(goals, 50, "SE", UnitTypes::Protoss_Shuttle, 1, 1);
        // Sunkens outside our base block the way by land, so the second base is sought on an
        // island, which the Shuttle above can reach. A Nexus still being built already counts.
        if (own(UnitTypes::Protoss_Nexus) < 2) StrategyEngine::takeIslandExpansion(plays);
    }

    void sairSpeedlot(const StrategyEngine::Plays &plays, PrioritizedProductionGoals &goals, ArmyCounts a, int enemyStrategy)
    {
        const bool mutaThreat = enemyStrategy == PvZ::MutaRush || enemy(UnitTypes::Zerg_Mutalisk) > 5;
        // Aims at seven Corsairs in all, or more if the enemy's air units call for it. With 3
        // owned and 2 wanted, the larger of 4 and 2 is taken.
        int w = std::max(7 - a.corsairs, PvZ::corsairsWanted(plays));
        if (a.corsairs == 0)
        {
            add(goals, 31, "SE", UnitTypes::Protoss_Corsair, 1, 1);
            // The first Corsair has its own goal under key 31, so it must leave the later count: 7
            // wanted become 1 there and 6 under key 90.
            --w;
        }
        if (a.zealots < 2) add(goals, 31, "SE", UnitTypes::Protoss_Zealot, 2 - a.zealots, 1);
        // Under a Mutalisk threat the weapon upgrades are asked for only while more than four
        // Corsairs are wanted, and Zealot speed not at all, which leaves gas for Dragoons.
        if (!mutaThreat || w > 4)
        {
            StrategyEngine::upgradeGoal(goals, upgrade(UpgradeTypes::Protoss_Ground_Weapons));
            StrategyEngine::upgradeGoal(goals, upgrade(UpgradeTypes::Protoss_Air_Weapons));
            if (!mutaThreat) StrategyEngine::upgradeGoal(goals, upgrade(UpgradeTypes::Leg_Enhancements));
        }
        if (w > 0) add(goals, 90, "SE", UnitTypes::Protoss_Corsair, w, enemy(UnitTypes::Zerg_Mutalisk) > 2 ? 2 : 1);
        // Comes before the Zealots under the same key because Zealots cannot hit air units.
        if (mutaThreat) add(goals, 90, "SE", UnitTypes::Protoss_Dragoon, -1, -1);
        add(goals, 90, "SE", UnitTypes::Protoss_Zealot, -1, -1);
    }

    void ffeDragoons(const StrategyEngine::Plays &plays, PrioritizedProductionGoals &goals, const ArmyCounts &a, int enemyStrategy)
    {
        // One Zealot for every three Zerglings, rounded up, plus one, less one for each finished
        // cannon. Ten Zerglings against two cannons give 4 - 2 + 1 = 3. The first term asks for
        // one unit when there is no army yet, however many cannons stand.
        const int w = std::max(1 - (a.dragoons + a.zealots),
                               (enemy(UnitTypes::Zerg_Zergling) + 2) / 3 - Units::countCompleted(UnitTypes::Protoss_Photon_Cannon) + 1);
        if (a.zealots < w) add(goals, 40, "SE", UnitTypes::Protoss_Zealot, w - a.zealots, -1);
        add(goals, 90, "SE", UnitTypes::Protoss_Dragoon, -1, -1);
        add(goals, 90, "SE", UnitTypes::Protoss_Zealot, -1, -1);
        StrategyEngine::insertUpgradeGoal(goals, 1, UnitTypes::Protoss_Dragoon, upgrade(UpgradeTypes::Singularity_Charge));
        StrategyEngine::insertUpgradeGoal(goals, 2, UnitTypes::Protoss_Zealot, upgrade(UpgradeTypes::Protoss_Ground_Weapons));
        StrategyEngine::insertUpgradeGoal(goals, 5, UnitTypes::Protoss_Zealot, upgrade(UpgradeTypes::Leg_Enhancements));
        // Everything above applies in any case; the extra cannons and Corsairs below depend on
        // this setting.
        if (!Config::settings.d4TransitionsOn) return;
        if (enemyStrategy == PvZ::ZerglingRush) StrategyEngine::defensiveCannons(goals, false, 0, 2);
        if (enemyStrategy == PvZ::MutaRush)
            if (const int n = PvZ::corsairsWanted(plays); n > 0) add(goals, 90, "SE", UnitTypes::Protoss_Corsair, n, -1);
    }

    void fastExpansion(PrioritizedProductionGoals &goals, const ArmyCounts &a)
    {
        const int army = a.dragoons + a.zealots;
        // Without a known Zergling there is no early Zealot goal, so nothing under key 40 competes
        // with the expansion.
        if (enemy(UnitTypes::Zerg_Zergling) > 0 && army < 2) add(goals, 40, "SE-fe", UnitTypes::Protoss_Zealot, 2 - army, 2);
        add(goals, 90, "SE-fe", UnitTypes::Protoss_Dragoon, -1, -1);
        add(goals, 90, "SE-fe", UnitTypes::Protoss_Zealot, -1, -1);
    }

    // Defensive and Normal; true when the anti-sneak step follows.
    bool defensiveOrNormal(const StrategyEngine::Plays &plays, PrioritizedProductionGoals &goals, const ArmyCounts &a)
    {
        // The army should reach three units, and the Zealots alone one per three Zerglings,
        // rounded up, plus one. Seven Zerglings give 9 / 3 + 1 = 4. With three Dragoons and no
        // Zergling known, one Zealot is still wanted.
        const int w = std::max(3 - (a.zealots + a.dragoons), (enemy(UnitTypes::Zerg_Zergling) + 2) / 3 + 1);
        if (a.zealots < w) add(goals, 40, "SE", UnitTypes::Protoss_Zealot, w - a.zealots, 2);
        // Asks for a single Corsair however many are wanted; as the goals are worked out anew, the
        // next can follow later.
        if (PvZ::corsairsWanted(plays) > 0) add(goals, 90, "SE", UnitTypes::Protoss_Corsair, 1, 1);
        add(goals, 90, "SE", UnitTypes::Protoss_Dragoon, -1, -1);
        add(goals, 90, "SE", UnitTypes::Protoss_Zealot, -1, -1);
        StrategyEngine::insertUpgradeGoal(goals, 2, UnitTypes::Protoss_Dragoon, upgrade(UpgradeTypes::Singularity_Charge));
        StrategyEngine::insertUpgradeGoal(goals, own(UnitTypes::Protoss_Forge) > 0 ? 4 : 6, UnitTypes::Protoss_Zealot,
                                          upgrade(UpgradeTypes::Protoss_Ground_Weapons));
        const Base *natural = Map::getPlayerBases(BroodwarPtr->self()).natural;
        // With the enemy holding our natural, cannons have to wait.
        if (natural && natural->owner && natural->owner == BroodwarPtr->enemy()) return false;
        // Units still in production are taken off, so cannons are not added until about four
        // fighters stand.
        return a.dragoons - a.inProduction + a.zealots >= 4;
    }

    void midGame(const StrategyEngine::Plays &plays, PrioritizedProductionGoals &goals, const ArmyCounts &a)
    {
        // One unit for every six mineral workers, less those already under way: 40 workers and 3
        // units in production leave 6 - 3 = 3.
        int counter = Workers::mineralWorkerCount / 6 - a.inProduction;

        const int zl = enemy(UnitTypes::Zerg_Zergling);
        int hy = enemy(UnitTypes::Zerg_Hydralisk);
        // A den without known Hydralisks stands for three of them, so Dragoons are prepared before
        // the first one is seen. The Spire below works the same way.
        if (hy == 0 && enemy(UnitTypes::Zerg_Hydralisk_Den) > 0) hy = 3;
        int ml = enemy(UnitTypes::Zerg_Mutalisk) + enemy(UnitTypes::Zerg_Lurker) + enemy(UnitTypes::Zerg_Lurker_Egg);
        if (ml == 0 && enemy(UnitTypes::Zerg_Spire) > 0) ml = 3;
        // Mutalisks and Lurkers weigh double. 12 Zerglings, 4 Hydralisks and 2 Mutalisks give 12 /
        // (4 + 4 + 12) = 0.6, a Zealot target of 0.48. With nothing known the share is 1.0, which
        // also avoids dividing by zero.
        const double zerglingShare = zl + hy + ml > 0 ? double(zl) / double(hy + 2 * ml + zl) : 1.0;
        const double target = 0.8 * zerglingShare;
        const double zealotShare = a.zealots + a.dragoons > 0 ? double(a.zealots) / double(a.zealots + a.dragoons) : 0.0;

        if (const int c = PvZ::corsairsWanted(plays); c > 0)
        {
            int count = 1, limit = 1;
            // Bigger batches need both a real shortage and at least five Mutalisks; Overlords
            // alone never raise the batch above one.
            if (c > 2 && enemy(UnitTypes::Zerg_Mutalisk) > 4)
            {
                count = Units::countCompleted(UnitTypes::Protoss_Nexus) > 1 ? 3 : 2;
                limit = 2;
            }
            StrategyEngine::mainArmyGoals(goals, count, UnitTypes::Protoss_Corsair, counter, limit);
        }
        // Too many Zealots for the Zerg's share of Zerglings: Dragoons come first.
        if (zealotShare > target) StrategyEngine::mainArmyGoals(goals, -1, UnitTypes::Protoss_Dragoon, counter, -1);
        StrategyEngine::mainArmyGoals(goals, -1, UnitTypes::Protoss_Zealot, counter, -1);
        StrategyEngine::insertUpgradeGoal(goals, 4, UnitTypes::Protoss_Zealot, upgrade(UpgradeTypes::Protoss_Ground_Weapons));
    }
}

void PvZ::updateProduction(Plays &plays, PrioritizedProductionGoals &goals, MineralReservations &reservations)
{
    // These three steps run before the island check, so reserved minerals, the natural and the
    // Lurker defence are handled even in a frame that ends there.
    reserveMineralsWhenMinedOut(reservations);
    naturalExpansion(plays, goals);
    lurkerDefense(goals);
    if (islandExpansionGoals(plays, goals)) return;

    ArmyCounts a{mainArmyCount(plays, UnitTypes::Protoss_Zealot), mainArmyCount(plays, UnitTypes::Protoss_Dragoon),
                 mainArmyCount(plays, UnitTypes::Protoss_Dark_Templar), own(UnitTypes::Protoss_Corsair),
                 incomplete(UnitTypes::Protoss_Dark_Templar) + incomplete(UnitTypes::Protoss_Zealot) +
                     incomplete(UnitTypes::Protoss_Dragoon) + incomplete(UnitTypes::Protoss_Corsair)};
    // Gas steals are handled only when there is neither a forge opening nor a ready wall.
    if (!forgeOpeningOrWallReady()) handleGasSteal(goals, a.zealots);

    switch (ourStrategy)
    {
    case EarlyGameDefense: add(goals, 90, "SE", UnitTypes::Protoss_Zealot, -1, 2); return;
    case AntiAllIn:
        antiAllIn(goals, a);
        // The cannons wait until Dragoon range is being researched, so that they do not take
        // minerals from the first Zealots.
        if (upgrading(UpgradeTypes::Singularity_Charge)) antiSneakAttackCannons(goals);
        return;
    case AntiSunkenContain: antiSunkenContain(plays, goals); return;
    case SairSpeedlot: sairSpeedlot(plays, goals, a, enemyStrategy); return;
    case FFEDragoons: ffeDragoons(plays, goals, a, enemyStrategy); return;
    case FastExpansion:
        fastExpansion(goals, a);
        upgradeGoals(goals);
        antiSneakAttackCannons(goals);
        return;
    case Defensive:
    case Normal:
        if (defensiveOrNormal(plays, goals, a)) antiSneakAttackCannons(goals);
        return;
    case MidGame:
        midGame(plays, goals, a);
        upgradeGoals(goals);
        antiSneakAttackCannons(goals);
        return;
    }
}
