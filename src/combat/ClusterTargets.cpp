/*
 * Assigns each unit of a cluster an enemy to attack, or none. selectTargets() drops distant
 * enemies, rates the others, and gathers for every ready unit the targets it can get at. The units
 * that can fire soonest then choose first by score, and each choice in range subtracts its
 * expected damage from the shared target entry, so later units pass over enemies already expected
 * to die. Units that are not ready keep their current target and may reserve damage before the
 * others choose. The order matters throughout: distances before priorities, attacker counts before
 * scores.
 */
#include "combat/ClusterTargets.h"

#include "combat/UnitCluster.h"
#include "map/Base.h"
#include "map/Map.h"
#include "map/NavGrid.h"
#include "map/PathFinding.h"
#include "map/PlayerBases.h"
#include "shell/FrameCounter.h"
#include "units/MyUnitImpl.h"
#include "units/Players.h"
#include "units/UnitUtil.h"
#include "units/Units.h"
#include "units/UpgradeTracker.h"

#include <BWAPI/DamageType.h>
#include <BWAPI/Game.h>
#include <BWAPI/Order.h>
#include <BWAPI/Unit.h>
#include <BWAPI/UnitCommand.h>
#include <BWAPI/UnitSizeType.h>
#include <BWEM/Map.h>

#include <algorithm>
#include <cstdlib>
#include <set>
#include <tuple>

using namespace BWAPI;

namespace
{
    // Compared with the distance to the cluster's target, in pixels. Beyond it, buildings and
    // workers that build or repair are rated higher.
    constexpr int farFromTarget = 1500;

    bool isArmed(UnitType type)
    {
        // Carriers, Reavers and Bunkers do their damage through Interceptors, Scarabs and the
        // infantry inside, so BWAPI lists no weapon for the types themselves. The Science Vessel
        // has no weapon either but is rated with the armed types.
        return type.groundWeapon() != WeaponTypes::None || type.airWeapon() != WeaponTypes::None ||
               type == UnitTypes::Protoss_Carrier || type == UnitTypes::Protoss_Reaver ||
               type == UnitTypes::Terran_Science_Vessel || type == UnitTypes::Terran_Bunker;
    }

    TilePosition tileOf(const UnitImpl &unit)
    {
        return unit.buildTile.isValid() ? unit.buildTile : TilePosition(unit.position);
    }

    int groundHeight(const UnitImpl &unit) { return BroodwarPtr->getGroundHeight(tileOf(unit)); }

    int remainingLatency() { return BroodwarPtr->getRemainingLatencyFrames(); }

    // The first rule that matches wins, giving 9 for a plain worker and up to 15 for one that
    // builds or repairs far from the cluster's target.
    int workerPriority(const UnitImpl &unit)
    {
        const Unit game = unit.gameUnit;
        const Order order = game ? game->getOrder() : Orders::None;
        const bool constructing = game && game->isConstructing();
        if ((constructing || order == Orders::Repair) && unit.targetDistanceScratch > farFromTarget) return 15;
        const TilePosition tile = unit.getTilePosition();
        if (Map::tileSet(Map::narrowChokeTiles, tile.x, tile.y)) return 14;
        // An order of Repair implies that game is not null, since a missing unit was given
        // Orders::None above.
        if (order == Orders::Repair && game->getOrderTarget())
        {
            const UnitType repaired = game->getOrderTarget()->getType();
            if (repaired.groundWeapon() != WeaponTypes::None) return 14;
            // The basic Marine range is 4 tiles, or 128 pixels, so a larger value means the range
            // upgrade is done and the Bunker is harder to approach.
            if (repaired == UnitTypes::Terran_Bunker &&
                Players::upgradeTracker(unit.owner)->weaponRange(WeaponTypes::Gauss_Rifle) > 128)
                return 13;
        }
        // In frame 1000 an attack started in frame 905 still counts, one from 904 does not. A
        // negative start frame does not count at any time.
        if (unit.lastAttackStartFrame >= 0 && unit.lastAttackStartFrame > currentFrame - 96) return 11;
        return constructing ? 10 : 9;
    }

