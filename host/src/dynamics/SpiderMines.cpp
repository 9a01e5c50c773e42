/*
 * Supplies Vultures with mines, lays them and runs a mine from digging in to its explosion.
 * equipUnit and researchDone together set the stock, and stepLayMine spends it on a new mine. From
 * then on stepMine moves the mine through arming, lying buried, chasing and exploding, using
 * transformTimer, burrowed and orderTarget to tell these stages apart.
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
        constexpr int minesPerVulture = 3;  // each Vulture carries three once Spider Mines is researched
        constexpr int layReach = 32;        // a Vulture lays its mine from this close to the spot
        constexpr int mineArmFrames = 24;   // a fresh mine digs in before it can trigger
        constexpr int mineSeekEvery = 8;    // a buried mine looks around this often

        // Looks the tech up without adding an entry, as the game is const here; a tech that is
        // missing from the map counts as not researched.
        bool researched(const HostGame &game, int player, TechType tech)
        {
            const auto &r = game.player(player).researched;
            auto it = r.find(tech);
            return it != r.end() && it->second;
        }

        // Enemy ground units set a mine off; flyers and buildings do not.
        HostUnit *mineTarget(World &world, const HostUnit &mine)
        {
            HostGame &game = world.game;
            const int range = UnitTypes::Terran_Vulture_Spider_Mine.seekRange();
            HostUnit *best = nullptr;
            int bestDistance = std::numeric_limits<int>::max();
            for (const HostUnit &t : game.units())
            {
                if (!t.alive || t.owner == mine.owner || t.owner == game.neutralPlayer() || t.type.isBuilding() || t.type.isFlyer() || t.lifted) continue;
                // Burrowed units and cloaked ones that are not detected cannot set the mine off.
                if (t.isLoaded() || t.burrowed || t.type.isSpell() || t.type.isInvincible() || ((t.cloaked) && !t.detected)) continue;
                const int d = edgeDistance(mine, t);
                // The strict comparison means that of two equally close units, the one earlier in
                // the list is taken.
                if (d <= range && d < bestDistance)
                {
                    bestDistance = d;
                    best = &game.unit(t.id);
                }
            }
            return best;
        }
    }

    // Covers Vultures made after the research, while researchDone covers those that exist when it
    // ends. Both set the full stock and do not add to what is left.
    void equipUnit(World &world, HostUnit &u)
    {
        if (u.type == UnitTypes::Terran_Vulture && researched(world.game, u.owner, TechTypes::Spider_Mines)) u.spiderMineCount = minesPerVulture;
    }

    void researchDone(World &world, int player, TechType tech)
    {
        if (tech != TechTypes::Spider_Mines) return;
        for (const HostUnit &u : world.game.units())
            if (u.alive && u.owner == player && u.type == UnitTypes::Terran_Vulture) world.game.unit(u.id).spiderMineCount = minesPerVulture;
    }

    void orderMine(World &world, HostUnit &vulture, Position at)
    {
        setOrder(vulture, Orders::PlaceMine, nullptr, at);
        walkTo(world, vulture, at);
    }

    void stepLayMine(World &world, HostUnit &vulture)
    {
        const Position at = vulture.orderTargetPosition;
        // A Vulture whose walk has ended short of the spot lays the mine too, and it then lies
        // where the Vulture stands.
        if (vulture.position.getApproxDistance(at) > layReach && !arrived(world, vulture)) return;
        halt(world, vulture);
        becomeIdle(world, vulture);
        if (vulture.spiderMineCount <= 0) return;
        --vulture.spiderMineCount;
        HostUnit &mine = world.game.createUnit(vulture.owner, UnitTypes::Terran_Vulture_Spider_Mine, vulture.position);
        setOrder(mine, Orders::VultureMine);
        world.state(mine).transformTimer = mineArmFrames;
        world.game.addUnitEvent(EventType::UnitCreate, mine);
    }

    void stepMine(World &world, HostUnit &mine)
    {
        HostGame &game = world.game;
        UnitState &s = world.state(mine);
        // Used for a fresh mine and for one that digs in again. It neither looks for targets nor
        // moves in this time, and it starts to look on a later call.
        if (s.transformTimer > 0)
        {
            if (--s.transformTimer == 0) mine.burrowed = true;
            return;
        }
        HostUnit *target = mine.orderTarget;
        if (target && (!target->alive || target->isLoaded()))
        {
            // Its prey got away: it digs in again.
            target = mine.orderTarget = mine.target = nullptr;
            halt(world, mine);
            s.transformTimer = mineArmFrames;
            return;
        }
        if (!target)
        {
            // Between these frames a buried mine does nothing, which spares most of the searches
            // through the unit list.
            if (game.frame() % mineSeekEvery != 0) return;
            target = mineTarget(world, mine);
            if (!target) return;
            mine.burrowed = false;
            // The call goes on from here, so a target already within reach is hit in the same
            // frame.
            mine.orderTarget = mine.target = target;
        }
        const WeaponType weapon = mine.type.groundWeapon();
        if (edgeDistance(mine, *target) <= weapon.maxRange())
        {
            halt(world, mine);
            dealDamage(world, &mine, weapon, 1, *target, mine.owner);
            // The mine may already have died from its own explosion, so it is removed here only if
            // it is still alive.
            if (mine.alive)
            {
                removeUnit(world, mine);
                game.killUnit(mine);
            }
            return;
        }
        // A new walk is ordered only when the goal changes, not on each frame of the chase.
        if (world.state(mine).goalUnit != target) walkToUnit(world, mine, *target, 0);
    }
}
