/*
 * Turns the game's units into simulation records, plays them against each other and reports what
 * both sides were worth before and after. UnitCluster::runCombatSim decides between open ground
 * and a choke; either way simulate() fills the shared battle with records from makeSimUnit, reads
 * the values, lets simulateFrames play the fight and reads the values again. The battle's grids
 * and the value tables must have been set up by CombatSim::initialize() beforehand.
 */
#include "combat/CombatSim.h"
#include "combat/CombatSimState.h"
#include "combat/UnitCluster.h"
#include "map/Choke.h"
#include "map/PathFinding.h"
#include "shell/FrameCounter.h"
#include "units/Players.h"
#include "units/UnitImpl.h"
#include "units/UnitUtil.h"
#include "units/UpgradeTracker.h"

#include <BWAPI/DamageType.h>
#include <BWAPI/Game.h>
#include <BWAPI/UnitSizeType.h>

#include <algorithm>

namespace CombatSim
{
    namespace
    {
        namespace Types = BWAPI::UnitTypes;

        // A Lurker fights only burrowed, a Spider Mine always, every other type only unburrowed.
        bool groundWeaponCounts(const UnitImpl &u)
        {
            if (u.type == Types::Terran_Vulture_Spider_Mine) return true;
            if (u.type == Types::Zerg_Lurker) return u.burrowed;
            return !u.burrowed;
        }

        UpgradeTracker &trackerOf(const UnitImpl &u) { return *Players::upgradeTracker(u.owner); }

        // Damage of one whole attack, all hits together: a Zealot's two hits of 8 give 16.
        // applyDamage takes armor off this sum once. A result of 0 also means that the unit cannot
        // pick ground targets.
        int groundDamageOf(const UnitImpl &u)
        {
            if (!groundWeaponCounts(u)) return 0;
            return u.type.maxGroundHits() * trackerOf(u).weaponDamage(u.groundWeapon());
        }

        int airDamageOf(const UnitImpl &u)
        {
            return u.type.maxAirHits() * trackerOf(u).weaponDamage(UnitUtil::airWeapon(u.type));
        }

        // Unknown (-1) for a position off the map, which turns off the high-ground rule.
        int groundHeightAt(BWAPI::Position p)
        {
            if (!p.isValid()) return -1;
            return BWAPI::BroodwarPtr->getGroundHeight(BWAPI::TilePosition(p));
        }

        // A worker joins the fight only while it is attacking: it started an attack within the
        // last 120 frames (never having attacked keeps it out).
        bool isFightingWorker(const UnitImpl &u)
        {
            // An attack begun at frame 1000 counts up to frame 1119. The test for a negative start
            // is needed early in the game, when a marker of -1 would otherwise look like a recent
            // attack.
            return u.lastAttackStartFrame >= 0 && currentFrame - u.lastAttackStartFrame < 120;
        }

        // The enemy types that leave the shorter run of an all-Zealot defence in place. Marines
        // are among them although they shoot.
        bool isZealotLike(BWAPI::UnitType type)
        {
            return type == Types::Protoss_Zealot || type == Types::Zerg_Zergling || type == Types::Terran_Marine;
        }

        CombatSimResult emptyResult()
        {
            CombatSimResult result;
            result.frame = currentFrame;
            return result;
        }

        CombatSimResult simulate(UnitCluster &cluster, const UnitsAndTargets &unitsAndTargets,
                                 const std::set<std::shared_ptr<UnitImpl>> &enemies,
                                 const std::set<std::shared_ptr<MyUnitImpl>> &detectors, bool oursAttack,
                                 int targetX, int targetY, const Choke *choke)
        {
            // All runs share this battle, so it is emptied before anything is placed, and one
            // simulation has to finish before the next begins.
            SimBattle &battle = sharedBattle();
            battle.clear();
            if (choke) battle.setChoke(choke->sideGrid, choke->end1, choke->end2, choke->beyond1, choke->beyond2);

            // Side 1 acts first in every frame and walks on through a choke, while side 2 holds at
            // its end. Subtracting from 3 gives the other side: 3 - 1 = 2 and 3 - 2 = 1.
            const int ourSide = oursAttack ? 1 : 2;
            const int enemySide = 3 - ourSide;
            const std::shared_ptr<UnitImpl> vanguard = cluster.vanguard;
            CombatSimResult result = emptyResult();
            result.choke = choke;

            bool allZealots = true;
            for (const auto &[unit, target] : unitsAndTargets)
            {
                if (!unit || !isSimulated(unit)) continue;
                // A target id of 0 stands for no target; the unit then picks the nearest enemy it
                // can hit.
                battle.place(makeSimUnit(unit, vanguard, false, target ? target->id : 0, targetX, targetY), ourSide);
                ++result.myUnitCount;
                if (unit->type != Types::Protoss_Zealot) allZealots = false;
            }

            // Answered once for the whole run: a single detector within 479 pixels of the vanguard
            // uncovers all undetected enemies, wherever they stand. Without a vanguard nothing is
            // uncovered.
            const bool hasDetection =
                vanguard && std::any_of(detectors.begin(), detectors.end(), [&](const auto &detector) {
                    return detector && vanguard->getDistance(detector) <= 479;
                });

            for (const auto &enemy : enemies)
            {
                if (!enemy || !isSimulated(enemy)) continue;
                if (enemy->undetected && !hasDetection) result.enemyHasUndetected = true;
                if (enemy->type.isWorker() && !isFightingWorker(*enemy)) continue;
                // Enemies get no goal of their own. One that finds no target at most heads back to
                // where it was placed.
                battle.place(makeSimUnit(enemy, vanguard, hasDetection, 0, 32000, 32000), enemySide);
                ++result.enemyUnitCount;
                if (!isZealotLike(enemy->type)) allZealots = false;
            }

            // Must be read before the frames are played, because the simulation changes these
            // records in place and erases the dead.
            result.myValueBefore = sideValue(battle.units(ourSide));
            result.enemyValueBefore = sideValue(battle.units(enemySide));

            // Zealots holding against melee units look only a quarter as far ahead.
            const int frameBudget = allZealots && !oursAttack ? simFrames / 4 : simFrames;
            // With simFrames at 288 the shorter run lasts 72 frames. Either run can end sooner at
            // the clock's time limit.
            simulateFrames(battle, frameBudget);

            result.myValueAfter = sideValue(battle.units(ourSide));
            result.enemyValueAfter = sideValue(battle.units(enemySide));
            return result;
        }
    }