    // The order of the tests matters: an unfinished Pylon still rates 5, because its type is
    // checked before its completion.
    int unarmedPriority(const UnitImpl &unit)
    {
        const UnitType type = unit.type;
        if (type.isSpellcaster()) return 10;
        if (type.isResourceDepot()) return 7;
        if (type == UnitTypes::Protoss_Pylon || type == UnitTypes::Zerg_Spawning_Pool || type == UnitTypes::Terran_Factory ||
            type == UnitTypes::Terran_Armory)
            return 5;
        if (type.isAddon()) return 1;
        // A building that is unfinished or has lost its Pylon power does nothing at the moment, so
        // it ranks below the finished ones.
        if (!unit.completed || (type.requiresPsi() && unit.gameUnit && !unit.gameUnit->isPowered())) return 2;
        if (type.gasPrice() > 0) return 4;
        if (type.mineralPrice() > 0) return 3;
        return 1;
    }

    bool hasCompletedDarkTemplar()
    {
        const auto it = Units::myCompletedUnitsByType.find(UnitTypes::Protoss_Dark_Templar);
        return it != Units::myCompletedUnitsByType.end() && !it->second.empty();
    }

    // Areas of our main plus the area of our natural.
    std::set<const BWEM::Area *> ourBaseAreas()
    {
        std::set<const BWEM::Area *> areas;
        const PlayerBases &ours = Map::getPlayerBases(BroodwarPtr->self());
        if (ours.main)
            if (const auto it = Map::baseAreas.find(ours.main); it != Map::baseAreas.end()) areas = it->second;
        // Must follow the assignment above, which replaces the whole set.
        if (ours.natural && ours.natural->area) areas.insert(ours.natural->area);
        return areas;
    }

    // BWEM looks areas up by walk tile, 8 pixels a side.
    const BWEM::Area *areaAt(Position p) { return BWEM::Map::Instance().GetArea(WalkPosition(p.x / 8, p.y / 8)); }

    // The weapon the unit would use on the target's layer, for the damage-type bonus.
    WeaponType weaponAgainst(const MyUnitImpl &unit, const UnitImpl &target)
    {
        if (!target.flying) return unit.groundWeapon();
        // Bunker and Carrier have no air weapon of their own, so the damage type is taken from the
        // Marine and the Interceptor.
        if (unit.type == UnitTypes::Terran_Bunker) return UnitUtil::airWeapon(UnitTypes::Terran_Marine);
        if (unit.type == UnitTypes::Protoss_Carrier) return UnitUtil::airWeapon(UnitTypes::Protoss_Interceptor);
        return UnitUtil::airWeapon(unit.type);
    }

    // Dark Swarm stops ranged hits but not melee or splash, so ranged units skip targets under it,
    // except the Reaver. Melee units skip targets under web or storm, where they would have to
    // step in themselves. Workers skip both.
    bool skipsForLayer(const MyUnitImpl &unit, const ClusterTarget &target, bool ranged)
    {
        if (!ranged && !unit.type.isWorker()) return target.underWebOrStorm;
        if (target.underDarkSwarm && unit.type != UnitTypes::Protoss_Reaver) return true;
        return !ranged && target.underWebOrStorm;
    }

    struct Reachable
    {
        ClusterTarget *target;
        // Pixels still missing to weapon range, 0 when the target is in range.
        int gap;
    };

