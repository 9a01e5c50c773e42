#pragma once

#include <nlohmann/json.hpp>

#include <set>
#include <string>

// The opponent's game records, kept on disk across games.
namespace Opponent
{
    // Set at game start when the enemy's race is none of Protoss, Terran and Zerg (or there is no
    // enemy); cleared once the race is known.
    extern bool enemyRaceUnknown;
    // "bwapi-data/bwapi.ini" asks for the scratch opponent files.
    extern bool learnMode;
    // The current game's record, and the keys this game has written into it.
    extern nlohmann::json gameRecord;
    extern std::set<std::string> writtenKeys;

    // Start of a game: reads this opponent's history and starts the game's record.
    void initialize();
    // Every full pass, first step.
    void update();
    // End of a game, also after the crash guard has stopped play.
    void onGameEnd(bool isWinner);
    // The enemy's name lower-cased with white space removed; "" without an enemy.
    const std::string &getName();
}
