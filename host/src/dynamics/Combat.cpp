/*
 * Resolves attacks: picks targets, walks units into range, fires, and turns hits into lost shields
 * and hit points. stepCombat leads through engage to fire, which either calls dealDamage at once
 * or creates a bullet that stepBullets flies to its target before dealing damage. Damage is
 * carried in 1/256 hit points until hit takes it off the unit. What a bullet needs beyond its
 * HostBullet lies in world.bulletStates, indexed by bullet id. Cooldowns set here are counted down
 * by stepUnits before stepCombat runs.
 */
#include "World.h"

#include <BWAPI/DamageType.h>
#include <BWAPI/ExplosionType.h>
#include <BWAPI/Player.h>
#include <BWAPI/UnitSizeType.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>

namespace host::dynamics
{
    using namespace BWAPI;

    namespace
    {
        constexpr int minimumDamage256 = 128; // every hit does at least half a hit point
        constexpr int uphillMisses256 = 136;  // chance in 256 that a shot up a cliff misses

        // The projectile a weapon fires and its speed in pixels per frame; weapons not listed hit at once.
        struct Projectile
        {
            BulletType type;
            double speed;
        };

        // Type None tells fire to deal the damage at once. A listed speed must be at least 1,
        // because fire divides by it as an integer and stepBullets passes over bullets without
        // speed.
        Projectile projectileOf(WeaponType weapon)
        {
            switch (weapon.getID())
            {
            case WeaponTypes::Enum::Phase_Disruptor:
            case WeaponTypes::Enum::STS_Photon_Cannon: return {BulletTypes::Phase_Disruptor, 24};
            case WeaponTypes::Enum::Dual_Photon_Blasters: return {BulletTypes::Dual_Photon_Blasters_Hit, 30};
            case WeaponTypes::Enum::Anti_Matter_Missiles: return {BulletTypes::Anti_Matter_Missile, 20};
            case WeaponTypes::Enum::Needle_Spines: return {BulletTypes::Needle_Spine_Hit, 30};
            case WeaponTypes::Enum::Glave_Wurm: return {BulletTypes::Glave_Wurm, 20};
            case WeaponTypes::Enum::Subterranean_Tentacle: return {BulletTypes::Sunken_Colony_Tentacle, 40};
            case WeaponTypes::Enum::Seeker_Spores: return {BulletTypes::Seeker_Spores, 20};
            case WeaponTypes::Enum::Subterranean_Spines: return {BulletTypes::Subterranean_Spines, 24};
            case WeaponTypes::Enum::Fragmentation_Grenade: return {BulletTypes::Fragmentation_Grenade, 24};
            case WeaponTypes::Enum::Longbolt_Missile: return {BulletTypes::Longbolt_Missile, 24};
            case WeaponTypes::Enum::Halo_Rockets: return {BulletTypes::Halo_Rockets, 24};
            case WeaponTypes::Enum::Burst_Lasers: return {BulletTypes::Burst_Lasers, 30};
            case WeaponTypes::Enum::Psionic_Shockwave: return {BulletTypes::Psionic_Shockwave_Hit, 40};
            default: return {BulletTypes::None, 0};
            }
        }

        // A player index outside the game or an upgrade without an entry gives 0, so callers need
        // no check of their own.
        int upgradeLevel(const HostGame &game, int player, UpgradeType upgrade)
        {
            if (player < 0 || player >= game.playerCount()) return 0;
            const auto &levels = game.player(player).upgradeLevels;
            auto it = levels.find(upgrade);
            return it == levels.end() ? 0 : it->second;
        }

        // An owner outside the player range has no view to ask, so the type's base armour stands
        // in.
        int armourOf(HostGame &game, const HostUnit &u)
        {
            if (u.owner < 0 || u.owner >= game.playerCount()) return u.type.armor();
            return game.playerView(u.owner, u.owner)->armor(u.type);
        }