    // The targets the unit can get at from where it stands, with its gap to each.
    std::vector<Reachable> reachableTargets(const std::shared_ptr<MyUnitImpl> &unit, std::vector<ClusterTarget> &targets,
                                            bool inRangeOnly, int distT, bool &hasHighPriority)
    {
        // The pointers stored here lead into the caller's vector, which must not grow while they
        // are in use.
        std::vector<Reachable> result;
        const bool ranged = isRangedType(unit->type);
        const bool isCannon = unit->type == UnitTypes::Protoss_Photon_Cannon;
        const bool isCorsair = unit->type == UnitTypes::Protoss_Corsair;
        for (ClusterTarget &t : targets)
        {
            const std::shared_ptr<UnitImpl> &enemy = t.unit;
            if (enemy->type == UnitTypes::Zerg_Larva || enemy->type == UnitTypes::Zerg_Egg || enemy->undetected ||
                enemy->predictedHitPoints <= 0 || !unit->canAttack(enemy))
                continue;
            if (skipsForLayer(*unit, t, ranged)) continue;
            const int range = unit->range(enemy);
            // A cannon cannot follow, so its target must be visible and still in range at the
            // position predicted for when the order takes effect.
            if (isCannon &&
                (!t.visible ||
                 unit->getDistance(enemy, enemy->predictedPosition(BroodwarPtr->getLatencyFrames())) > range))
                continue;
            const int d = unit->getDistance(enemy, enemy->estimatedPosition);
            // A distance of 200 with a range of 128 leaves a gap of 72.
            const int gap = std::max(0, d - range);
            if (inRangeOnly && gap > 0) continue;
            // A sieged tank behind a narrow choke is taken only when it can be shot from here, so
            // that units do not file through the choke toward it.
            if (t.tankAcrossChoke && !(gap == 0 && t.visible)) continue;

            // Close to the cluster's target, for Corsairs and for enemies in our base, the chase
            // limits below do not apply.
            bool add = distT <= 500 || isCorsair || t.inOurBase;
            if (!add)
            {
                if (gap > 0)
                {
                    if (!t.visible) continue;
                    // Moving away from us: not worth the chase.
                    if (!enemy->predictedPositions.empty() && enemy->predictedPositions.front().isValid() &&
                        unit->getDistance(enemy, enemy->predictedPositions.front()) > d)
                        continue;
                }
                // The enemy is not behind if it is at least as near to the target as the unit:
                // with the unit at 1200, an enemy at 900 is ahead and one at 1400 behind.
                // Different layers and unknown distances pass as not behind.
                const bool notBehind = unit->flying != enemy->flying || unit->targetDistanceScratch == -1 ||
                                       enemy->targetDistanceScratch == -1 ||
                                       unit->targetDistanceScratch >= enemy->targetDistanceScratch;
                // An enemy behind is worth a shot only from where the unit stands, and then only
                // if its weapon is ready or the enemy can hit it.
                add = notBehind ||
                      (gap == 0 && (unit->cooldownUntil <= currentFrame || unit->isInEnemyWeaponRange(enemy)));
            }
            if (!add) continue;
            result.push_back({&t, gap});
            // Set only by targets that passed all the filters for this unit, and read by
            // makeAttacker().
            if (t.priority > 7) hasHighPriority = true;
        }
        return result;
    }

