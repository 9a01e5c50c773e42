// The parts of the Zerg matchup's production every strategy shares: the natural, detection
// against Lurkers, remembered sneak attacks, Corsairs against Overlords and Mutalisks, upgrades.
#include "strategy/PvZ.h"

#include "combat/UnitCluster.h"
#include "combat/UnitSquad.h"
#include "map/Base.h"
#include "map/Map.h"
#include "map/MapSpecificOverride.h"
#include "map/PathFinding.h"
#include "map/PlayerBases.h"
#include "plays/MainArmyPlay.h"
#include "shell/FrameCounter.h"
#include "strategy/EnemySightings.h"
#include "strategy/Opponent.h"
#include "units/PlayerGrids.h"
#include "units/Players.h"
#include "units/UnitImpl.h"
#include "units/UpgradeTracker.h"
#include "units/Units.h"

#include <BWAPI/Game.h>
#include <BWAPI/Player.h>

#include <climits>

using namespace BWAPI;

namespace
{
    // Pairs the upgrade with TechTypes::None, because the goal helpers below take one type for
    // upgrades and technologies alike.
    UpgradeOrTechType upgrade(UpgradeType type) { return {type, TechTypes::None}; }

    // The override pointer can be null, so it is tested before the call.
    bool hasBackdoorNatural() { return Map::mapSpecificOverride && Map::mapSpecificOverride->hasBackdoorNatural(); }

    // Returns the earliest attack in list order, subclasses of AttackEnemyBase included, or null.
    // The list keeps ownership, so the pointer is good only as long as the play stays alive.
    AttackEnemyBase *firstAttack(const StrategyEngine::Plays &plays)
    {
        for (const auto &play : plays)
            if (auto *attack = dynamic_cast<AttackEnemyBase *>(play.get())) return attack;
        return nullptr;
    }

    // What the attack says about the natural: take it once the attack is strong and fighting far
    // enough out, cancel it otherwise, and leave it alone while the attack is on its way.
    enum class NaturalCall { Take, Cancel, Wait };

    // The tests run from missing or weak attacks to the state of the leading cluster, and the
    // first that applies decides. A null attack is allowed and cancels.
    NaturalCall callForAttack(const AttackEnemyBase *attack, const Base *natural)
    {
        if (!attack) return NaturalCall::Cancel;
        const auto squad = attack->getSquad();
        const int units = squad ? int(squad->getUnits().size()) : 0;
        // Five units are enough only with a completed Corsair; without one it takes eight. Six
        // units and no Corsair cancel, six units and one Corsair go on to the next tests.
        if (units < 5 || (Units::countCompleted(UnitTypes::Protoss_Corsair) == 0 && units < 8)) return NaturalCall::Cancel;
        const auto cluster = squad->vanguardCluster;
        if (!cluster) return NaturalCall::Cancel;
        if (attack->base)
        {
            // Measured over ground from our natural to the attacked base. With d = 2000 a vanguard
            // distance above 1680 cancels, so the attack must have gained more than a token
            // stretch of the way. A result of -1 means no ground path, and the test is skipped.
            const int d = PathFinding::getGroundDistance(natural->centre.x, natural->centre.y, attack->base->centre.x,
                                                         attack->base->centre.y, UnitTypes::Protoss_Dragoon);
            if (d != -1 && squad->vanguardClusterDistance > d - 320) return NaturalCall::Cancel;
        }
        using Activity = UnitCluster::Activity;
        // Waiting neither takes nor cancels, so a cluster that is merely walking or fleeing does
        // not undo a decision made earlier. Regrouping in any other way falls through to Take.
        if (cluster->activity == Activity::Moving) return NaturalCall::Wait;
        if (cluster->activity == Activity::Regrouping && cluster->subActivity == UnitCluster::SubActivity::Flee) return NaturalCall::Wait;
        return NaturalCall::Take;
    }

