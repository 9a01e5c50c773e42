// When and where the engines expand beyond the natural, which expansion plays they give up, and the
// natural and island expansions they ask for by their own rules.
#include "strategy/StrategyEngine.h"

#include "combat/UnitCluster.h"
#include "combat/UnitSquad.h"
#include "economy/Builder.h"
#include "economy/Workers.h"
#include "map/Base.h"
#include "map/Map.h"
#include "map/MapSpecificOverride.h"
#include "map/PathFinding.h"
#include "map/PlayerBases.h"
#include "placement/BuildingPlacement.h"
#include "plays/Director.h"
#include "plays/Elevator.h"
#include "plays/MainArmyPlay.h"
#include "plays/TakeExpansion.h"
#include "shell/Config.h"
#include "shell/FrameCounter.h"
#include "strategy/EnemyValue.h"
#include "units/Players.h"
#include "units/Units.h"

#include <BWAPI/Game.h>
#include <BWAPI/Player.h>
#include <BWAPI/Unit.h>

#include <algorithm>
#include <climits>
#include <typeinfo>
#include <vector>

using namespace BWAPI;

namespace
{
    PlayerBases &ourBases() { return Map::getPlayerBases(BroodwarPtr->self()); }

    int threatAt(Base *base) { return EnemyValue::atBase(base, EnemyValue::threatensExpansion); }

    int dragoonValue() { return EnemyValue::fullValue(UnitTypes::Protoss_Dragoon); }

    // A Probe needs this long to clear the neutral off a depot spot. A neutral it cannot hurt takes
    // for ever.
    int framesToKill(Unit neutral)
    {
        const UnitType type = neutral->getType();
        // Hit points cannot be read reliably for a unit out of sight, so the type's maximum stands
        // in for them.
        const int hitPoints = neutral->isVisible() ? neutral->getHitPoints() : type.maxHitPoints();
        const int damage = Players::damage(BroodwarPtr->self(), neutral->getPlayer(), UnitTypes::Protoss_Probe, type);
        if (damage <= 0) return INT_MAX;
        // A Probe strikes once in 22 frames: 1500 hit points at 5 damage take 6600 frames. The
        // early return above also keeps a zero damage out of this division.
        return hitPoints * 22 / damage;
    }

    bool isMineralField(UnitType type) { return type.getID() >= 176 && type.getID() <= 178; }

    // The first island play waits on a neutral on its depot spot that takes long to clear.
    bool islandLongBlocked(TakeIslandExpansion &island)
    {
        // The first blocker that still exists decides alone. At 5 damage a hit the limit of 750
        // frames is reached from 171 hit points on.
        for (const Unit neutral : island.base->depotSpotBlockers)
        {
            if (!neutral || !neutral->exists()) continue;
            return !isMineralField(neutral->getType()) && framesToKill(neutral) >= 750;
        }
        return false;
    }

    bool hasExistingBlocker(const Base *base)
    {
        return std::any_of(base->depotSpotBlockers.begin(), base->depotSpotBlockers.end(),
                           [](Unit u) { return u && u->exists(); });
    }

    bool hasStaticDefenceSpots(Base *base)
    {
        const BaseStaticDefenseLocations &defence = BuildingPlacement::getBaseStaticDefenseLocations(base);
        return defence.pylon.isValid() && defence.pylon != TilePosition(1000, 1000) && !defence.cannons.empty();
    }

    // The most free mining slots of one of our bases beyond the threshold, 0 at least.
    int excessSlots(int groundPlays)
    {
        // Two running ground plays give a threshold of 5, or 8 against a contained Terran. A base
        // with 9 free slots then yields an excess of 4 or 1.
        int threshold = groundPlays + 3;
        if (BroodwarPtr->enemy()->getRace() == Races::Terran && Director::enemyContained) threshold += 3;
        int excess = 0;
        for (Base *base : ourBases().ownedBases)
            excess = std::max(excess, Workers::availableMineralAssignments(base, 2) - threshold);
        return excess;
    }

    // Tells whether a base without gas may be taken. A mineral bank short of gas rules it out
    // before anything else, and more than 1500 gas allows it. Otherwise each dry base still rich
    // in minerals cancels three bases with gas: 6 against 1 gives 3 and passes, 5 against 1 gives
    // 2 and does not.
    bool gasOptional(bool banked)
    {
        if (banked) return false;
        if (BroodwarPtr->self()->gas() > 1500) return true;
        int withGas = 0, dryButMineralRich = 0;
        for (Base *base : ourBases().ownedBases)
        {
            if (base->gasLeft > 0)
                ++withGas;
            else if (base->mineralsLeft > 1000)
                ++dryButMineralRich;
        }
        return withGas - 3 * dryButMineralRich > 2;
    }