        // One hit of `damage256` (1/256 hit points) on a unit: shields first, reduced by shield armour;
        // what gets through loses the unit's armour and is scaled by the damage type against its size.
        void hit(World &world, HostUnit *attacker, HostUnit &target, int damage256, DamageType type, int player)
        {
            HostGame &game = world.game;
            UnitState &s = world.state(target);
            target.underAttack = true;
            target.lastAttackingPlayer = player;
            // Recorded even when a matrix or shields take the whole hit: stepUnits keeps
            // underAttack up from this frame, and stepCombat pairs it with lastAttacker to strike
            // back.
            s.lastHitFrame = game.frame();
            s.lastAttacker = attacker;
            // A Defensive Matrix takes the hit first, as far as it holds.
            if (target.defenseMatrixPoints > 0)
            {
                const int absorbed = std::min(damage256, target.defenseMatrixPoints * 256);
                // Rounds up, so a part of a point costs a whole one: 300/256 absorbed takes 2
                // points off the matrix.
                target.defenseMatrixPoints -= (absorbed + 255) / 256;
                damage256 -= absorbed;
                if (target.defenseMatrixPoints <= 0) target.defenseMatrixPoints = target.defenseMatrixTimer = 0;
                if (damage256 <= 0) return;
            }
            if (target.shields > 0)
            {
                // An upgrade level takes one whole point off the hit; a hit smaller than that does
                // the shields no harm, but never becomes negative.
                const int shieldDamage = std::max(0, damage256 - upgradeLevel(game, target.owner, UpgradeTypes::Protoss_Plasma_Shields) * 256);
                const int shields256 = target.shields * 256;
                if (shieldDamage <= shields256)
                {
                    // Rounds the remaining shields down: 10 shields hit for 2.5 points are 2560 -
                    // 640 = 1920, which leaves 7.
                    target.shields = (shields256 - shieldDamage) / 256;
                    return;
                }
                // What passes on is already reduced by the shield upgrade. 10 damage at level 1
                // against 5 shields is 2304 - 1280 = 1024, so 4 points go on to meet the armour.
                damage256 = shieldDamage - shields256;
                target.shields = 0;
            }
            const int armour = type == DamageTypes::Ignore_Armor ? 0 : armourOf(game, target);
            // Armour comes off before scaling. 20 damage against 1 armour at a ratio of 128 is
            // (5120 - 256) * 128 / 256 = 2432, or 9.5 hit points.
            int d = (damage256 - armour * 256) * type.damageRatio256(target.type.size()) / 256;
            // Armour greater than the damage makes d negative, which would heal the target without
            // this floor.
            d = std::max(d, minimumDamage256);
            // damageFraction keeps what is below one hit point, from 0 to 255, for the next hit.
            // The 2432 above takes 9 points and leaves 128; a second hit like it then takes 10.
            const int total = s.damageFraction + d;
            target.hitPoints -= total / 256;
            s.damageFraction = total % 256;

            if (target.hitPoints <= 0)
            {
                target.hitPoints = 0;
                removeUnit(world, target);
                game.killUnit(target);
            }
        }

        // The weapon's full attack on one unit at `percent` strength.
        void strike(World &world, HostUnit *attacker, WeaponType weapon, int hits, HostUnit &target, int player, int percent)
        {
            if (!target.alive || target.type.isInvincible()) return;
            const int level = upgradeLevel(world.game, player, weapon.upgradeType());
            // Multiplying by 256 before the percentage keeps the fractions: 10 damage at 25
            // percent is 640, or 2.5 points, where whole points would give 2.
            const int perHit = (weapon.damageAmount() + weapon.damageBonus() * level) * 256 * percent / 100;
            // Hits are dealt one by one, so armour is taken off each of them; the loop ends as
            // soon as the target is dead.
            for (int i = 0; i < hits && target.alive; ++i) hit(world, attacker, target, perHit, weapon.damageType(), player);
        }

        // Strikes per attack: a Zealot's two blades, a Goliath's missile pair.
        int hitsPerAttack(const HostUnit &attacker, WeaponType weapon, bool air)
        {
            // Takes the largest of the figures, not their product, and at least one.
            return std::max({1, weapon.damageFactor(), air ? attacker.type.maxAirHits() : attacker.type.maxGroundHits()});
        }

        // Height level of the ground under a unit: low, high or very high (doodads add none).
        int groundLevel(const HostGame &game, const HostUnit &u)
        {
            // Plain ground and ground with doodads have neighbouring height values, so halving
            // joins them: 2 and 3 both become 1.
            return game.map().groundHeightAt(u.position.x / 32, u.position.y / 32) / 2;
        }

