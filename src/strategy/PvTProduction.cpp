// The PvT engine's goals: Dragoons first, cannons and Zealots against early Marines, an Observer
// when the enemy can hide units, Zealots against massed tanks, a Shuttle and Arbiters late.
#include "strategy/PvT.h"

#include "combat/UnitSquad.h"
#include "map/Base.h"
#include "map/Map.h"
#include "map/MapSpecificOverride.h"
#include "map/PlayerBases.h"
#include "economy/Workers.h"
#include "plays/Director.h"
#include "plays/ForgeFastExpand.h"
#include "plays/MainArmyPlay.h"
#include "shell/FrameCounter.h"
#include "strategy/PvTCounts.h"
#include "units/Players.h"
#include "units/Units.h"

#include <BWAPI/Game.h>
#include <BWAPI/Player.h>

#include <algorithm>
#include <typeinfo>

using namespace BWAPI;

namespace
{
    namespace UT = BWAPI::UnitTypes;

    // Upgrades and techs travel in one pair type; the half that is not meant holds None.
    UpgradeOrTechType upgrade(UpgradeType type) { return {type, TechTypes::None}; }
    UpgradeOrTechType tech(TechType type) { return {UpgradeTypes::None, type}; }

    // Goals under the same key keep the order in which they were added. A count of -1 sets no
    // fixed number, as in the standing Dragoon order.
    void add(PrioritizedProductionGoals &goals, int key, const char *label, UnitType type, int count, int producerLimit)
    {
        goals[key].emplace_back(std::in_place_type<UnitProductionGoal>, label, type, count, producerLimit);
    }

    bool holdsPlay(const StrategyEngine::Plays &plays, bool (*matches)(const PlayItem &))
    {
        return std::any_of(plays.begin(), plays.end(), [&](const auto &play) { return matches(*play); });
    }
    bool isForgeFastExpand(const PlayItem &play) { return dynamic_cast<const ForgeFastExpand *>(&play); }
    // The cast also accepts classes derived from AttackEnemyBase, while MopUp below is compared by
    // exact type, so a class derived from MopUp would not count as the army being out.
    bool isAttackEnemyBase(const PlayItem &play) { return dynamic_cast<const AttackEnemyBase *>(&play); }
    // The main army is out: attacking a base, or hunting buildings while no enemy base is known.
    bool isArmyOut(const PlayItem &play) { return isAttackEnemyBase(play) || typeid(play) == typeid(MopUp); }

    Player self() { return BroodwarPtr->self(); }
    Player enemy() { return BroodwarPtr->enemy(); }

    bool enemyHasResearched(TechType type)
    {
        const Player player = enemy();
        return player && Players::upgradeTracker(player)->hasResearched(type);
    }

    // A detector already walks with the main army.
    bool mainArmyHasDetector(const StrategyEngine::Plays &plays)
    {
        const MainArmyPlay *main = Director::getMainArmyPlay(plays);
        const auto squad = main ? main->getSquad() : nullptr;
        return squad && !squad->detectors.empty();
    }

    // The priority key of an Observer we need now, or 0 for none.
    int detectionKey()
    {
        // Signs of cloaking count at any time, even on one base; every later rule waits for a
        // second completed Nexus.
        if (Units::hasSeenEnemyType(UT::Terran_Control_Tower) || enemyHasResearched(TechTypes::Cloaking_Field)) return 50;
        if (Units::countCompleted(UT::Protoss_Nexus) < 2) return 0;
        if (Units::hasSeenEnemyType(UT::Terran_Vulture_Spider_Mine)) return 50;
        const bool mechSeen = Units::hasSeenEnemyType(UT::Terran_Siege_Tank_Tank_Mode) ||
                              Units::hasSeenEnemyType(UT::Terran_Siege_Tank_Siege_Mode) || Units::hasSeenEnemyType(UT::Terran_Vulture);
        // Seen mech only brings the Observer forward: at frame 12000 a known Vulture gives 80 and
        // no mech gives 0, while past 14000 the key is 80 either way.
        if (currentFrame > 10000 && mechSeen) return 80;
        return currentFrame > 14000 ? 80 : 0;
    }

    // The two tank modes are separate unit types, so both are added; a tank that sieges up then
    // leaves the total unchanged.
    int enemyTanks()
    {
        return Units::enemyUnitCountOfType(UT::Terran_Siege_Tank_Tank_Mode) + Units::enemyUnitCountOfType(UT::Terran_Siege_Tank_Siege_Mode);
    }
}