    // Nearest to our main by approximate straight distance. Without a main it returns null before
    // writing `distance`, so a caller that reads it must set it beforehand.
    Base *closestIslandCandidate(int *distance)
    {
        Base *main = ourBases().main;
        Base *best = nullptr;
        int bestDistance = INT_MAX;
        if (!main) return nullptr;
        for (Base *base : ourBases().islandExpansions)
        {
            const int d = main->centre.getApproxDistance(base->centre);
            if (d < bestDistance)
            {
                bestDistance = d;
                best = base;
            }
        }
        if (distance) *distance = bestDistance;
        return best;
    }

    bool hasTakeExpansionAt(StrategyEngine::Plays &plays, TilePosition depot)
    {
        return std::any_of(plays.begin(), plays.end(), [depot](const auto &play) {
            const auto *take = dynamic_cast<TakeExpansion *>(play.get());
            return take && take->depotTile == depot;
        });
    }
}

// Mopping up counts as forward at once. An attack counts when its leading cluster's vanguard is
// far enough from home, or when that cluster has no vanguard unit. The typeid comparisons demand
// the exact class, so a play merely derived from AttackEnemyBase gives false.
bool StrategyEngine::isMainArmyForward(Plays &plays)
{
    MainArmyPlay *main = Director::getMainArmyPlay(plays);
    if (!main) return false;
    if (typeid(*main) == typeid(MopUp)) return true;
    if (typeid(*main) != typeid(AttackEnemyBase)) return false;
    const auto squad = main->getSquad();
    const auto cluster = squad ? squad->vanguardCluster : nullptr;
    if (!cluster) return false;
    if (!cluster->vanguard) return true;
    const bool backdoor = Map::mapSpecificOverride && Map::mapSpecificOverride->hasBackdoorNatural();
    // Distance is measured from the natural, except on maps with a backdoor natural, where the
    // main is the reference.
    Base *home = backdoor ? ourBases().main : ourBases().natural;
    if (!home) return false;
    const Position at = cluster->vanguard->position;
    const int d = PathFinding::getGroundDistance(home->centre.x, home->centre.y, at.x, at.y, UnitTypes::Protoss_Dragoon);
    // A distance of -1 is accepted as far away; otherwise 640 pixels, or 20 build tiles, are
    // required.
    return d == -1 || d >= 640;
}

// Needs the main army mopping up, or attacking with a leading cluster of at least five units that
// is neither moving nor fleeing.
bool StrategyEngine::isSafeToExpand(Plays &plays)
{
    MainArmyPlay *main = Director::getMainArmyPlay(plays);
    if (!main) return false;
    if (typeid(*main) == typeid(MopUp)) return true;
    if (typeid(*main) != typeid(AttackEnemyBase)) return false;
    const auto squad = main->getSquad();
    const auto cluster = squad ? squad->vanguardCluster : nullptr;
    if (!cluster || cluster->units.size() < 5) return false;
    const Player self = BroodwarPtr->self();
    // Plenty of minerals with hardly any gas passes whatever the cluster is doing, but only after
    // the size test above.
    if (self->minerals() > 500 && self->gas() < 100) return true;
    const bool fleeing = cluster->activity == UnitCluster::Activity::Regrouping && cluster->subActivity == UnitCluster::SubActivity::Flee;
    return cluster->activity != UnitCluster::Activity::Moving && !fleeing;
}