        // A ranged shot from lower ground at a ground unit on higher ground misses 136 times in 256;
        // melee strikes and everything to or from the air always hit.
        bool missesUphill(World &world, const HostUnit &u, const HostUnit &target, WeaponType weapon)
        {
            if (weapon.maxRange() <= 32 || u.type.isFlyer() || u.lifted || target.type.isFlyer() || target.lifted) return false;
            if (groundLevel(world.game, target) <= groundLevel(world.game, u)) return false;
            // Draws 0 to 255 and misses on 0 to 135, about 53 percent. Shots ruled out above
            // return before the draw, so they do not advance the game's random sequence.
            return std::uniform_int_distribution<int>(0, 255)(world.game.random()) < uphillMisses256;
        }

        // Decides both whether dealDamage looks for further victims and whether a ranged shot gets
        // through a Dark Swarm.
        bool isSplash(WeaponType weapon)
        {
            const ExplosionType e = weapon.explosionType();
            return (e == ExplosionTypes::Radial_Splash || e == ExplosionTypes::Enemy_Splash) && weapon.outerSplashRadius() > 0;
        }

        // A lifted unit counts as air although its type is not a flyer, the same rule
        // weaponAgainst uses.
        bool hitsLayer(WeaponType weapon, const HostUnit &u)
        {
            return (u.type.isFlyer() || u.lifted) ? weapon.targetsAir() : weapon.targetsGround();
        }

        // Stops a walk left over from an earlier order. A walk already leading to this target goes
        // on, so repeating the attack order does not interrupt it.
        void firstTarget(World &world, HostUnit &u, HostUnit *target)
        {
            UnitState &s = world.state(u);
            if (s.goalUnit != target) halt(world, u);
        }

        // The nearest enemy worth attacking within the unit's acquisition range; armed units first.
        HostUnit *acquire(World &world, const HostUnit &u)
        {
            HostGame &game = world.game;
            // Starts from the type's own seek range and is raised to its longest weapon or hangar
            // range, so a target within reach is never overlooked for a short seek range.
            int range = u.type.seekRange();
            for (WeaponType w : {u.type.groundWeapon(), u.type.airWeapon()})
                if (w != WeaponTypes::None && w.isValid()) range = std::max(range, game.playerView(u.owner, u.owner)->weaponMaxRange(w));
            range = std::max(range, hangarRange(u));
            HostUnit *best = nullptr;
            long long bestScore = std::numeric_limits<long long>::max();
            for (const HostUnit &t : game.units())
            {
                if (!t.alive || t.owner == u.owner || t.owner == game.neutralPlayer()) continue;
                // A cheap box test on positions comes before the costlier checks. The extra 128
                // pixels allow for the size of the units, because the real limit below is measured
                // between edges.
                if (std::abs(t.position.x - u.position.x) > range + 128 || std::abs(t.position.y - u.position.y) > range + 128) continue;
                if (!canTarget(game, u, t)) continue;
                const int distance = edgeDistance(u, t);
                if (distance > range) continue;
                const bool threat = t.type.canAttack() && !t.type.isWorker();
                // The 100000 outweighs any distance within range: an armed unit at 200 scores 200,
                // a worker at 10 scores 100010, so the armed one wins. On equal scores the earlier
                // unit in the list stays.
                const long long score = (threat ? 0 : 100000) + distance;
                if (score < bestScore)
                {
                    bestScore = score;
                    best = &game.unit(t.id);
                }
            }
            return best;
        }