    ClusterAttacker makeAttacker(const std::shared_ptr<MyUnitImpl> &unit, const std::vector<Reachable> &reachable,
                                 bool hasHighPriority, bool attackingBase, int distT)
    {
        // INT_MAX stands for no target the unit could fire at, which sorts such units last.
        ClusterAttacker attacker{unit, {}, INT_MAX, {}};
        const bool isCannon = unit->type == UnitTypes::Protoss_Photon_Cannon;
        const bool isCorsair = unit->type == UnitTypes::Protoss_Corsair;
        const double speed = unit->type.topSpeed();
        for (const Reachable &r : reachable)
        {
            ClusterTarget *t = r.target;
            // On the way to an enemy base, lesser targets would hold the unit up. Beyond 200
            // pixels it takes priorities above 6, and lower ones only on the ground when a
            // priority above 7 is also in reach.
            const bool eligible = t->priority > 6 || (hasHighPriority && !t->unit->flying) || !attackingBase ||
                                  distT <= 200 || isCorsair;
            if (!eligible) continue;
            attacker.targets.push_back(t);
            // Frames until the weapon is ready, which is all that matters for a cannon. It can be
            // negative when the cooldown ended earlier.
            int f = unit->cooldownUntil - currentFrame;
            if (!isCannon)
            {
                // A unit that cannot move never closes a gap.
                if (r.gap > 0 && speed <= 0.0) continue;
                // With a gap of 80, a speed of 4 and 5 frames of latency the unit needs 5 + 20 + 2
                // = 27 frames, and a cooldown of 10 is hidden behind that. The test above ensures
                // that the speed is positive whenever a gap is divided by it.
                const int approach = r.gap > 0 ? int(double(r.gap) / speed) : 0;
                f = std::max(f, remainingLatency() + approach + 2);
            }
            if (f < attacker.framesToAttack)
            {
                attacker.framesToAttack = f;
                // A strictly sooner target replaces the list, and equal ones join it, so
                // closestTargets holds all targets reached in the same shortest time.
                attacker.closestTargets = {t};
            }
            else if (f == attacker.framesToAttack)
                attacker.closestTargets.push_back(t);
        }
        return attacker;
    }

    // Rates one target for one unit, in points where 64 equal one priority level. The other terms
    // are sized against that, so a large bonus can outweigh several levels.
    int score(const std::shared_ptr<MyUnitImpl> &self, const ClusterTarget &t, bool ranged, int cooldownLeft, int distT, int targetX,
              int targetY, int d, int r)
    {
        const MyUnitImpl &unit = *self;
        const std::shared_ptr<UnitImpl> &enemy = t.unit;
        // Not null, because selectTargets() makes no entry for an enemy without a game unit.
        const Unit game = enemy->gameUnit;
        const double speed = unit.type.topSpeed();
        // Distance the unit can cover while its weapon reloads is free. For priority 11, d = 300,
        // r = 128, speed 4 and 10 frames of cooldown: 704 - (300 - 40 - 128) = 572.
        int s = 64 * t.priority - std::max(0, d - int(cooldownLeft * speed) - r);
        if (d <= r) s += ranged ? 64 : 160;
        const int maxHealth = enemy->type.maxHitPoints() + enemy->type.maxShields();
        // Up to 160 points for a weakened enemy, 80 at half health. The health already has the
        // damage of earlier choosers taken off, which draws fire together.
        if (maxHealth > 0) s += int((1.0 - double(t.healthIncludingShields) / double(maxHealth)) * 160);
        if (ranged && groundHeight(unit) < groundHeight(*enemy)) s -= 64;
        if (game->getDefenseMatrixTimer() != 0) s -= 128;
        // Favours enemies standing between the unit and the cluster's target.
        if (enemy->getDistanceToPosition(targetX, targetY) < distT) s += 64;
        if (t.underDarkSwarm) s += 128;

        if (enemy->canAttack(self))
        {
            // An enemy that can already hit the unit matters most, then one the unit can hit, then
            // one that could attack it later.
            if (unit.isInEnemyWeaponRange(enemy)) s += 192;
            else if (unit.isInOurWeaponRange(enemy)) s += 128;
            else s += 96;
        }

        // Targets that stand still are easier to hit, and tanks in or changing siege mode get
        // double the bonus. A moving enemy at least as fast as the unit is marked down by two
        // priority levels, since it can get away.
        if (!game->isMoving())
        {
            const Order order = game->getOrder();
            const bool siege = enemy->type == UnitTypes::Terran_Siege_Tank_Siege_Mode ||
                               enemy->type == UnitTypes::Hero_Edmund_Duke_Siege_Mode || order == Orders::Sieging ||
                               order == Orders::Unsieging;
            s += siege ? 48 : 24;
        }
        else if (game->isBraking())
            s += 16;
        else if (enemy->type.topSpeed() >= speed)
            s -= 128;

        const DamageType damage = weaponAgainst(unit, *enemy).damageType();
        const UnitSizeType size = enemy->type.size();
        // Explosive weapons do full damage only to large units. Concussive ones do full damage to
        // small units and a quarter to large ones.
        if (damage == DamageTypes::Explosive && size == UnitSizeTypes::Large) s += 32;
        if (damage == DamageTypes::Concussive && size == UnitSizeTypes::Small) s += 32;
        if (damage == DamageTypes::Concussive && size == UnitSizeTypes::Large) s -= 32;

        // Killing the repairer of a Bunker we can hit it from outside of.
        if (game->getOrder() == Orders::Repair && d <= r)
        {
            const Unit repaired = game->getOrderTarget();
            // The bonus equals four priority levels and is given only when the Bunker cannot shoot
            // back at this unit.
            if (repaired && repaired->getType() == UnitTypes::Terran_Bunker)
                if (const auto bunker = Units::get(repaired); bunker && !unit.isInEnemyWeaponRange(bunker)) s += 256;
        }
        return s;
    }
}

