#include "World.h"

#include "../CommandRules.h"

#include <BWAPI/Player.h>

#include <algorithm>
#include <cmath>

namespace host::dynamics
{
    using namespace BWAPI;

    namespace
    {
        constexpr int carrierRange = 8 * 32;         // a Carrier sends its Interceptors at targets this far away
        constexpr int reaverRange = 8 * 32;          // a Reaver fires Scarabs this far
        constexpr int interceptorLaunchFrames = 8;   // one Interceptor leaves the hangar this often while fighting
        constexpr int interceptorAttackFrames = 30;  // each Interceptor's strafing run repeats about this often
        constexpr int reaverCooldown = 60;           // frames between two Scarabs
        constexpr int scarabLifetime = 90;           // a Scarab that has not reached its target by then is a dud
        constexpr double scarabSpeed = 16.0;         // pixels per frame, the Scarab's top speed

        void registerBullet(World &world, const HostBullet &b, BulletState state)
        {
            if (std::size_t(b.id) >= world.bulletStates.size()) world.bulletStates.resize(std::size_t(b.id) + 1);
            world.bulletStates[std::size_t(b.id)] = state;
        }
    }

    bool isHangarType(UnitType type) { return type == UnitTypes::Protoss_Interceptor || type == UnitTypes::Protoss_Scarab; }

    int hangarRange(const HostUnit &u)
    {
        if (u.type == UnitTypes::Protoss_Carrier) return carrierRange;
        if (u.type == UnitTypes::Protoss_Reaver) return reaverRange;
        return 0;
    }

    void fireHangar(World &world, HostUnit &u, HostUnit &target)
    {
        HostGame &game = world.game;
        u.angle = std::atan2(double(target.position.y - u.position.y), double(target.position.x - u.position.x));
        if (u.type == UnitTypes::Protoss_Carrier)
        {
            // Every Interceptor out strikes once per run; those still docked do nothing yet.
            const bool air = target.type.isFlyer() || target.lifted;
            (air ? u.airWeaponCooldown : u.groundWeaponCooldown) = interceptorAttackFrames;
            const int out = world.state(u).launched;
            if (out == 0) return;
            u.attackFrame = true;
            dealDamage(world, &u, UnitTypes::Protoss_Interceptor.groundWeapon(), out, target, u.owner);
            return;
        }
        if (u.scarabCount <= 0) return; // waits for the next Scarab
        --u.scarabCount;
        u.groundWeaponCooldown = reaverCooldown;
        u.attackFrame = true;
        HostBullet &b = game.createBullet(u.owner, BulletTypes::None, u.position);
        b.source = &u;
        b.target = &target;
        b.targetPosition = target.position;
        b.angle = u.angle;
        b.removeTimer = scarabLifetime;
        registerBullet(world, b, BulletState{UnitTypes::Protoss_Scarab.groundWeapon(), 1, scarabSpeed, scarabLifetime});
    }

    void stepHangar(World &world, HostUnit &u)
    {
        if (u.type != UnitTypes::Protoss_Carrier) return;
        UnitState &s = world.state(u);
        if (!u.attacking)
        {
            s.launched = 0; // back in the hangar
            s.launchTimer = 0;
            return;
        }
        s.launched = std::min(s.launched, u.interceptorCount);
        if (s.launched >= u.interceptorCount) return;
        if (s.launchTimer > 0)
        {
            --s.launchTimer;
            return;
        }
        ++s.launched;
        s.launchTimer = interceptorLaunchFrames;
    }
}