        // Checks neither range nor cooldown; engage does both before calling. Units with a hangar
        // leave through fireHangar before a cooldown is set here.
        void fire(World &world, HostUnit &u, HostUnit &target, WeaponType weapon)
        {
            HostGame &game = world.game;
            if (hangarRange(u) > 0)
            {
                fireHangar(world, u, target);
                return;
            }
            const bool air = target.type.isFlyer() || target.lifted;
            // The player's view answers for a unit type's ground weapon, so air attacks use the
            // weapon's own figure. The stored value is at least 1, which keeps a weapon from being
            // ready again at once.
            const int cooldown = air ? weapon.damageCooldown() : game.playerView(u.owner, u.owner)->weaponDamageCooldown(u.type);
            (air ? u.airWeaponCooldown : u.groundWeaponCooldown) = std::max(1, stimmedCooldown(u, cooldown));
            // The cooldown and the facing are set before the Dark Swarm and miss checks, so a shot
            // that does nothing still costs its full reload.
            u.attackFrame = true;
            u.angle = std::atan2(double(target.position.y - u.position.y), double(target.position.x - u.position.x));
            // A Dark Swarm stops shots that do not splash; melee strikes are not shots.
            if (target.underDarkSwarm && weapon.maxRange() > 32 && !isSplash(weapon)) return;
            if (weapon == WeaponTypes::Subterranean_Spines)
            {
                lurkerSpines(world, u, target);
                return;
            }
            const Projectile projectile = projectileOf(weapon);
            const int hits = hitsPerAttack(u, weapon, air);
            // Drawn once for the whole attack: all its hits land or none do. A missing bullet
            // still flies and carries the result with it.
            const bool miss = missesUphill(world, u, target, weapon);
            if (projectile.type == BulletTypes::None)
            {
                if (!miss) dealDamage(world, &u, weapon, hits, target, u.owner);
                return;
            }
            HostBullet &b = game.createBullet(u.owner, projectile.type, u.position);
            b.source = &u;
            b.target = &target;
            b.targetPosition = target.position;
            b.angle = u.angle;
            const int distance = int(u.position.getDistance(target.position));
            // 240 pixels at speed 24 give 10 + 2 = 12 frames. stepBullets counts this down, but
            // removes the bullet on arrival or at the end of its lifetime, not by this timer.
            b.removeTimer = distance / int(projectile.speed) + 2;
            if (std::size_t(b.id) >= world.bulletStates.size()) world.bulletStates.resize(std::size_t(b.id) + 1);
            // The -1 gives the bullet no lifetime limit, so it flies until it arrives.
            world.bulletStates[std::size_t(b.id)] = BulletState{weapon, hits, projectile.speed, -1, miss};
        }

        // Attack `target`: walk into range unless holding position, then fire whenever the weapon is ready.
        void engage(World &world, HostUnit &u, HostUnit &target, bool chase)
        {
            // The callers have passed canTarget or acquire first, so this is not None.
            const WeaponType weapon = weaponAgainst(u, target);
            const int range = attackRange(world.game, u, weapon);
            const int distance = edgeDistance(u, target);
            u.attacking = true;
            if (distance > range)
            {
                // Walks only when not already heading for this target; otherwise the walk would be
                // started anew in each frame of the chase.
                if (chase && world.state(u).goalUnit != &target) walkToUnit(world, u, target, range);
                return;
            }
            // A target inside the minimum range is not fired at, and the unit does not step back
            // from it.
            if (distance < weapon.minRange()) return;
            if (u.underDisruptionWeb) return; // no attacks from under a Disruption Web
            // In range, the unit stops before it fires; no goal means it is already standing.
            if (world.state(u).goal != Positions::None) halt(world, u);
            const bool air = target.type.isFlyer() || target.lifted;
            if ((air ? u.airWeaponCooldown : u.groundWeaponCooldown) == 0) fire(world, u, target, weapon);
        }
    }

    // None means the attacker cannot hurt the target as things stand, and canTarget turns that
    // into a refusal. The two hangar types are handled first because their damage comes from the
    // units they launch.
    WeaponType weaponAgainst(const HostUnit &attacker, const HostUnit &target)
    {
        const bool air = target.type.isFlyer() || target.lifted;
        // A Carrier's Interceptors hit both layers, a Reaver's Scarabs only the ground.
        if (attacker.type == UnitTypes::Protoss_Carrier) return UnitTypes::Protoss_Interceptor.groundWeapon();
        if (attacker.type == UnitTypes::Protoss_Reaver) return air ? WeaponTypes::None : UnitTypes::Protoss_Scarab.groundWeapon();
        // A Lurker fights only burrowed; other burrowed units do not fight.
        if (attacker.burrowed != (attacker.type == UnitTypes::Zerg_Lurker)) return WeaponTypes::None;
        const WeaponType w = air ? attacker.type.airWeapon() : attacker.type.groundWeapon();
        return w == WeaponTypes::None || !w.isValid() ? WeaponTypes::None : w;
    }