void PvT::naturalExpansion(Plays &plays, PrioritizedProductionGoals &goals) const
{
    // An ownedSince other than -1 means the natural has already been taken once, and this method
    // then neither takes nor cancels it, even if the base was lost since.
    const Base *natural = Map::getPlayerBases(self()).natural;
    if (!natural || natural->ownedSince != -1) return;

    // A backdoor natural is settled before the strategy is looked at, so even the defensive
    // strategies may take it and none cancels it here. Exactly 450 minerals with one Dragoon still
    // waits; 451 minerals or a second Dragoon starts it.
    const bool backdoor = Map::mapSpecificOverride && Map::mapSpecificOverride->hasBackdoorNatural();
    if (backdoor)
    {
        if (self()->minerals() > 450 || Units::countAll(UT::Protoss_Dragoon) >= 2) takeNaturalExpansion(plays, goals);
        return;
    }

    switch (ourStrategy)
    {
    case ForgeExpandGoons: return;  // the forge expansion takes the natural itself
    case EarlyGameDefense:
    case AntiMarineRush:
    case Defensive: cancelNaturalExpansion(plays); return;
    case OurFastExpansion: takeNaturalExpansion(plays, goals); return;
    // OurNormal and MidGame end up here. The expansion follows the army: it is taken while the
    // army is out and cancelled when the army is called home before the natural is ours.
    default:
        if (holdsPlay(plays, isArmyOut)) takeNaturalExpansion(plays, goals);
        else cancelNaturalExpansion(plays);
    }
}

void PvT::detectionGoal(Plays &plays, PrioritizedProductionGoals &goals)
{
    // An Observer in production or a detector already in the squad is enough, so the goal is not
    // repeated while the first one is on its way.
    if (PvTCounts::incomplete(UT::Protoss_Observer) >= 1) return;
    if (mainArmyHasDetector(plays)) return;
    const int key = detectionKey();
    if (key) add(goals, key, "SE-detection", UT::Protoss_Observer, 1, 1);
}

void PvT::midGameArmyGoals(PrioritizedProductionGoals &goals, int zealots, int dragoons, int inProduction)
{
    // Army production grows with income: 36 mineral workers and 2 units in production give 6 - 2 =
    // 4. The division rounds down, so 35 workers give 3. The counter goes below zero when more is
    // in production than the workers support.
    int counter = Workers::mineralWorkerCount / 6 - inProduction;
    const int tanks = enemyTanks();
    if (tanks > 2)
    {
        // Zealots close on tanks that Dragoons cannot reach; against Vultures they are wasted.
        int want = std::min(3 * tanks, 3 * dragoons / 2);
        // With 4 tanks and 10 Dragoons the target is min(12, 15) = 12 Zealots; a fifth Vulture
        // lowers it to min(8, 10) = 8. An army of 6 Zealots is then short by 6 or by 2. The
        // Dragoon terms keep Zealots in proportion, and without Dragoons the target is 0.
        if (Units::enemyUnitCountOfType(UT::Terran_Vulture) > tanks) want = std::min(2 * tanks, dragoons);
        if (want > zealots) mainArmyGoals(goals, want - zealots, UT::Protoss_Zealot, counter, -1);
        insertUpgradeGoal(goals, 0, UT::Protoss_Zealot, upgrade(UpgradeTypes::Leg_Enhancements));
    }
    // These two calls come after the Zealots against tanks, so that shortfall is put to the same
    // counter first, then Dragoons, then further Zealots.
    mainArmyGoals(goals, -1, UT::Protoss_Dragoon, counter, -1);
    mainArmyGoals(goals, -1, UT::Protoss_Zealot, counter, -1);
}