// Ends running expansion plays that no longer fit and starts at most one new play per call. The
// natural is dealt with first, then island plays, then ground plays; each stage may return and so
// hold back the later ones. Plays are not erased here: setting status.complete marks them as
// finished.
void StrategyEngine::updateExpansionPlays(Plays &plays)
{
    const Player self = BroodwarPtr->self();
    PlayerBases &ours = ourBases();
    if (Base *natural = ours.natural)
    {
        // These three tests keep further expansion waiting while the natural is still open: never
        // owned with a single base held, its depot unfinished, or not ours before frame 12000.
        if (natural->ownedSince == -1 && ours.ownedBases.size() == 1) return;
        if (natural->depot && !natural->depot->completed) return;
        if (natural->owner != self && currentFrame < 12000) return;
    }

    std::vector<TakeExpansion *> ground;
    std::vector<TakeIslandExpansion *> islands;
    for (const auto &play : plays)
    {
        // The island test comes first so that a play matching both types is listed only as an
        // island play.
        if (auto *island = dynamic_cast<TakeIslandExpansion *>(play.get()))
            islands.push_back(island);
        else if (auto *take = dynamic_cast<TakeExpansion *>(play.get()))
            ground.push_back(take);
    }

    if (!islands.empty())
    {
        if (!isMainArmyForward(plays))
            for (auto *island : islands)
                if (island->isCancellable()) island->status.complete = true;
        // Only an island stuck behind a slow neutral lets us look for other expansions meanwhile.
        if (!islandLongBlocked(*islands.front())) return;
    }

    const bool banked = self->minerals() > 1500 && self->gas() < 500;
    // A bank sets the excess to 0, so free mining slots neither stop a new expansion nor cancel a
    // running one.
    const int excess = banked ? 0 : excessSlots(int(ground.size()));
    const int idle = Workers::unassignedWorkerCount();

    if (!ground.empty())
    {
        // With ten or more idle workers the running ground plays are kept, whatever the threat,
        // and no other is started.
        if (idle >= 10) return;
        const bool safe = isSafeToExpand(plays);
        // Starting needs an excess of 0, while cancelling needs more than 1, and the running play
        // itself raises the threshold. With no play and 3 free slots the excess is 0 and a play
        // can start; with one play the threshold is 4, so it takes 6 free slots to cancel it. The
        // gap keeps small changes from flipping the decision.
        for (auto *take : ground)
            if (take->isCancellable() && (excess > 1 || !safe || take->enemyValue > 4 * dragoonValue()))
                take->status.complete = true;
        return;
    }

    if (islands.empty() && excess == 0 && currentFrame > 16000 && Units::countAll(UnitTypes::Protoss_Nexus) == 1 &&
        Director::isMainArmyRegroupingInMain())
    {
        // When no island is close enough, control falls through to the ground expansion rules
        // below.
        int distance = INT_MAX;
        Base *island = closestIslandCandidate(&distance);
        if (island && distance < 2500 && isMainArmyForward(plays))
        {
            insertTakeIslandExpansion(plays, island, true, true);
            return;
        }
    }

    const auto &throttle = Config::settings.expandThrottle;
    // While the throttle is active, two owned bases are the limit until its frame is reached.
    if (throttle.enabled && currentFrame < throttle.minFrame && ours.ownedBases.size() >= 2) return;
    if (excess > 0) return;
    if (!isSafeToExpand(plays) && idle < 10) return;

    const bool anyGas = gasOptional(banked);
    // Candidates are tried in list order, and the first to pass every test is taken.
    for (Base *base : ours.groundExpansions)
    {
        if (!anyGas && base->gasLeft <= 0) continue;
        if (hasExistingBlocker(base)) continue;
        // A spot where a depot could not be built before is retried only if it has places for a
        // Pylon and cannons.
        if (base->depotBuildFailed && !hasStaticDefenceSpots(base)) continue;
        const int value = threatAt(base);
        // The same limit as in the cancel test above, so a new play does not start with a threat
        // that would end it on the next call.
        if (value > 4 * dragoonValue()) continue;
        plays.insert(plays.begin(), std::make_shared<TakeExpansion>(base, value));
        return;
    }
}

// Normally this only adds a Nexus goal at key 30. After a failed depot build a TakeExpansion play
// is used instead, and the check by depot tile prevents a second one when this is called
// repeatedly.
void StrategyEngine::takeNaturalExpansion(Plays &plays, PrioritizedProductionGoals &goals)
{
    Base *natural = ourBases().natural;
    if (!natural) return;
    if (natural->depotBuildFailed)
    {
        if (!hasTakeExpansionAt(plays, natural->depotTile)) plays.insert(plays.begin(), std::make_shared<TakeExpansion>(natural, 0));
        return;
    }
    Base *main = ourBases().main;
    // The builder's travel time is estimated from the main's mineral line, or from the natural
    // itself when no main is known.
    const Position from = main ? main->mineralLinePoint : natural->centre;
    const TilePosition depot = natural->depotTile;
    const int builderFrames = BuildingPlacement::builderFrames(from.x, from.y, depot.x, depot.y, UnitTypes::Protoss_Nexus);
    goals[30].emplace_back(std::in_place_type<UnitProductionGoal>, "SE-natural", UnitTypes::Protoss_Nexus,
                           BuildLocation(BuildBlock::Slot{depot, false, true}, builderFrames, 0, 0, false), nullptr);
}

// Leaves the natural alone when a TakeExpansion play covers its depot tile; otherwise its base
// buildings are cancelled directly.
void StrategyEngine::cancelNaturalExpansion(Plays &plays)
{
    Base *natural = ourBases().natural;
    if (!natural || hasTakeExpansionAt(plays, natural->depotTile)) return;
    Builder::cancelBaseBuildings(*natural);
}

// Does nothing while an island play exists. The nearest island candidate is preferred and gets
// workers transferred; the hidden base is the fallback and gets none. Neither play is cancellable,
// so updateExpansionPlays() will not end it when the army falls back.
void StrategyEngine::takeIslandExpansion(Plays &plays)
{
    for (const auto &play : plays)
        if (dynamic_cast<TakeIslandExpansion *>(play.get())) return;
    if (Base *island = closestIslandCandidate(nullptr))
        insertTakeIslandExpansion(plays, island, false, true);
    else if (Base *hidden = Map::getHiddenBase())
        insertTakeIslandExpansion(plays, hidden, false, false);
}

// The play goes directly behind the first Elevator play, so that one keeps its earlier place in
// the list; without an Elevator it goes to the front.
void StrategyEngine::insertTakeIslandExpansion(Plays &plays, Base *base, bool cancellable, bool transferWorkers)
{
    auto at = std::find_if(plays.begin(), plays.end(), [](const auto &play) { return dynamic_cast<Elevator *>(play.get()); });
    at = at == plays.end() ? plays.begin() : at + 1;
    plays.insert(at, std::make_shared<TakeIslandExpansion>(base, cancellable, transferWorkers));
}