    bool isSimulated(const std::shared_ptr<UnitImpl> &unit)
    {
        if (!unit || !unit->completed || unit->disabled) return false;
        // Needs its own test, since an Interceptor is armed and would pass the damage checks
        // below.
        if (unit->type == Types::Protoss_Interceptor) return false;
        if (unit->type == Types::Terran_Medic || unit->type == Types::Zerg_Overlord) return true;
        // An unburrowed Lurker fails both checks: its ground damage counts as 0 and it has no air
        // weapon.
        if (groundDamageOf(*unit) > 0) return true;
        return airDamageOf(*unit) > 0;
    }

    // Takes a snapshot at the current frame; nothing in the record follows the live unit
    // afterwards. The unit must not be null, while the target id is stored unchecked and dropped
    // by the simulation if no living enemy has it.
    SimUnit makeSimUnit(const std::shared_ptr<UnitImpl> &unit, const std::shared_ptr<UnitImpl> &vanguard,
                        bool hasDetection, int targetId, int moveX, int moveY)
    {
        const UnitImpl &u = *unit;
        const BWAPI::UnitType type = u.type;
        UpgradeTracker &tracker = trackerOf(u);
        const BWAPI::WeaponType groundWeapon = type.groundWeapon();
        const BWAPI::WeaponType airWeapon = UnitUtil::airWeapon(type);

        SimUnit s;
        s.x = u.estimatedPosition.x;
        s.y = u.estimatedPosition.y;
        s.flying = u.flying;

        s.groundMaxRange = tracker.weaponRange(groundWeapon);
        s.groundMinRange = groundWeapon.minRange();
        // occupancyMove refuses a step that would lift a cell above 12, so the weight sets how
        // many units can crowd together: two with a range below 33 (6 each), three up to 128 (4
        // each) or four beyond that (3 each). Flyers take no room.
        s.cellWeight = s.flying ? 0 : s.groundMaxRange > 128 ? 3 : s.groundMaxRange < 33 ? 6 : 4;
        s.sizeWeight = s.flying ? 0 : type.width() >= 32 || type.height() >= 32 ? 12 : 6;

        const bool moveGiven = !(moveX == 32000 && moveY == 32000);
        s.moveX = moveGiven ? moveX : s.x;
        s.moveY = moveGiven ? moveY : s.y;

        // Health and shields are kept in 1/256 points so that small amounts survive integer
        // arithmetic: 40 hit points become 10240, and a Zerg unit regains 4 of these units a
        // frame. Armor stays in whole points, and applyDamage scales it.
        s.health = u.hitPoints * 256;
        s.maxHealth = type.maxHitPoints() * 256;
        s.shields = u.shields * 256;
        s.maxShields = type.maxShields() * 256;
        s.armor = Players::armor(u.owner, type);
        s.speed = float(tracker.unitTopSpeed(type));
        s.groundHeight = groundHeightAt(u.estimatedPosition);

        s.groundDamage = groundDamageOf(u);
        s.groundCooldown = type == Types::Protoss_Scarab ? 60 : tracker.unitCooldown(type);
        s.groundDamageType = groundWeapon.damageType();

        s.airDamage = airDamageOf(u);
        s.airCooldown = airCooldown(u.owner, type);
        s.airMaxRange = tracker.weaponRange(airWeapon);
        s.airDamageType = airWeapon.damageType();

        s.unitType = type;
        s.unitSize = type.size();
        s.organic = type.isOrganic();
        s.healedThisFrame = false;
        // Frames left until the next attack: ready at 1010 seen from frame 1000 gives 10, and a
        // time already past gives 0. tidySide counts it down.
        s.cooldown = std::max(0, u.cooldownUntil - currentFrame);

        // Squared ranges are compared with squared centre distances when targets are chosen;
        // whether a shot lands is decided by the edge gap and the plain ranges.
        s.groundMinRangeSquared = s.groundMinRange * s.groundMinRange;
        s.airMinRangeSquared = airWeapon.minRange() * airWeapon.minRange();
        s.groundMaxRangeSquared = s.groundMaxRange * s.groundMaxRange;
        s.airMaxRangeSquared = s.airMaxRange * s.airMaxRange;

        // Has to follow the cooldowns and speed set above and precede speedSquared, which would
        // otherwise hold the slower speed. The shift rounds down, so a cooldown of 15 becomes 7.
        // The wait already running is left as it is.
        if (currentFrame < u.stimUntil)
        {
            s.groundCooldown >>= 1;
            s.airCooldown >>= 1;
            s.speed *= 1.5f;
        }
        s.speedSquared = s.speed * s.speed;

        // Such a unit is passed over when targets are picked, yet it still attacks and can be hit
        // by tank splash. The mark stays fixed for the whole run.
        s.untargetable = u.isSiegedTankWithNarrowChokeBetween(vanguard) || (u.undetected && !hasDetection);
        s.unitId = u.id;
        s.targetId = targetId;
        return s;
    }

