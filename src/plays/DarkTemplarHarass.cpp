/*
 * Steers each Dark Templar on its own, choosing afresh every frame between a nearby kill, the way
 * to an enemy base and the targets found there. Danger from Observers or cannons rules out those
 * attacks but not the travelling, during which moveToBase may still strike what blocks the way.
 * Target choices all go through findHarassTarget, which applies the common exclusions and takes an
 * extra filter for the special cases. Nothing is remembered between frames except the units held,
 * so a destination can change at any time.
 */
#include "plays/DarkTemplarHarass.h"

#include "map/Base.h"
#include "map/Choke.h"
#include "map/Map.h"
#include "map/PathFinding.h"
#include "map/PlayerBases.h"
#include "plays/PlaySupport.h"
#include "shell/FrameCounter.h"
#include "shell/Geo.h"
#include "units/MyUnitImpl.h"
#include "units/Players.h"
#include "units/Units.h"

#include <BWAPI/Game.h>
#include <BWAPI/Player.h>
#include <BWEM/Map.h>

#include <algorithm>

using namespace BWAPI;

namespace
{
    const UnitType darkTemplar = UnitTypes::Protoss_Dark_Templar;

    // Converts pixels to walk tiles of 8 pixels. The result is null where the map assigns no area.
    const BWEM::Area *areaAt(Position p) { return BWEM::Map::Instance().GetArea(WalkPosition(p.x / 8, p.y / 8)); }

    std::vector<std::shared_ptr<UnitImpl>> enemiesOfType(UnitType type)
    {
        const auto found = Units::enemyUnitsByType.find(type);
        if (found == Units::enemyUnitsByType.end()) return {};
        return {found->second.begin(), found->second.end()};
    }

    std::vector<std::shared_ptr<UnitImpl>> allEnemies() { return {Units::enemyUnits.begin(), Units::enemyUnits.end()}; }

    // Counts every Observer on record, however long ago it was seen; isFreshObserver is the
    // stricter test.
    bool anyEnemyObserverKnown()
    {
        const auto found = Units::enemyUnitsByType.find(UnitTypes::Protoss_Observer);
        return found != Units::enemyUnitsByType.end() && !found->second.empty();
    }

    // An Observer that is there now: it exists and was seen within the last 120 frames.
    bool isFreshObserver(const std::shared_ptr<UnitImpl> &observer)
    {
        return observer->exists() && observer->lastSeenFrame >= currentFrame - 120;
    }

    bool cannonGuards(const std::shared_ptr<UnitImpl> &cannon, const Base &base)
    {
        // A cannon due within 120 frames already counts as a guard, since it could be finished by
        // the time a templar arrives.
        const bool standsSoon = cannon->completed ||
                                (cannon->estimatedCompletionFrame <= currentFrame + 120);
        return standsSoon && areaAt(cannon->position) == base.area;
    }

    // Unlike cannonGuards, this looks at the templar's present surroundings, so a cannon counts
    // only once completed.
    bool threatened(const MyUnitImpl &templar)
    {
        for (const auto &observer : enemiesOfType(UnitTypes::Protoss_Observer))
            if (isFreshObserver(observer) && templar.getDistance(observer) < 480) return true;
        for (const auto &cannon : enemiesOfType(UnitTypes::Protoss_Photon_Cannon))
            if (cannon->completed && templar.getDistance(cannon) < 256) return true;
        return false;
    }
}

void DarkTemplarHarass::addUnit(const std::shared_ptr<MyUnitImpl> &unit)
{
    units.insert(unit);
    PlayItem::addUnit(unit);
}

void DarkTemplarHarass::removeUnit(const std::shared_ptr<MyUnitImpl> &unit)
{
    units.erase(unit);
    PlayItem::removeUnit(unit);
}

void DarkTemplarHarass::disband(const UnitCallback &, const UnitCallback &moveCallback)
{
    // Iterates over a copy, because a callback that leads to removeUnit() would erase from the set
    // during the loop.
    const auto held = units;
    for (const auto &unit : held) moveCallback(unit);
}

void DarkTemplarHarass::update()
{
    status.unitRequirements.emplace_back(10, darkTemplar, PlaySupport::myMainCentre(), true);
    const auto held = units;
    // A templar without a game unit or aboard a transport cannot carry out orders and is skipped.
    for (const auto &templar : held)
        if (templar->gameUnit && !PlaySupport::isLoaded(*templar)) executeUnit(templar);
}

bool DarkTemplarHarass::isSafePath(Position from, Position to)
{
    for (const BWEM::ChokePoint *chokePoint : PathFinding::getChokePath(from.x, from.y, to.x, to.y, darkTemplar))
    {
        // Only chokes up to 300 pixels wide are checked, and only at their centre; a wider one
        // leaves room to pass around detection. A route without chokes passes.
        const Choke *choke = Map::chokeOf(chokePoint);
        if (choke && choke->width < 301 && PlaySupport::enemyDetection(choke->centre) > 0) return false;
    }
    return true;
}