    // A hangar range overrides the weapon, which is then ignored.
    int attackRange(HostGame &game, const HostUnit &attacker, WeaponType weapon)
    {
        if (const int hangar = hangarRange(attacker); hangar > 0) return hangar;
        return game.playerView(attacker.owner, attacker.owner)->weaponMaxRange(weapon);
    }

    // Opens fire to the other dynamics code. It bypasses engage, so range, cooldown and Disruption
    // Web are left to the caller.
    void fireAt(World &world, HostUnit &u, HostUnit &target, WeaponType weapon) { fire(world, u, target, weapon); }

    // Tests neither distance nor hostility: a player may order an attack on an own unit, while
    // acquire leaves own and neutral units out by itself.
    bool canTarget(const HostGame &game, const HostUnit &attacker, const HostUnit &target)
    {
        if (!target.alive || &target == &attacker || target.isLoaded() || target.type.isInvincible() || target.type.isSpell()) return false;
        if (target.stasisTimer > 0) return false; // untouchable in stasis
        if (!game.canAccess(attacker.owner, target)) return false;
        // Hidden units need detection, except for their own owner.
        if ((target.cloaked || target.burrowed) && !target.detected && target.owner != attacker.owner) return false;
        return weaponAgainst(attacker, target) != WeaponTypes::None;
    }

    // With splash false, even a splash weapon strikes just the target at full strength.
    void dealDamage(World &world, HostUnit *attacker, WeaponType weapon, int hits, HostUnit &target, int player, bool splash)
    {
        HostGame &game = world.game;
        if (!splash || !isSplash(weapon))
        {
            strike(world, attacker, weapon, hits, target, player, 100);
            return;
        }
        const Position impact = target.position;
        const bool enemiesOnly = weapon.explosionType() == ExplosionTypes::Enemy_Splash;
        // Victims are gathered first and struck afterwards, so nobody is killed while the unit
        // list is being walked.
        std::vector<std::pair<HostUnit *, int>> struck;
        for (const HostUnit &cu : game.units())
        {
            if (!cu.alive || &cu == attacker || cu.isLoaded() || cu.type.isInvincible() || cu.stasisTimer > 0 || !hitsLayer(weapon, cu)) continue;
            if (enemiesOnly && cu.owner == player) continue;
            // Burrowed and neutral units are struck only when they are the target itself, not by
            // splash around it.
            if (&cu != &target && (cu.burrowed || cu.owner == game.neutralPlayer())) continue;
            const int distance = &cu == &target ? 0 : edgeDistance(cu, impact);
            int percent = 0;
            // With radii 10, 25 and 40, a unit 30 pixels away takes 25 percent and one at 41
            // nothing. The target counts as distance 0 and takes full damage.
            if (distance <= weapon.innerSplashRadius()) percent = 100;
            else if (distance <= weapon.medianSplashRadius()) percent = 50;
            else if (distance <= weapon.outerSplashRadius()) percent = 25;
            if (percent > 0) struck.push_back({&game.unit(cu.id), percent});
        }
        for (auto [u, percent] : struck) strike(world, attacker, weapon, hits, *u, player, percent);
    }

    void startAttack(World &world, HostUnit &u, HostUnit &target)
    {
        // An attack that cannot be made leaves the present order running and sets no error.
        if (!u.type.canAttack() || !canTarget(world.game, u, target)) return;
        setOrder(u, Orders::AttackUnit, &target);
        firstTarget(world, u, &target);
    }