    CombatSimResult run(UnitCluster &cluster, const UnitsAndTargets &unitsAndTargets,
                        const std::set<std::shared_ptr<UnitImpl>> &enemies,
                        const std::set<std::shared_ptr<MyUnitImpl>> &detectors, bool oursAttack, int targetX,
                        int targetY)
    {
        return simulate(cluster, unitsAndTargets, enemies, detectors, oursAttack, targetX, targetY, nullptr);
    }

    CombatSimResult runThroughChoke(UnitCluster &cluster, const UnitsAndTargets &unitsAndTargets,
                                    const std::set<std::shared_ptr<UnitImpl>> &enemies,
                                    const std::set<std::shared_ptr<MyUnitImpl>> &detectors, bool oursAttack,
                                    int targetX, int targetY, const Choke *choke)
    {
        return simulate(cluster, unitsAndTargets, enemies, detectors, oursAttack, targetX, targetY, choke);
    }
}

CombatSimResult UnitCluster::runCombatSim(int targetX, int targetY, const UnitsAndTargets &unitsAndTargets,
                                          std::set<std::shared_ptr<UnitImpl>> &enemies,
                                          std::set<std::shared_ptr<MyUnitImpl>> &detectors, bool oursAttack,
                                          const Choke *choke)
{
    // With one side absent nothing is played: the frame is set, and all counts and values stay 0.
    if (unitsAndTargets.empty() || enemies.empty())
    {
        CombatSimResult result;
        result.frame = currentFrame;
        return result;
    }
    // A choke named by the caller is used as given, without a path search or a count of enemies.
    if (choke)
        return CombatSim::runThroughChoke(*this, unitsAndTargets, enemies, detectors, oursAttack, targetX, targetY,
                                          choke);

    const BWAPI::UnitType pathType = BWAPI::UnitTypes::Protoss_Dragoon;
    // The path is searched for a Dragoon whatever the cluster holds, and the enemy paths below use
    // the same type so that their chokes can be compared with this one.
    const Choke *onPath = PathFinding::getNarrowChokeOnPath(center.x, center.y, targetX, targetY, pathType);
    if (!onPath) return CombatSim::run(*this, unitsAndTargets, enemies, detectors, oursAttack, targetX, targetY);

    // Fight through the choke when at least half of the enemies stand beyond it.
    int simulated = 0;
    int beyondChoke = 0;
    for (const auto &enemy : enemies)
    {
        if (!CombatSim::isSimulated(enemy) || !enemy->estimatedPositionValid || !enemy->estimatedPosition.isValid())
            continue;
        ++simulated;
        const BWAPI::Position p = enemy->estimatedPosition;
        // Only the very same choke counts; an enemy reached through a different one is treated as
        // being on our side of it.
        if (PathFinding::getNarrowChokeOnPath(center.x, center.y, p.x, p.y, pathType) == onPath) ++beyondChoke;
    }
    // Compares the two groups without halving, so odd numbers need no rounding: of 5 enemies, 3
    // beyond pass (3 >= 2) and 2 do not (2 < 3). When no enemy was counted, 0 >= 0 also chooses
    // the choke.
    if (beyondChoke >= simulated - beyondChoke)
        return CombatSim::runThroughChoke(*this, unitsAndTargets, enemies, detectors, oursAttack, targetX, targetY,
                                          onPath);
    return CombatSim::run(*this, unitsAndTargets, enemies, detectors, oursAttack, targetX, targetY);
}
