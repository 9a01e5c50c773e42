#pragma once

#include "host/HostGame.h"

namespace host::draw
{
    // The module's world model started in this process on player 0's view of the game, with the
    // steps the module's own start-up runs for it: unit registry, map model with the terrain
    // analysis, paths and building placement. The model is global, so only one lives at a time;
    // the game must outlive it.
    class StartedWorld
    {
    public:
        explicit StartedWorld(HostGame &game);
        ~StartedWorld();
        StartedWorld(const StartedWorld &) = delete;
        StartedWorld &operator=(const StartedWorld &) = delete;
    };
}