Base *DarkTemplarHarass::chooseHarassBase(const MyUnitImpl &templar)
{
    const Player enemy = PlaySupport::enemy();
    const Base *enemyMain = enemy ? Map::getPlayerBases(enemy).main : nullptr;
    const bool observerKnown = anyEnemyObserverKnown();
    const auto cannons = enemiesOfType(UnitTypes::Protoss_Photon_Cannon);
    const auto observers = enemiesOfType(UnitTypes::Protoss_Observer);
    const auto probes = enemiesOfType(UnitTypes::Protoss_Probe);

    Base *best = nullptr;
    int bestScore = 0;
    for (Base *base : Map::getEnemyBases(BroodwarPtr->self()))
    {
        // Islands cannot be reached on foot, and a base whose depot is unknown or unfinished is
        // passed over.
        if (base->island || !base->depot || !base->depot->completed) continue;
        if (std::any_of(cannons.begin(), cannons.end(), [&](const auto &c) { return cannonGuards(c, *base); })) continue;
        if (observerKnown)
        {
            // Once any Observer is known, the enemy main is ruled out altogether, while other
            // bases drop out only if a recently seen Observer is in their area or within 320
            // pixels of their centre.
            if (base == enemyMain) continue;
            const bool watched = std::any_of(observers.begin(), observers.end(), [&](const auto &o) {
                return isFreshObserver(o) && (areaAt(o->position) == base->area ||
                                              o->getDistanceToPosition(base->centre.x, base->centre.y) < 320);
            });
            if (watched) continue;
        }
        if (!isSafePath(templar.position, base->centre)) continue;

        const auto probesThere = std::count_if(probes.begin(), probes.end(), [&](const auto &p) {
            return p->exists() && areaAt(p->position) == base->area;
        });
        // The lowest score wins and a tie keeps the earlier base. A base 1000 pixels away with
        // five Probes scores 1000 and beats one at 600 with two Probes, which scores 1200.
        int score = templar.getDistanceToPosition(base->centre.x, base->centre.y);
        // A base with workers to kill counts as half as far.
        if (probesThere <= 2) score *= 2;
        if (!best || score < bestScore)
        {
            best = base;
            bestScore = score;
        }
    }
    return best;
}

// Estimates whether the templar can reach and destroy an unfinished building before it completes.
// A completed target fails at once, and so does one with an unknown, negative completion estimate.
bool DarkTemplarHarass::killableBeforeCompletion(const MyUnitImpl &templar, const std::shared_ptr<UnitImpl> &target)
{
    if (target->completed) return false;
    const double speed = darkTemplar.topSpeed();
    const int damage = Players::damage(BroodwarPtr->self(), target->owner, darkTemplar, target->type);
    if (speed <= 0 || damage <= 0) return false; // it could never be killed in time
    const int cooldownLeft = std::max(0, templar.cooldownUntil - currentFrame);
    const int gap = Geo::edgeToEdgeDistance(darkTemplar, templar.position.x, templar.position.y, target->type,
                                            target->position.x, target->position.y);
    // The factor 1.4 allows for a walk longer than the straight gap: 110 pixels at speed 5 count
    // as 30 frames.
    const int travel = int(gap * 1.4 / speed);
    const int hits = (target->hitPoints + target->shields) / damage;
    const int killTime = hits * darkTemplar.groundWeapon().damageCooldown();
    // The weapon cools down while the templar walks, so the longer of the two waits counts, not
    // their sum. At frame 5000, with 10 frames of cooldown, 30 of travel and 60 of killing, the
    // target must be due after frame 5090.
    return currentFrame + std::max(cooldownLeft, travel) + killTime < target->estimatedCompletionFrame;
}

bool DarkTemplarHarass::isCompletedTarget(const MyUnitImpl &, const std::shared_ptr<UnitImpl> &target)
{
    return target->completed;
}

std::shared_ptr<UnitImpl> DarkTemplarHarass::findHarassTarget(const MyUnitImpl &templar,
                                                              const std::vector<std::shared_ptr<UnitImpl>> &candidates,
                                                              int maxDistance, const TargetFilter &filter)
{
    // Among the units not running away if there are any, else among all: the nearest, then the weakest.
    struct Choice
    {
        std::shared_ptr<UnitImpl> unit;
        int distance = 0;
        int health = 0;

        void offer(const std::shared_ptr<UnitImpl> &u, int d, int h)
        {
            // Keeps the current choice unless the new unit is nearer, or equally near with less
            // health and shields; a full tie keeps the first one offered.
            if (unit && (d > distance || (d == distance && h >= health))) return;
            unit = u;
            distance = d;
            health = h;
        }
    };
    Choice steady, runningAway;
    for (const auto &unit : candidates)
    {
        if (!unit->exists() || unit->undetected) continue;
        // Detection or a ground threat alone does not exclude a target; a cloaked templar is in
        // trouble only where both meet.
        if (PlaySupport::enemyDetection(unit->position) > 0 && PlaySupport::enemyGroundThreat(unit->position) > 0) continue;
        if (!templar.canAttack(unit)) continue;
        const int distance = templar.getDistance(unit);
        if (distance > maxDistance) continue;
        if (filter && !filter(templar, unit)) continue;
        // The prediction has to be refreshed before predictedPosition(1) is read below.
        unit->predictPositions();
        const int predicted = templar.getDistance(unit, unit->predictedPosition(1));
        (predicted <= distance ? steady : runningAway).offer(unit, distance, unit->hitPoints + unit->shields);
    }
    // A steady target wins at any distance: one 200 pixels away is preferred to a runner at 50.
    return steady.unit ? steady.unit : runningAway.unit;
}

