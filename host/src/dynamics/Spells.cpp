/*
 * Brings casters into range, applies their spells and runs the effects that last. orderSpell notes
 * the spell and starts the walk, and stepCast follows the target, takes the energy and then
 * creates a storm or calls castEffect. Most effects are just timers set on units, which
 * stepSpellEffects counts down, while a storm is a bullet that stepStorms drives. Both of these
 * count calls as frames, so they need to run once a frame.
 */
#include "World.h"

#include <BWAPI/Player.h>

#include <algorithm>
#include <vector>

namespace host::dynamics
{
    using namespace BWAPI;

    namespace
    {
        constexpr int stormTicks = 8;      // a Psionic Storm strikes 8 times for 14: 112 in all
        constexpr int stormTickFrames = 8; // one strike every 8 frames, the first as it lands

        bool isStorm(const HostBullet &b) { return b.alive && b.type == BulletTypes::Psionic_Storm; }

        constexpr int defaultCastRange = 9 * 32;     // most spells reach 9 tiles
        constexpr int stasisRadius = 64;             // Stasis Field takes every unit this close to its centre
        constexpr int stasisFrames = 720;            // and holds it about 30 seconds of game time
        constexpr int matrixPoints = 250;            // Defensive Matrix absorbs this much damage
        constexpr int matrixFrames = 168 * 8;        // for 168 ticks of 8 frames
        constexpr int irradiateFrames = 37 * 8;      // Irradiate burns 37 ticks of 8 frames
        constexpr int irradiateDamage = 250;         // for 250 in all, to organic units
        constexpr int irradiateRadius = 32;          // around the irradiated unit
        constexpr int plagueRadius = 64;             // Plague spreads this wide
        constexpr int plagueFrames = 37 * 8;         // and lasts 37 ticks of 8 frames
        constexpr int plagueDamage = 300;            // for 300 in all, never the last hit point
        constexpr int ensnareRadius = 64;            // Ensnare catches units this close
        constexpr int ensnareFrames = 37 * 8;        // and slows them this long
        constexpr int swarmFrames = 900;             // a Dark Swarm stands this long
        constexpr int webFrames = 360;               // a Disruption Web stands this long
        constexpr int cloudRadius = 96;              // both cover units this close to their centre
        constexpr int recallRadius = 64;             // Recall brings the units this close to the spot

        // Uses the range of the spell's weapon where it has one above zero. Spells without such a
        // weapon fall back to 288 pixels.
        int castRange(TechType tech)
        {
            const WeaponType w = tech.getWeapon();
            return w != WeaponTypes::None && w.isValid() && w.maxRange() > 0 ? w.maxRange() : defaultCastRange;
        }

        // Distance is taken from the unit's edge, so a large unit is caught while its centre is
        // still outside the radius. The callback runs during the walk over the units, which is why
        // the Irradiate code gathers its victims first and kills them afterwards.
        template <class F> void forUnitsNear(HostGame &game, Position at, int radius, F f)
        {
            for (const HostUnit &u : game.units())
            {
                if (!u.alive || u.isLoaded() || u.type.isSpell() || u.owner == game.neutralPlayer()) continue;
                if (edgeDistance(u, at) <= radius) f(game.unit(u.id));
            }
        }

        // Two Templar become one Archon: the caster turns into it, its partner is used up.
        void merge(World &world, HostUnit &caster, HostUnit &partner, TechType tech)
        {
            // An unsuitable partner makes the merge do nothing: it has to be a different unit with
            // the same owner and the same type.
            if (&partner == &caster || partner.owner != caster.owner || partner.type != caster.type) return;
            const UnitType into = tech == TechTypes::Archon_Warp ? UnitTypes::Protoss_Archon : UnitTypes::Protoss_Dark_Archon;
            removeUnit(world, partner);
            world.game.killUnit(partner);
            // The caster stays complete and is marked as morphing, so stepProduction counts this
            // time down and finishMorph turns it into the new type with full hit points and
            // shields.
            caster.buildType = into;
            caster.morphing = true;
            caster.remainingBuildTime = into.buildTime();
            setOrder(caster, tech == TechTypes::Archon_Warp ? Orders::ArchonWarp : Orders::DarkArchonMeld);
        }