// Used by the normal and mid-game strategies. ForgeExpandGoons and EarlyGameDefense insert
// Singularity Charge on their own, at key 1 instead of 0.
void PvT::upgradeGoals(PrioritizedProductionGoals &goals)
{
    insertUpgradeGoal(goals, 0, UT::Protoss_Dragoon, upgrade(UpgradeTypes::Singularity_Charge));
    insertUpgradeGoal(goals, 6, UT::Protoss_Zealot, upgrade(UpgradeTypes::Leg_Enhancements));
    unitUpgradeGoal(goals, false, upgrade(UpgradeTypes::Gravitic_Boosters), UT::Protoss_Observer, false);
    unitUpgradeGoal(goals, false, upgrade(UpgradeTypes::Gravitic_Drive), UT::Protoss_Shuttle,
                    Units::countCompleted(UT::Protoss_Assimilator) < 3);
    unitUpgradeGoal(goals, true, upgrade(UpgradeTypes::Carrier_Capacity), UT::Protoss_Carrier, false);
    unitUpgradeGoal(goals, false, upgrade(UpgradeTypes::Khaydarin_Core), UT::Protoss_Arbiter, false);
    unitUpgradeGoal(goals, false, tech(TechTypes::Stasis_Field), UT::Protoss_Arbiter, false);
    groundUpgradeGoals(goals);
}

void PvT::updateProduction(Plays &plays, PrioritizedProductionGoals &goals, MineralReservations &reservations)
{
    // The minerals, the natural and detection are handled under every strategy, so they come
    // before the switch and before the early return for islands.
    reserveMineralsWhenMinedOut(reservations);
    naturalExpansion(plays, goals);
    detectionGoal(plays, goals);
    // When the island goals take over, the army and upgrade goals below are skipped for this call.
    if (islandExpansionGoals(plays, goals)) return;

    int zealots = mainArmyCount(plays, UT::Protoss_Zealot);
    const int dragoons = mainArmyCount(plays, UT::Protoss_Dragoon);
    const int inProduction = PvTCounts::gatewayUnitsInProduction();
    // Gas steal handling is left out while a forge expansion play is present.
    if (!holdsPlay(plays, isForgeFastExpand)) handleGasSteal(goals, zealots);

    switch (ourStrategy)
    {
    case ForgeExpandGoons:
        add(goals, 90, "SE", UT::Protoss_Dragoon, -1, -1);
        insertUpgradeGoal(goals, 1, UT::Protoss_Dragoon, upgrade(UpgradeTypes::Singularity_Charge));
        break;
    case EarlyGameDefense:
        oneGateCoreGoal(goals, dragoons, zealots, 1);
        insertUpgradeGoal(goals, 1, UT::Protoss_Dragoon, upgrade(UpgradeTypes::Singularity_Charge));
        break;
    // A change of enemy strategy at frame 5000 keeps the wanted cannons at 0 up to frame 5120;
    // from 5121 on two are wanted.
    case AntiMarineRush:
    {
        // No new cannons while the enemy strategy is fresh: it may change back at once.
        const int wanted = enemyStrategyChangeFrame < currentFrame - 120 ? 2 : 0;
        const int cannons = mainBaseCannons(goals, wanted);
        // Each ready cannon stands for two Zealots.
        const int missing = std::max(0, (dragoons < 3 ? 3 : 2) - 2 * cannons - zealots);
        // With 2 Dragoons, 1 cannon and no Zealots, 3 - 2 - 0 = 1 Zealot is missing. A third
        // Dragoon lowers the base to 2, and the same cannon covers it. The floor of 0 keeps
        // surplus cannons from giving a negative number.
        antiRushGoals(goals, dragoons, zealots, missing, 1);
        break;
    }
    case OurFastExpansion:
    case Defensive:
    case OurNormal:
    {
        // Aims at two Gateway units in production at once: one under way leaves 1, three leave -1.
        int counter = 2 - inProduction;
        mainArmyGoals(goals, -1, UT::Protoss_Dragoon, counter, -1);
        upgradeGoals(goals);
        break;
    }
    case MidGame:
        // One Shuttle, and only against mech with few Goliaths and Marines, since both can shoot
        // at air units.
        if (Units::countAll(UT::Protoss_Shuttle) == 0 && enemyStrategy == MidGameMech &&
            Units::enemyUnitCountOfType(UT::Terran_Goliath) < 2 && Units::enemyUnitCountOfType(UT::Terran_Marine) < 10)
            add(goals, 50, "SE", UT::Protoss_Shuttle, 1, 1);
        // Arbiters wait for a third completed Nexus and are asked for singly until two exist,
        // counting unfinished ones.
        if (Units::countAll(UT::Protoss_Arbiter) < 2 && Units::countCompleted(UT::Protoss_Nexus) > 2)
            add(goals, 80, "SE", UT::Protoss_Arbiter, 1, 1);
        midGameArmyGoals(goals, zealots, dragoons, inProduction);
        upgradeGoals(goals);
        break;
    default: break;
    }
}