// More than 32 pixels, one tile, counts as ranged. Flyers count whatever their weapon, and the
// Reaver is named because its type lists no ground weapon.
bool isRangedType(UnitType type)
{
    return type.groundWeapon().maxRange() > 32 || type.isFlyer() || type == UnitTypes::Protoss_Reaver;
}

// Higher is more urgent, and the first matching rule wins. Some rules read targetDistanceScratch,
// so selectTargets() updates it for ground enemies before calling this.
int targetPriority(const std::shared_ptr<UnitImpl> &unit)
{
    const UnitType type = unit->type;
    using namespace UnitTypes;
    if (type == Zerg_Infested_Terran || type == Protoss_High_Templar || type == Protoss_Reaver ||
        (type == Terran_Vulture_Spider_Mine && !unit->burrowed))
        return 15;
    // Observers are detectors, and killing them keeps our Dark Templar unseen; without any they
    // rate 13 below.
    if (type == Protoss_Observer && hasCompletedDarkTemplar()) return 15;
    if (type == Protoss_Arbiter || type == Terran_Siege_Tank_Siege_Mode) return 14;
    if (type == Terran_Siege_Tank_Tank_Mode || type == Terran_Dropship || type == Protoss_Shuttle ||
        type == Terran_Science_Vessel || type == Zerg_Scourge || type == Protoss_Observer || type == Zerg_Nydus_Canal)
        return 13;
    // Far from the cluster's target an armed building rates 12, so a distant Bunker comes before a
    // near one at 11.
    if (type.isBuilding() && !unit->flying && unit->targetDistanceScratch > farFromTarget)
        return unit->disabled ? 10 : (isArmed(type) ? 12 : 10);
    if (type == Terran_Bunker) return 11;
    if (type.isWorker()) return workerPriority(*unit);
    if (!unit->disabled && isArmed(type)) return 11;
    return unarmedPriority(*unit);
}

void ClusterTarget::dealDamage(const std::shared_ptr<MyUnitImpl> &attacker)
{
    // An enemy healed within the last 24 frames may outlast the estimate, so nothing is taken off
    // and more units can join in.
    if (unit->lastHealFrame >= 0 && unit->lastHealFrame + 24 > currentFrame) return;
    const int damage = Players::damage(attacker->owner, unit->owner, attacker->type, unit->type, WeaponTypes::None);
    // Ranged shots at higher ground miss about half the time, so 20 damage is counted as 10.
    const bool uphill = isRangedType(attacker->type) && !attacker->flying && groundHeight(*attacker) < groundHeight(*unit);
    healthIncludingShields -= uphill ? damage / 2 : damage;
}

