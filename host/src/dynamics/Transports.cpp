/*
 * Moves units into transports and out again, and lets a Bunker's occupants shoot. orderLoad and
 * orderUnload only set orders and start walks; stepEnter, stepPickup and stepUnload then carry
 * them on, one step per call. Boarding happens in stepEnter alone, even when the transport flies
 * to meet its cargo. Two links must agree, the cargo's transport pointer and the transport's
 * loadedUnits list, so board and drop change both together. The unit chosen to get out and the
 * pause between drops live in UnitState.
 */
#include "World.h"

#include "../CommandRules.h"

#include <BWAPI/Player.h>

#include <algorithm>
#include <limits>

namespace host::dynamics
{
    using namespace BWAPI;

    namespace
    {
        constexpr int boardReach = 8;        // a unit this close (edge to edge) to its transport gets in
        constexpr int unloadFrames = 15;     // a transport lets one unit out this often
        constexpr int dropSearch = 96;       // how far from the transport a dropped unit may land, pixels
        constexpr int bunkerRangeBonus = 32; // units in a Bunker shoot one tile farther, measured from the Bunker

        bool aboard(const HostUnit &transport, const HostUnit *cargo)
        {
            return std::find(transport.loadedUnits.begin(), transport.loadedUnits.end(), cargo) != transport.loadedUnits.end();
        }

        // The cargo's walk is halted first, so that no leftover goal carries it on while it is
        // inside.
        void board(World &world, HostUnit &transport, HostUnit &cargo)
        {
            halt(world, cargo);
            cargo.transport = &transport;
            cargo.position = transport.position;
            cargo.velocityX = cargo.velocityY = 0;
            transport.loadedUnits.push_back(&cargo);
            setOrder(cargo, Orders::Nothing);
        }

        // Open ground nearest to the transport, in 8-pixel steps on growing squares around it.
        Position dropSpot(World &world, const HostUnit &transport)
        {
            const Position c = transport.position;
            if (groundOpen(world, c)) return c;
            // Twelve rings at most, from 8 to 96 pixels out. For r = 8 and d = -8 the four
            // candidates lie at (-8, 8), (-8, -8), (-8, -8) and (8, -8) from the centre, one for
            // each side of the square.
            for (int r = 8; r <= dropSearch; r += 8)
            {
                for (int d = -r; d <= r; d += 8)
                {
                    for (Position p : {Position(c.x + d, c.y + r), Position(c.x + d, c.y - r), Position(c.x - r, c.y + d), Position(c.x + r, c.y + d)})
                    {
                        // The map bounds are tested before groundOpen, so a ring reaching over the
                        // map's edge never asks about a point outside it.
                        if (p.x >= 0 && p.y >= 0 && p.x < world.game.map().width * 32 && p.y < world.game.map().height * 32 && groundOpen(world, p)) return p;
                    }
                }
            }
            return Positions::None;
        }

        // One unit gets out; false when there is no ground to put it on.
        bool drop(World &world, HostUnit &transport, HostUnit &cargo)
        {
            // The spot is found before anything changes, so a failed drop leaves the unit aboard
            // with both links intact.
            const Position at = dropSpot(world, transport);
            if (at == Positions::None) return false;
            auto &inside = transport.loadedUnits;
            inside.erase(std::remove(inside.begin(), inside.end(), &cargo), inside.end());
            cargo.transport = nullptr;
            cargo.position = at;
            becomeIdle(world, cargo);
            return true;
        }

        void finishUnload(World &world, HostUnit &transport)
        {
            world.state(transport).unloadOne = nullptr;
            becomeIdle(world, transport);
        }

        // The nearest enemy a Bunker's occupant can hit from inside it.
        HostUnit *bunkerTarget(World &world, const HostUnit &bunker, const HostUnit &shooter)
        {
            HostGame &game = world.game;
            HostUnit *best = nullptr;
            int bestDistance = std::numeric_limits<int>::max();
            for (const HostUnit &t : game.units())
            {
                if (!t.alive || t.owner == shooter.owner || t.owner == game.neutralPlayer()) continue;
                if (std::abs(t.position.x - bunker.position.x) > 400 || std::abs(t.position.y - bunker.position.y) > 400) continue;
                if (!canTarget(game, shooter, t)) continue;
                // A weapon range of 128 pixels becomes 160 here, and it is measured from the
                // Bunker's edge, not from the shooter's own.
                const int range = attackRange(game, shooter, weaponAgainst(shooter, t)) + bunkerRangeBonus;
                const int distance = edgeDistance(bunker, t);
                if (distance > range || distance >= bestDistance) continue;
                bestDistance = distance;
                best = &game.unit(t.id);
            }
            return best;
        }
    }