        // The energy is already paid when this runs. Spells that need a target do nothing when it
        // is null, and a timer that is still running is set back to its full length, not extended.
        void castEffect(World &world, HostUnit &caster, TechType tech, HostUnit *target, Position at)
        {
            HostGame &game = world.game;
            // Ownership is not checked for Stasis Field, so the caster's own units are held as
            // well. Buildings are left out.
            if (tech == TechTypes::Stasis_Field)
                forUnitsNear(game, at, stasisRadius, [&](HostUnit &u) {
                    if (u.type.isBuilding()) return;
                    u.stasisTimer = stasisFrames;
                    halt(world, u);
                });
            else if (tech == TechTypes::Defensive_Matrix && target)
            {
                target->defenseMatrixPoints = matrixPoints;
                target->defenseMatrixTimer = matrixFrames;
            }
            else if (tech == TechTypes::Irradiate && target) target->irradiateTimer = irradiateFrames;
            else if (tech == TechTypes::Plague)
                forUnitsNear(game, at, plagueRadius, [&](HostUnit &u) {
                    if (u.owner != caster.owner) u.plagueTimer = plagueFrames;
                });
            else if (tech == TechTypes::Ensnare)
                forUnitsNear(game, at, ensnareRadius, [&](HostUnit &u) {
                    if (u.owner != caster.owner && !u.type.isBuilding()) u.ensnareTimer = ensnareFrames;
                });
            else if (tech == TechTypes::Dark_Swarm || tech == TechTypes::Disruption_Web)
            {
                const UnitType cloud = tech == TechTypes::Dark_Swarm ? UnitTypes::Spell_Dark_Swarm : UnitTypes::Spell_Disruption_Web;
                // The cloud is a unit of its own and marks nobody here. stepSpellEffects finds it
                // by type and works out who stands under it.
                HostUnit &spell = game.createUnit(caster.owner, cloud, at);
                world.state(spell).lifetime = tech == TechTypes::Dark_Swarm ? swarmFrames : webFrames;
                game.addUnitEvent(EventType::UnitCreate, spell);
            }
            else if (tech == TechTypes::Recall)
                forUnitsNear(game, at, recallRadius, [&](HostUnit &u) {
                    if (u.owner != caster.owner || u.type.isBuilding() || &u == &caster) return;
                    // Stopped before the move, so the unit does not go on along a path that began
                    // at its old place. The recalled units all arrive on the caster's exact
                    // position.
                    halt(world, u);
                    u.position = caster.position;
                });
            else if ((tech == TechTypes::Archon_Warp || tech == TechTypes::Dark_Archon_Meld) && target) merge(world, caster, *target, tech);
        }

    }

    void orderSpell(World &world, HostUnit &caster, TechType tech, HostUnit *target, Position at)
    {
        world.state(caster).castTech = tech;
        // Spells other than Psionic Storm share one order, so the order does not tell which spell
        // is meant. stepCast reads castTech for that.
        setOrder(caster, tech == TechTypes::Psionic_Storm ? Orders::CastPsionicStorm : Orders::CastStasisField, target, at);
        if (target) walkToUnit(world, caster, *target, castRange(tech));
        else walkTo(world, caster, at);
    }

    void stepCast(World &world, HostUnit &caster)
    {
        HostGame &game = world.game;
        UnitState &s = world.state(caster);
        const TechType tech = s.castTech;
        HostUnit *target = caster.orderTarget;
        // A target that died on the way ends the order before any energy is taken.
        if (target && !target->alive)
        {
            halt(world, caster);
            becomeIdle(world, caster);
            return;
        }
        // Read again on each call, so a moving target is followed. It is also kept in a local, as
        // the order it comes from is replaced below before the spell takes effect.
        const Position at = target ? target->position : caster.orderTargetPosition;
        const int distance = target ? edgeDistance(caster, *target) : caster.position.getApproxDistance(at);
        if (distance > castRange(tech))
        {
            // A new walk is ordered only once the last one has ended, not on each frame out of
            // range.
            if (arrived(world, caster))
            {
                if (target) walkToUnit(world, caster, *target, castRange(tech));
                else walkTo(world, caster, at);
            }
            return;
        }
        // The caster goes idle before the effect and not after it, because a merge gives it a new
        // order that becoming idle would overwrite.
        halt(world, caster);
        becomeIdle(world, caster);
        // Energy is checked on arrival, so a caster that is short of it has walked there and
        // simply drops the order.
        if (caster.energy < tech.energyCost()) return;
        caster.energy -= tech.energyCost();
        if (tech == TechTypes::Psionic_Storm)
        {
            HostBullet &b = game.createBullet(caster.owner, BulletTypes::Psionic_Storm, at);
            b.source = &caster;
            b.targetPosition = at;
            // 8 strikes of 8 frames make a life of 64 frames; stepStorms reads the strike times
            // from this counter.
            b.removeTimer = stormTicks * stormTickFrames;
        }
        else castEffect(world, caster, tech, target, at);
    }