ClusterTarget *findCurrentTarget(const std::shared_ptr<MyUnitImpl> &unit, std::vector<ClusterTarget> &targets)
{
    if (!unit->gameUnit) return nullptr;
    // The game's last command shows what the unit is attacking. The result is null if that enemy
    // has been filtered out of targets.
    const UnitCommand command = unit->gameUnit->getLastCommand();
    if (command.getType() != UnitCommandTypes::Attack_Unit) return nullptr;
    const std::shared_ptr<UnitImpl> record = Units::get(command.getTarget());
    if (!record) return nullptr;
    for (ClusterTarget &t : targets)
        if (t.unit == record) return &t;
    return nullptr;
}

bool isReachableEnemyBase(const std::shared_ptr<MyUnitImpl> &vanguard, int x, int y)
{
    Base *base = Map::baseNear(x, y);
    if (!base || !base->owner || base->owner != BroodwarPtr->enemy()) return false;
    // A base that was scouted and has no depot does not count; one not scouted yet gets the
    // benefit of the doubt.
    if (base->lastScouted != -1 && !base->depot) return false;
    if (!vanguard) return true;
    NavGrid *grid = PathFinding::getNavGrid(base->centre.x, base->centre.y);
    if (!grid) return true;
    const TilePosition tile(vanguard->position);
    const NavGrid::GridNode *node = grid->nodeAt(tile.x, tile.y);
    // A tile with no next step in the grid has no way on to the base.
    return node && node->next;
}

