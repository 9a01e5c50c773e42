#pragma once

#include <BWAPI/AIModule.h>
#include <BWAPI/Race.h>

#include <memory>
#include <string>
#include <vector>

namespace BWAPI
{
    class Game;
}

namespace host
{
    // The scripted opponents, by name: "<race>-rush" (an early rush), "<race>-expand" (a defensive
    // expanding build), "<race>-waves" (a mid-game army attacking in waves) for protoss, terran and
    // zerg, and "passive" (only mines; plays whatever race it was given). Every function here takes a
    // name in any case; the names are lower-case.
    std::vector<std::string> opponentNames();
    bool isOpponentName(const std::string &name);
    // The race an opponent plays; Random for "passive", which plays any.
    BWAPI::Race opponentRace(const std::string &name);

    // An opponent that plays through `game`, the view of its own player. Throws std::invalid_argument
    // for an unknown name.
    std::unique_ptr<BWAPI::AIModule> makeOpponent(const std::string &name, BWAPI::Game &game);
}