    void stepCombat(World &world, HostUnit &u)
    {
        HostGame &game = world.game;
        UnitState &s = world.state(u);
        u.attacking = false;
        // Moving and following units neither look for targets nor strike back. Only Move ends here
        // on arrival.
        if (u.order == Orders::Move || u.order == Orders::Follow)
        {
            if (u.order == Orders::Move && arrived(world, u)) becomeIdle(world, u);
            return;
        }
        if (u.order == Orders::AttackUnit)
        {
            HostUnit *target = u.orderTarget;
            if (target && canTarget(game, u, *target))
            {
                // The order's position follows the target as it moves.
                u.orderTargetPosition = u.targetPosition = target->position;
                engage(world, u, *target, true);
                return;
            }
            // The target is dead or can no longer be attacked. A unit drawn off an attack-move
            // goes on to its old goal; any other stops and becomes idle.
            if (s.attackMove)
            {
                setOrder(u, Orders::AttackMove, nullptr, s.attackMoveGoal);
                walkTo(world, u, s.attackMoveGoal);
            }
            else
            {
                halt(world, u);
                becomeIdle(world, u);
            }
            return;
        }
        // Workers get past the AttackUnit branch only without a target of their own, and never
        // pick one here.
        if (!u.type.canAttack() || u.type.isWorker()) return;
        // Buildings and burrowed units cannot walk to a target, so they are treated as holding
        // their position.
        const bool hold = u.order == Orders::HoldPosition || u.type.isBuilding() || u.burrowed;
        // The search through the unit list runs only in frames where the order timer stands at 0;
        // a target found earlier is still served below in between.
        if (u.orderTimer == 0)
        {
            if (HostUnit *target = acquire(world, u))
            {
                if (hold)
                {
                    // The order itself stays, so the unit still holds; the attack follows below
                    // without a chase.
                    u.orderTarget = u.target = target;
                    u.attacking = true;
                }
                else
                {
                    setOrder(u, Orders::AttackUnit, target);
                    engage(world, u, *target, true);
                    return;
                }
            }
        }
        // A unit hit by an enemy beyond its reach turns on it, unless it holds its ground.
        if (!hold && game.frame() - s.lastHitFrame <= 1 && s.lastAttacker && s.lastAttacker->alive && s.lastAttacker->owner != u.owner &&
            canTarget(game, u, *s.lastAttacker))
        {
            // Bullets land after units have stepped, so such a hit is first seen in the next
            // frame. The gap of one frame allowed above covers it.
            HostUnit &attacker = *s.lastAttacker;
            setOrder(u, Orders::AttackUnit, &attacker);
            engage(world, u, attacker, true);
            return;
        }
        if (hold && u.orderTarget)
        {
            // A target that is merely out of range is kept, without firing, until it can no longer
            // be attacked at all.
            if (canTarget(game, u, *u.orderTarget)) engage(world, u, *u.orderTarget, false);
            else u.orderTarget = u.target = nullptr;
            return;
        }
        if (u.order == Orders::AttackMove && arrived(world, u)) becomeIdle(world, u);
    }

    void stepBullets(World &world)
    {
        HostGame &game = world.game;
        // Bullets added during the loop wait for the next frame.
        const std::size_t count = game.bullets().size();
        for (std::size_t i = 0; i < count; ++i)
        {
            const HostBullet &cb = game.bullets()[i];
            if (!cb.alive || i >= world.bulletStates.size() || world.bulletStates[i].speed <= 0) continue;
            HostBullet &b = const_cast<HostBullet &>(cb);
            BulletState &bs = world.bulletStates[i];
            // The bullet homes in on a living target. If the target dies, the bullet flies on to
            // the last known position and lands without damage.
            if (b.target && b.target->alive) b.targetPosition = b.target->position;
            const double dx = b.targetPosition.x - b.position.x, dy = b.targetPosition.y - b.position.y;
            const double d = std::sqrt(dx * dx + dy * dy);
            if (b.removeTimer > 0) --b.removeTimer;
            // Negative means no limit. A lifetime of 3 allows three more flights and removes the
            // bullet in the fourth frame.
            if (bs.lifetime >= 0 && bs.lifetime-- == 0)
            {
                game.removeBullet(b); // it ran out before reaching the target: a dud
                continue;
            }
            // Landing when one step would reach the target prevents overshooting. It also leaves d
            // above the speed below, so the divisions never meet a zero.
            if (d <= bs.speed)
            {
                b.position = b.targetPosition;
                // A dead shooter is passed as null: the damage still counts, for the bullet's
                // owner.
                if (b.target && b.target->alive && !bs.miss) dealDamage(world, b.source && b.source->alive ? b.source : nullptr, bs.weapon, bs.hits, *b.target, b.owner);
                game.removeBullet(b);
                continue;
            }
            b.velocityX = dx / d * bs.speed;
            b.velocityY = dy / d * bs.speed;
            b.angle = std::atan2(dy, dx);
            // Positions are whole pixels. The rounding error does not build up, as the direction
            // is worked out again from the rounded position in the next frame.
            b.position = Position(int(std::lround(b.position.x + b.velocityX)), int(std::lround(b.position.y + b.velocityY)));
        }
    }
}
