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
    }

    void orderStorm(World &world, HostUnit &caster, Position at)
    {
        setOrder(caster, Orders::CastPsionicStorm, nullptr, at);
        walkTo(world, caster, at);
    }

    void stepCast(World &world, HostUnit &caster)
    {
        HostGame &game = world.game;
        const Position at = caster.orderTargetPosition;
        const int range = WeaponTypes::Psionic_Storm.maxRange();
        if (caster.position.getApproxDistance(at) > range)
        {
            if (arrived(world, caster)) walkTo(world, caster, at);
            return;
        }
        halt(world, caster);
        becomeIdle(world, caster);
        const TechType storm = TechTypes::Psionic_Storm;
        if (caster.energy < storm.energyCost()) return;
        caster.energy -= storm.energyCost();
        HostBullet &b = game.createBullet(caster.owner, BulletTypes::Psionic_Storm, at);
        b.source = &caster;
        b.targetPosition = at;
        b.removeTimer = stormTicks * stormTickFrames;
    }

    void stepStorms(World &world)
    {
        HostGame &game = world.game;
        const WeaponType weapon = WeaponTypes::Psionic_Storm;
        for (const HostUnit &u : game.units())
            if (u.alive && u.underStorm) game.unit(u.id).underStorm = false;
        // Storms do not stack: a unit under two takes one strike a tick.
        std::vector<bool> struck(game.units().size(), false);
        for (std::size_t i = 0; i < game.bullets().size(); ++i)
        {
            const HostBullet &cb = game.bullets()[i];
            if (!isStorm(cb)) continue;
            HostBullet &b = const_cast<HostBullet &>(cb);
            const bool tick = b.removeTimer % stormTickFrames == 0;
            std::vector<HostUnit *> inside;
            for (const HostUnit &u : game.units())
            {
                if (!u.alive || u.type.isBuilding() || u.isLoaded() || u.type.isSpell() || u.owner == game.neutralPlayer()) continue;
                if (edgeDistance(u, b.position) > weapon.outerSplashRadius()) continue;
                HostUnit &hu = game.unit(u.id);
                hu.underStorm = true;
                if (tick && !struck[std::size_t(u.id)]) inside.push_back(&hu);
            }
            for (HostUnit *u : inside)
            {
                struck[std::size_t(u->id)] = true;
                dealDamage(world, nullptr, weapon, 1, *u, b.owner, false);
            }
            if (--b.removeTimer <= 0) game.removeBullet(b);
        }
    }
}
