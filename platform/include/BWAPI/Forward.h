/*
 * Declares the main types by name so that headers can refer to each other without include cycles.
 */
#pragma once

#include <list>
#include <vector>

namespace BWAPI
{
    // Enough for pointers and references; calling a member needs the full header.
    class Game;
    class PlayerInterface;
    class UnitInterface;
    class BulletInterface;
    class Event;
    class UnitCommand;
    class AIModule;

    using Player = PlayerInterface *;
    using Unit = UnitInterface *;
    using Bullet = BulletInterface *;

    // Collections are returned in the host's order.
    using Unitset = std::vector<Unit>;
    using Playerset = std::vector<Player>;
    using Bulletset = std::vector<Bullet>;
}