void DarkTemplarHarass::executeUnit(const std::shared_ptr<MyUnitImpl> &templar)
{
    const bool inDanger = threatened(*templar);
    if (!inDanger)
    {
        // Unfinished cannons come before Probes, because each one that completes would detect and
        // shoot the templar.
        auto target = findHarassTarget(*templar, enemiesOfType(UnitTypes::Protoss_Photon_Cannon), 300, killableBeforeCompletion);
        if (!target) target = findHarassTarget(*templar, enemiesOfType(UnitTypes::Protoss_Probe), 300);
        if (target)
        {
            templar->attack(target);
            return;
        }
    }

    if (Base *base = chooseHarassBase(*templar))
    {
        const TilePosition tile = templar->getTilePosition();
        // Being close to the mineral line is not enough: the templar must also be in the base's
        // area and off narrow chokes, or it would stop to fight in the entrance.
        const bool arrived = templar->getDistanceToPosition(base->mineralLinePoint.x, base->mineralLinePoint.y) < 321 &&
                             !Map::tileSet(Map::narrowChokeTiles, tile.x, tile.y) && areaAt(templar->position) == base->area;
        if (!arrived)
        {
            moveToBase(templar, base);
            return;
        }
    }

    if (!inDanger)
    {
        const auto &self = *templar;
        // The order is the priority: a finished Nexus, an Observatory that can be stopped in time,
        // a Robotics Facility in any state, then any completed unit, then anything left. The first
        // three must lie within 500 pixels; the last two have no limit.
        std::shared_ptr<UnitImpl> target = findHarassTarget(self, enemiesOfType(UnitTypes::Protoss_Nexus), 500, isCompletedTarget);
        if (!target) target = findHarassTarget(self, enemiesOfType(UnitTypes::Protoss_Observatory), 500, killableBeforeCompletion);
        if (!target) target = findHarassTarget(self, enemiesOfType(UnitTypes::Protoss_Robotics_Facility), 500);
        if (!target) target = findHarassTarget(self, allEnemies(), 2147483647, isCompletedTarget);
        if (!target) target = findHarassTarget(self, allEnemies(), 2147483647);
        if (target)
        {
            templar->attack(target);
            return;
        }
    }

    // Reached when there is no base to travel to, or when the templar has arrived but is in danger
    // or finds no target. It then moves on to the first listed ground expansion, if there is one.
    const Player enemy = PlaySupport::enemy();
    if (!enemy) return;
    const auto &expansions = Map::getPlayerBases(enemy).groundExpansions;
    if (!expansions.empty()) moveToBase(templar, expansions.front());
}

void DarkTemplarHarass::moveToBase(const std::shared_ptr<MyUnitImpl> &templar, Base *base)
{
    // Without a grid or a node under the templar, the search for blockers is skipped and the plain
    // move below still applies.
    if (NavGrid *grid = PathFinding::getNavGrid(base->centre.x, base->centre.y))
    {
        const TilePosition tile = templar->getTilePosition();
        const NavGrid::GridNode *node = grid->nodeAt(tile.x, tile.y);
        if (node)
        {
            std::vector<TilePosition> ahead;
            // Holds the templar's own tile and up to two following ones; the chain ends early near
            // the destination.
            for (const NavGrid::GridNode *n = node; n && ahead.size() < 3; n = n->next) ahead.emplace_back(n->x, n->y);
            const bool onNarrowChoke = Map::tileSet(Map::narrowChokeTiles, tile.x, tile.y);
            // Something standing on the way, or within reach at the choke on our side of it.
            const auto onHarassPath = [&](const MyUnitImpl &self, const std::shared_ptr<UnitImpl> &unit) {
                const TilePosition at = unit->getTilePosition();
                if (std::find(ahead.begin(), ahead.end(), at) != ahead.end()) return true;
                if (!onNarrowChoke || !self.isInOurWeaponRange(unit)) return false;
                const NavGrid::GridNode *their = grid->nodeAt(at.x, at.y);
                // Enemies with a higher grid cost than the templar's are ignored here, so it does
                // not stop in the choke to fight units behind it.
                return their && their->cost <= node->cost;
            };
            // The 100 pixel limit and the common exclusions of findHarassTarget apply on top of
            // the path filter.
            if (const auto target = findHarassTarget(*templar, allEnemies(), 100, onHarassPath))
            {
                templar->attack(target);
                return;
            }
        }
    }
    templar->moveTo(base->centre, false);
}