    void stepSpellEffects(World &world)
    {
        HostGame &game = world.game;
        const std::size_t count = game.units().size();
        // Clouds are gathered once up front, so the loop below tests a unit against a short list
        // and not against the whole unit list.
        std::vector<const HostUnit *> swarms, webs;
        for (const HostUnit &u : game.units())
        {
            if (u.alive && u.type == UnitTypes::Spell_Dark_Swarm) swarms.push_back(&u);
            if (u.alive && u.type == UnitTypes::Spell_Disruption_Web) webs.push_back(&u);
        }
        for (std::size_t i = 0; i < count; ++i)
        {
            HostUnit &u = game.unit(int(i));
            if (!u.alive) continue;
            if (u.stasisTimer > 0) --u.stasisTimer;
            if (u.ensnareTimer > 0) --u.ensnareTimer;
            // Points that were not used up lapse together with the timer.
            if (u.defenseMatrixTimer > 0 && --u.defenseMatrixTimer == 0) u.defenseMatrixPoints = 0;
            const bool ground = !u.type.isFlyer() && !u.lifted;
            // Both cover flags are worked out afresh in each call, so they drop by themselves when
            // the unit moves out or the cloud is gone. Flyers and lifted buildings are not
            // covered.
            u.underDarkSwarm = ground && std::any_of(swarms.begin(), swarms.end(), [&](const HostUnit *c) { return edgeDistance(u, c->position) <= cloudRadius; });
            u.underDisruptionWeb = ground && std::any_of(webs.begin(), webs.end(), [&](const HostUnit *c) { return edgeDistance(u, c->position) <= cloudRadius; });
            // Damage over time in whole hit points, spread evenly over the effect's frames.
            if (u.plagueTimer > 0)
            {
                // The damage due is the difference between two running totals, which keeps the sum
                // exact. Spreading 300 points over 296 frames gives 1 on most frames and 2 on four
                // of them, such as the 74th, where the total goes from 73 to 75.
                const int due = plagueDamage * (plagueFrames - u.plagueTimer + 1) / plagueFrames - plagueDamage * (plagueFrames - u.plagueTimer) / plagueFrames;
                u.hitPoints = std::max(1, u.hitPoints - due);
                --u.plagueTimer;
            }
            if (u.irradiateTimer > 0)
            {
                // 250 points over 296 frames means 0 or 1 per frame: the first gives 0 and the
                // second 1.
                const int due = irradiateDamage * (irradiateFrames - u.irradiateTimer + 1) / irradiateFrames -
                                irradiateDamage * (irradiateFrames - u.irradiateTimer) / irradiateFrames;
                // Counted down before the damage, since the irradiated unit can be among those
                // killed below.
                --u.irradiateTimer;
                if (due > 0)
                {
                    std::vector<HostUnit *> burnt;
                    // The effect is centred on the unit that carries it. A carrier that is not
                    // organic takes no harm itself but still burns organic units beside it.
                    forUnitsNear(game, u.position, irradiateRadius, [&](HostUnit &v) {
                        if (v.type.isOrganic() && !v.type.isBuilding()) burnt.push_back(&v);
                    });
                    for (HostUnit *v : burnt)
                    {
                        // Taken straight from the hit points, so shields give no protection.
                        v->hitPoints -= due;
                        if (v->hitPoints <= 0)
                        {
                            v->hitPoints = 0;
                            removeUnit(world, *v);
                            game.killUnit(*v);
                        }
                    }
                }
            }
        }
    }

    void stepStorms(World &world)
    {
        HostGame &game = world.game;
        const WeaponType weapon = WeaponTypes::Psionic_Storm;
        // Cleared first and set again below for units still inside a storm; otherwise the flag
        // would stay on after they had left.
        for (const HostUnit &u : game.units())
            if (u.alive && u.underStorm) game.unit(u.id).underStorm = false;
        // Storms do not stack: a unit under two takes one strike a tick.
        std::vector<bool> struck(game.units().size(), false);
        for (std::size_t i = 0; i < game.bullets().size(); ++i)
        {
            const HostBullet &cb = game.bullets()[i];
            if (!isStorm(cb)) continue;
            HostBullet &b = const_cast<HostBullet &>(cb);
            // The counter starts at 64, so strikes fall at 64, 56 and so on down to 8, which makes
            // eight. The storm is removed when it reaches zero, without a ninth.
            const bool tick = b.removeTimer % stormTickFrames == 0;
            // Units are collected before they are hurt, so that no one dies during the walk over
            // the unit list.
            std::vector<HostUnit *> inside;
            for (const HostUnit &u : game.units())
            {
                if (!u.alive || u.type.isBuilding() || u.isLoaded() || u.type.isSpell() || u.owner == game.neutralPlayer()) continue;
                if (edgeDistance(u, b.position) > weapon.outerSplashRadius()) continue;
                HostUnit &hu = game.unit(u.id);
                // The flag is set on frames without a strike too, so it shows presence in the
                // storm and not damage.
                hu.underStorm = true;
                if (tick && !struck[std::size_t(u.id)]) inside.push_back(&hu);
            }
            for (HostUnit *u : inside)
            {
                struck[std::size_t(u->id)] = true;
                // The strike is credited to the storm's owner and names no attacking unit.
                dealDamage(world, nullptr, weapon, 1, *u, b.owner, false);
            }
            if (--b.removeTimer <= 0) game.removeBullet(b);
        }
    }
}
