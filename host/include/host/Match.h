#pragma once

#include "host/ModuleLibrary.h"

#include <BWAPI/AIModule.h>

#include <functional>
#include <memory>
#include <vector>

namespace host
{
    class HostGame;

    struct MatchResult
    {
        int winner = -1; // player index, -1 for nobody
        int frames = 0;
    };

    // Plays `game` to its end: the module (when given) as player 0 and `opponents[i]` as player i + 1
    // (a null entry does nothing), or a second module library `opponentModule` as player 1. Every
    // frame the module and then each opponent run before the game advances. The game's dynamics must
    // be installed; the game ends by their rules or at `frameLimit`. `watch`, when given, sees the
    // game at the start of every frame, before the players.
    MatchResult playMatch(HostGame &game, ModuleLibrary *module, std::vector<std::unique_ptr<BWAPI::AIModule>> &opponents, int frameLimit,
                          ModuleLibrary *opponentModule = nullptr, const std::function<void(const HostGame &)> &watch = {});
}