UnitsAndTargets UnitCluster::selectTargets(std::set<std::shared_ptr<UnitImpl>> &enemies, bool inRangeOnly, int targetX,
                                           int targetY)
{
    if (vanguard && !vanguard->flying)
    {
        // The iterator advances only inside the body, because erase() already returns the next
        // one. Erased enemies are gone from the caller's set too.
        for (auto it = enemies.begin(); it != enemies.end();)
        {
            const std::shared_ptr<UnitImpl> &enemy = *it;
            if (enemy->flying)
            {
                ++it;
                continue;
            }
            const int d = PathFinding::getGroundDistance(2, enemy->estimatedPosition.x, enemy->estimatedPosition.y,
                                                         targetX, targetY, enemy->type);
            // Stored for the priorities and the chase test further down.
            enemy->targetDistanceScratch = d;
            // With the vanguard at 2000, enemies between 1300 and 2700 stay. Unreachable ones stay
            // too, and so does any that can hit the vanguard.
            const bool keep = d == -1 || std::abs(d - vanguardDistToTarget) <= 700 || vanguard->isInEnemyWeaponRange(enemy);
            // enemy refers to the element inside the set, so it must not be used after the erase.
            it = keep ? std::next(it) : enemies.erase(it);
        }
    }

    const bool attackingBase = !inRangeOnly && isReachableEnemyBase(vanguard, targetX, targetY);

    std::vector<ClusterTarget> targets;
    targets.reserve(enemies.size());
    // Recomputed here as the largest outer splash radius among the enemies left; flockMove() reads
    // it to space the units.
    enemySplashRadius = 0;
    const std::set<const BWEM::Area *> baseAreas = ourBaseAreas();
    for (const auto &enemy : enemies)
    {
        if (!enemy->gameUnit) continue;
        ClusterTarget t;
        t.unit = enemy;
        t.priority = targetPriority(enemy);
        t.healthIncludingShields = enemy->predictedHitPoints + enemy->predictedShields;
        t.tankAcrossChoke = vanguard && enemy->isSiegedTankWithNarrowChokeBetween(vanguard);
        t.inOurBase = enemy->presentAtPosition && baseAreas.contains(areaAt(enemy->position));
        const Unit game = enemy->gameUnit;
        t.visible = game->isVisible();
        t.underWebOrStorm = game->isUnderDisruptionWeb() || game->isUnderStorm();
        t.underDarkSwarm = game->isUnderDarkSwarm();
        targets.push_back(t);
        enemySplashRadius = std::max(enemySplashRadius, UnitUtil::groundWeapon(enemy->type).outerSplashRadius());
    }

    UnitsAndTargets notReady;
    std::vector<ClusterAttacker> attackers;
    for (const auto &unit : units)
    {
        if (!unit->isReady())
        {
            ClusterTarget *current = findCurrentTarget(unit, targets);
            // A shot due within the latency plus 2 frames can no longer be redirected, so its
            // damage is reserved before others choose.
            if (current && unit->cooldownUntil - currentFrame <= remainingLatency() + 2) current->dealDamage(unit);
            notReady.emplace_back(unit, current ? current->unit : nullptr);
            continue;
        }
        const int distT = unit->getDistanceToPosition(targetX, targetY);
        bool hasHighPriority = false;
        const auto reachable = reachableTargets(unit, targets, inRangeOnly, distT, hasHighPriority);
        attackers.push_back(makeAttacker(unit, reachable, hasHighPriority, attackingBase, distT));
        // Counts how many units could hit this target soonest. All units must be counted before
        // the scoring loop, which uses the number to break ties.
        for (ClusterTarget *t : attackers.back().closestTargets) ++t->attackerCount;
    }

    // Units that fire soonest choose first, and among equals those with fewer options, who would
    // otherwise find their targets taken. The id makes the order the same on every run.
    std::sort(attackers.begin(), attackers.end(), [](const ClusterAttacker &a, const ClusterAttacker &b) {
        return std::make_tuple(a.framesToAttack, a.closestTargets.size(), a.targets.size(), a.unit->id) <
               std::make_tuple(b.framesToAttack, b.closestTargets.size(), b.targets.size(), b.unit->id);
    });

    UnitsAndTargets result = std::move(notReady);
    for (const ClusterAttacker &attacker : attackers)
    {
        const std::shared_ptr<MyUnitImpl> &unit = attacker.unit;
        const bool ranged = isRangedType(unit->type);
        // Cooldown that remains once a new order could take effect, allowing the same 2 extra
        // frames as above.
        const int cooldownLeft = std::max(0, unit->cooldownUntil - currentFrame - remainingLatency() - 2);
        const int distT = unit->getDistanceToPosition(targetX, targetY);

        ClusterTarget *best = nullptr;
        int bestScore = -999999, bestAttackers = 0, bestDist = INT_MAX;
        bool bestVisible = false;
        for (ClusterTarget *t : attacker.targets)
        {
            const bool visible = t->visible;
            // Targets already expected to die are passed over, and after a visible one has been
            // found hidden ones are no longer considered.
            if (t->healthIncludingShields <= 0 || (bestVisible && !visible)) continue;
            const int d = unit->getDistance(t->unit, t->unit->estimatedPosition);
            const int r = unit->range(t->unit);
            const int s = score(unit, *t, ranged, cooldownLeft, distT, targetX, targetY, d, r);
            // The first visible target beats a hidden one whatever the scores. After that the
            // score decides, then more units able to hit it soonest, then the shorter distance.
            const bool better = (!bestVisible && visible) || s > bestScore ||
                                (s == bestScore && (t->attackerCount > bestAttackers ||
                                                    (t->attackerCount == bestAttackers && d < bestDist)));
            if (!better) continue;
            best = t;
            bestScore = s;
            bestAttackers = t->attackerCount;
            bestDist = d;
            bestVisible = visible;
        }

        if (unit->type == UnitTypes::Protoss_Carrier)
        {
            // Interceptors take a while to switch; a fresh order stands.
            ClusterTarget *current = findCurrentTarget(unit, targets);
            // This replaces the scored choice, provided the target is within 352 pixels and the
            // last command is under 96 frames old.
            if (current && unit->getDistance(current->unit) < 352 && unit->lastCommandFrame > currentFrame - 96)
                best = current;
        }

        // Only a unit already in range reserves damage; one still walking up might arrive too
        // late, and its target must stay open to others.
        if (best && unit->isInOurWeaponRange(best->unit)) best->dealDamage(unit);
        // A unit without a target is returned with null, so every unit of the cluster appears once
        // in the result.
        result.emplace_back(unit, best ? best->unit : nullptr);
    }
    return result;
}
