#pragma once

#include "host/Dynamics.h"
#include "host/HostGame.h"
#include "host/MapBuilder.h"

#include <BWAPI/Game.h>
#include <BWAPI/Unit.h>
#include <BWAPI/UnitCommand.h>

namespace hosttest
{
    // A game with the dynamics running, and helpers to order units the way a player does.
    struct Scenario
    {
        explicit Scenario(host::MapData map, BWAPI::Race second = BWAPI::Races::Zerg, std::uint32_t seed = 0, bool startingUnits = false)
            : game(std::move(map), {host::PlayerSetup{"Us", BWAPI::Races::Protoss, 0}, host::PlayerSetup{"Them", second, 1}}, seed)
        {
            if (startingUnits) game.placeStartingUnits();
            host::installDynamics(game);
        }

        // The unit as its owner sees it, to give it orders.
        BWAPI::Unit view(const host::HostUnit &unit) { return game.unitView(unit.owner, unit); }
        BWAPI::Unit view(int viewer, const host::HostUnit &unit) { return game.unitView(viewer, unit); }

        // Frames until `done` holds (at most `limit`); -1 when it never did.
        template <class Done> int framesUntil(Done done, int limit)
        {
            for (int i = 1; i <= limit; ++i)
            {
                game.advanceFrame();
                if (done()) return i;
            }
            return -1;
        }

        host::HostGame game;
    };

    // An open 64 x 64 low-ground map with nothing on it and two start locations in the corners.
    inline host::MapData openMap()
    {
        return host::MapBuilder(64, 64).name("Open").room(0, 0, 64, 64).startLocation({2, 2}).startLocation({58, 58}).build();
    }
}