    void orderLoad(World &world, HostUnit &transport, HostUnit &cargo)
    {
        if (!canCarry(world.game, transport, cargo)) return;
        setOrder(cargo, Orders::EnterTransport, &transport);
        walkToUnit(world, cargo, transport, boardReach);
        // A transport that can fly out to its cargo meets it halfway.
        if (transport.type.canMove() && cargo.owner == transport.owner)
        {
            setOrder(transport, Orders::PickupTransport, &cargo);
            walkToUnit(world, transport, cargo, boardReach);
        }
    }

    void orderUnload(World &world, HostUnit &transport, HostUnit *one, Position at)
    {
        UnitState &s = world.state(transport);
        // Kept in the state because the MoveUnload order below carries no unit; stepUnload reads
        // it after arrival.
        s.unloadOne = one;
        if (at != Positions::None)
        {
            setOrder(transport, Orders::MoveUnload, nullptr, at);
            walkTo(world, transport, at);
            return;
        }
        halt(world, transport);
        setOrder(transport, Orders::Unload, one);
    }

    void stepEnter(World &world, HostUnit &cargo)
    {
        HostUnit *transport = cargo.orderTarget;
        // Asked again on every call, as the answer may change during the walk; a no ends the
        // order.
        if (!transport || !canCarry(world.game, *transport, cargo))
        {
            halt(world, cargo);
            becomeIdle(world, cargo);
            return;
        }
        if (edgeDistance(cargo, *transport) <= boardReach)
        {
            board(world, *transport, cargo);
            // The transport stops only if it was coming for this very unit; with another order or
            // another pickup it goes on.
            if (transport->order == Orders::PickupTransport && transport->orderTarget == &cargo)
            {
                halt(world, *transport);
                becomeIdle(world, *transport);
            }
        }
        else if (arrived(world, cargo)) walkToUnit(world, cargo, *transport, boardReach);
    }

    void stepPickup(World &world, HostUnit &transport)
    {
        HostUnit *cargo = transport.orderTarget;
        if (!cargo || !cargo->alive || cargo->isLoaded() || cargo->order != Orders::EnterTransport || cargo->orderTarget != &transport)
        {
            halt(world, transport);
            becomeIdle(world, transport);
            return;
        }
        // The cargo may have moved since the walk began, so a finished walk without a boarding
        // starts anew towards its present place.
        if (arrived(world, transport)) walkToUnit(world, transport, *cargo, boardReach);
    }

    void stepUnload(World &world, HostUnit &transport)
    {
        UnitState &s = world.state(transport);
        if (transport.order == Orders::MoveUnload)
        {
            if (!arrived(world, transport)) return;
            setOrder(transport, Orders::Unload, s.unloadOne);
        }
        // Without this test a chosen unit that is no longer aboard would be dropped a second time.
        if (s.unloadOne && !aboard(transport, s.unloadOne))
        {
            finishUnload(world, transport);
            return;
        }
        if (transport.loadedUnits.empty())
        {
            finishUnload(world, transport);
            return;
        }
        if (s.unloadTimer > 0)
        {
            --s.unloadTimer;
            return;
        }
        // The reference is to the unit itself, not to its slot in the list, so it stays valid when
        // drop erases the slot.
        HostUnit &cargo = s.unloadOne ? *s.unloadOne : *transport.loadedUnits.front();
        if (!drop(world, transport, cargo)) return; // over cliffs or water: waits until it can
        // Set to 14: the next 14 calls count down to 0 and the 15th lets the next unit out.
        s.unloadTimer = unloadFrames - 1;
        if (s.unloadOne || transport.loadedUnits.empty()) finishUnload(world, transport);
    }

    void stepCargo(World &world, HostUnit &transport)
    {
        if (transport.type != UnitTypes::Terran_Bunker || !transport.completed) return;
        bool firing = false;
        for (HostUnit *shooter : transport.loadedUnits)
        {
            if (!shooter->type.canAttack()) continue;
            HostUnit *target = bunkerTarget(world, transport, *shooter);
            // Written even when null, so a target from an earlier call does not linger.
            shooter->orderTarget = shooter->target = target;
            if (!target) continue;
            firing = true;
            const WeaponType weapon = weaponAgainst(*shooter, *target);
            const bool air = target->type.isFlyer() || target->lifted;
            // The cooldown checked is the one for the target's kind, with a lifted building
            // counted as air. While it runs, firing is still true, so the Bunker keeps its
            // attacking flag between shots.
            if ((air ? shooter->airWeaponCooldown : shooter->groundWeaponCooldown) == 0) fireAt(world, *shooter, *target, weapon);
        }
        transport.attacking = firing;
    }
}

namespace host::dynamics
{
    // board copies the position only once, so a transport that has moved since needs this to bring
    // its cargo along.
    void carryCargo(World &world)
    {
        for (const HostUnit &t : world.game.units())
        {
            if (!t.alive || t.loadedUnits.empty()) continue;
            for (HostUnit *cargo : t.loadedUnits) cargo->position = t.position;
        }
    }
}
