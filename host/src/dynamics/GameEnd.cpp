#include "World.h"

namespace host::dynamics
{
    using namespace BWAPI;

    // A player without buildings has lost; the last one standing wins. At the frame limit nobody wins.
    void checkGameEnd(World &world)
    {
        HostGame &game = world.game;
        const int players = game.playerCount();
        std::vector<bool> hasBuilding(std::size_t(players), false);
        for (const HostUnit &u : game.units())
            if (u.alive && u.owner < players && u.type.isBuilding()) hasBuilding[std::size_t(u.owner)] = true;
        int standing = 0, last = -1;
        for (int p = 0; p < players; ++p)
        {
            PlayerState &state = game.player(p);
            if (!hasBuilding[std::size_t(p)] || state.leftGame) state.defeated = true;
            if (!state.defeated)
            {
                ++standing;
                last = p;
            }
        }
        if (standing == 0 || (players > 1 && standing == 1)) game.endGame(standing == 1 ? last : -1);
        else if (game.frame() >= world.frameLimit) game.endGame(-1);
    }

    void removeUnit(World &world, HostUnit &u)
    {
        // A building under construction frees its SCV; a dying SCV leaves its building unfinished.
        if (u.type.isBuilding() && u.buildUnit && u.buildUnit->alive && u.buildUnit->constructing)
        {
            u.buildUnit->constructing = false;
            u.buildUnit->buildUnit = nullptr;
            becomeIdle(world, *u.buildUnit);
        }
        if (u.constructing && u.buildUnit) u.buildUnit->buildUnit = nullptr;
        // A parent whose add-on is destroyed may build another.
        if (u.type.isAddon())
            for (const HostUnit &parent : world.game.units())
                if (parent.addon == &u)
                {
                    HostUnit &p = world.game.unit(parent.id);
                    p.addon = nullptr;
                    if (p.order == Orders::BuildAddon) becomeIdle(world, p);
                }
        UnitState &s = world.state(u);
        if (s.resource && world.state(*s.resource).occupant == &u)
        {
            world.state(*s.resource).occupant = nullptr;
            s.resource->beingGathered = false;
        }
        halt(world, u);
    }
}