    // Prefers our own upgrade tracker for the enemy and asks the BWAPI player only when there is
    // none. Without an enemy player the answer is no.
    bool enemyHasLurkerAspect()
    {
        const Player enemy = BroodwarPtr->enemy();
        if (!enemy) return false;
        const auto &tracker = Players::upgradeTracker(enemy);
        return tracker ? tracker->hasResearched(TechTypes::Lurker_Aspect) : enemy->hasResearched(TechTypes::Lurker_Aspect);
    }

    // More of the known Overlords under the enemy's anti-air than out in the open.
    bool overlordsMostlyCovered()
    {
        // Each Overlord is looked up in the enemy's own anti-air grid and counted on one of two
        // sides. A tie, or no known Overlord at all, gives false.
        const Player enemy = BroodwarPtr->enemy();
        const auto overlords = Units::enemyUnitsByType.find(UnitTypes::Zerg_Overlord);
        if (!enemy || overlords == Units::enemyUnitsByType.end()) return false;
        const RangeGrid &threat = Players::get(enemy).airThreat;
        int covered = 0, uncovered = 0;
        for (const auto &overlord : overlords->second)
        {
            if (!overlord->exists()) continue;
            // Positions are in pixels and the grid is in walk tiles of 8 pixels, so (400, 240)
            // reads cell (50, 30). The bounds test has to come before atWalk; a position outside
            // the grid counts as uncovered.
            const int wx = overlord->position.x / 8, wy = overlord->position.y / 8;
            const bool inside = wx >= 0 && wy >= 0 && wx < threat.width && wy < threat.height;
            if (inside && threat.atWalk(wx, wy) != 0) ++covered;
            else ++uncovered;
        }
        return covered > uncovered;
    }
}

// Takes the natural, cancels its expansion or leaves things as they are. It stops at once when the
// map has no natural for us or the base already has an ownership frame.
void PvZ::naturalExpansion(Plays &plays, PrioritizedProductionGoals &goals) const
{
    const Base *natural = Map::getPlayerBases(BroodwarPtr->self()).natural;
    if (!natural || natural->ownedSince != -1) return;

    if (hasBackdoorNatural())
    {
        // A backdoor natural is decided before our strategy is looked at: more than 450 minerals
        // or a third Dragoon is enough. This branch never cancels, so minerals dropping back under
        // the limit do not withdraw an expansion already begun.
        if (BroodwarPtr->self()->minerals() > 450 || Units::countAll(UnitTypes::Protoss_Dragoon) > 2) takeNaturalExpansion(plays, goals);
        return;
    }

    switch (ourStrategy)
    {
    case SairSpeedlot:
    case FFEDragoons: return;  // the forge expansion play takes it
    case FastExpansion: takeNaturalExpansion(plays, goals); return;
    case Normal:
    // Only these two strategies tie the natural to the state of the first attack.
    case MidGame:
        switch (callForAttack(firstAttack(plays), natural))
        {
        case NaturalCall::Take: takeNaturalExpansion(plays, goals); return;
        case NaturalCall::Cancel: cancelNaturalExpansion(plays); return;
        case NaturalCall::Wait: return;
        }
        return;
    // Strategies not named above withdraw a planned natural each time this runs.
    default: cancelNaturalExpansion(plays); return;
    }
}

// Asks for a single Observer. Both branches of lurkerDefense use it, so they share one priority
// and label.
void PvZ::observerGoal(PrioritizedProductionGoals &goals)
{
    goals[80].emplace_back(std::in_place_type<UnitProductionGoal>, "SE", UnitTypes::Protoss_Observer, 1, 1);
}

