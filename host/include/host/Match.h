#pragma once

#include "host/ModuleLibrary.h"

#include <BWAPI/AIModule.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace host
{
    class HostGame;

    // What one player gathered, built, lost and killed in a game. Completed units and buildings
    // count what completed during the game, by the type it completed as (a morph into another type
    // counts again); the starting units and Zerg larvae, eggs and cocoons do not count. Lost counts
    // the player's units and buildings that died; killed the other players' units and buildings that
    // died with this player as the last to damage them.
    struct PlayerScore
    {
        int gatheredMinerals = 0;
        int gatheredGas = 0;
        int completedUnits = 0;
        int completedBuildings = 0;
        int lost = 0;
        int killed = 0;
    };

    struct MatchResult
    {
        int winner = -1; // player index, -1 for nobody
        int frames = 0;
        std::vector<PlayerScore> scores; // by player index
    };

    // "score <player name>: gathered <m> minerals <g> gas, completed <u> units <b> buildings, lost <l>, killed <k>"
    std::string scoreLine(const std::string &playerName, const PlayerScore &score);

    // Plays `game` to its end: the module (when given) as player 0 and `opponents[i]` as player i + 1
    // (a null entry does nothing), or a second module library `opponentModule` as player 1. Every
    // frame the module and then each opponent run before the game advances. The game's dynamics must
    // be installed; the game ends by their rules or at `frameLimit`. `watch`, when given, sees the
    // game at the start of every frame, before the players.
    MatchResult playMatch(HostGame &game, ModuleLibrary *module, std::vector<std::unique_ptr<BWAPI::AIModule>> &opponents, int frameLimit,
                          ModuleLibrary *opponentModule = nullptr, const std::function<void(const HostGame &)> &watch = {});
}
