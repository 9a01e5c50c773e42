#pragma once

#include "host/HostGame.h"

namespace host
{
    // Checks one command of `player` for `unit` by the game's rules for its kind: the unit exists, is
    // visible and owned, can carry out that kind of command in its state, the player can afford it and
    // has what it needs, and a building fits where it is placed. Errors::None when it may go ahead.
    BWAPI::Error checkCommand(const HostGame &game, int player, const HostUnit *unit, const HostCommand &command);

    // Whether `type` may be placed with its top-left tile at `tile` for `player`; `builder` is ignored
    // as an obstacle, and so are all units that can move when `ignoreMobileUnits` (they make room when
    // the building arrives). Errors::None, Invalid_Tile_Position or Unbuildable_Location.
    // Interceptors a Carrier or Scarabs a Reaver can hold (Carrier and Reaver Capacity double it); 0 otherwise.
    int hangarCapacity(const HostGame &game, const HostUnit &u);

    // Whether `cargo` may board `transport` now: a ground unit of the transport's race that fits in
    // the space left (a Bunker takes only infantry; an Overlord needs its Ventral Sacs).
    bool canCarry(const HostGame &game, const HostUnit &transport, const HostUnit &cargo);

    BWAPI::Error checkPlacement(const HostGame &game, int player, const HostUnit *builder, BWAPI::UnitType type,
                                BWAPI::TilePosition tile, bool ignoreMobileUnits = false);
}