// Detection comes in two forms: cannons timed by earlier games, and one Observer. Once an Observer
// is counted, neither is asked for any more.
void PvZ::lurkerDefense(PrioritizedProductionGoals &goals) const
{
    if (Units::countAll(UnitTypes::Protoss_Observer) > 0) return;
    // One sign is enough: an egg, a Lurker or the finished research.
    const bool lurkersExpected = EnemySightings::sighted(UnitTypes::Zerg_Lurker_Egg) || EnemySightings::sighted(UnitTypes::Zerg_Lurker) ||
                                 enemyHasLurkerAspect();

    if (!forgeOpeningOrWallReady())
    {
        // A remembered frame of 9000 starts the cannons at 8500. INT_MAX, like anything from 12000
        // up, asks for none.
        const int lurkerFrame = Opponent::minValueInRecentGames("firstLurkerAtOurMain", INT_MAX, 20, 0);
        // Cannons up a little before the Lurkers arrived in recent games.
        if (lurkerFrame < 12000) defensiveCannons(goals, true, lurkerFrame - 500, 2);
        // With a second gas, or a second Nexus after frame 10000, the Observer is requested even
        // without a sign of Lurkers. The return keeps the last line from adding the same goal
        // again.
        if (Units::countCompleted(UnitTypes::Protoss_Assimilator) > 1 ||
            (Units::countCompleted(UnitTypes::Protoss_Nexus) > 1 && currentFrame > 10000))
        {
            observerGoal(goals);
            return;
        }
    }
    // Reached with a forge opening or wall, or while the economy is still too small for an
    // Observer on suspicion.
    if (lurkersExpected) observerGoal(goals);
}

// Guards only the first 10000 frames, and only while no forge opening or wall does the job.
void PvZ::antiSneakAttackCannons(PrioritizedProductionGoals &goals) const
{
    if (forgeOpeningOrWallReady() || currentFrame > 10000) return;
    // Frame 0 lets the cannons start right away, and the main choke is left out in favour of three
    // spots in the main.
    if (sneakFrame() <= 10000) defensiveCannons(goals, false, 0, 3);
}

// Returns how many more Corsairs to build, not a total. Six known Mutalisks and four Corsairs of
// ours give 3 - 4 + 7 = 6; halving rounds down, so five Mutalisks add 2. Each Corsair we add
// lowers the result until it reaches zero.
int PvZ::corsairsWanted(const Plays &plays)
{
    const int n = Units::enemyUnitCountOfType(UnitTypes::Zerg_Mutalisk) / 2 - Units::countAll(UnitTypes::Protoss_Corsair) + 7;
    if (n <= 0) return 0;
    // Dark Templar in the main army, or any Mutalisk sighting, make Corsairs worthwhile however
    // well the Overlords are covered, so both are tested before the cover.
    if (mainArmyCount(plays, UnitTypes::Protoss_Dark_Templar) > 0) return n;
    if (EnemySightings::sighted(UnitTypes::Zerg_Mutalisk)) return n;
    // Overlords under their own anti-air are no prey.
    return overlordsMostlyCovered() ? 0 : n;
}

// The first two goals and the last are tied to a unit count: five Zealots, two Dragoons, five
// Corsairs. The two flags of unitUpgradeGoal say whether a completed unit and the research
// building are required.
void PvZ::upgradeGoals(PrioritizedProductionGoals &goals)
{
    insertUpgradeGoal(goals, 5, UnitTypes::Protoss_Zealot, upgrade(UpgradeTypes::Leg_Enhancements));
    insertUpgradeGoal(goals, 2, UnitTypes::Protoss_Dragoon, upgrade(UpgradeTypes::Singularity_Charge));
    unitUpgradeGoal(goals, false, upgrade(UpgradeTypes::Gravitic_Drive), UnitTypes::Protoss_Shuttle, true);
    unitUpgradeGoal(goals, true, upgrade(UpgradeTypes::Carrier_Capacity), UnitTypes::Protoss_Carrier, false);
    // Observer speed waits for a third completed Assimilator.
    if (Units::countCompleted(UnitTypes::Protoss_Assimilator) > 2)
        unitUpgradeGoal(goals, false, upgrade(UpgradeTypes::Gravitic_Boosters), UnitTypes::Protoss_Observer, false);
    groundUpgradeGoals(goals);
    // Skipped while a level is being researched, so the next one is not requested on top of it.
    if (Units::upgradesInProgress.count(UpgradeTypes::Protoss_Air_Weapons) == 0)
        insertUpgradeGoal(goals, 5, UnitTypes::Protoss_Corsair, upgrade(UpgradeTypes::Protoss_Air_Weapons));
}
