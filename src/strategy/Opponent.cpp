#include "strategy/Opponent.h"

#include "shell/Config.h"

#include <BWAPI/Game.h>
#include <BWAPI/Player.h>

#include <algorithm>
#include <cctype>

namespace Opponent
{
    bool enemyRaceUnknown = false;
    bool learnMode = false;
    nlohmann::json gameRecord = nlohmann::json::object();
    std::set<std::string> writtenKeys;

    namespace
    {
        std::string name;

        std::string normalisedEnemyName()
        {
            const BWAPI::Player enemy = BWAPI::BroodwarPtr->enemy();
            if (!enemy) return "";
            std::string text;
            for (unsigned char c : enemy->getName())
                if (!std::isspace(c)) text += char(std::tolower(c));
            return text;
        }

        bool isKnownRace(BWAPI::Race race)
        {
            return race == BWAPI::Races::Protoss || race == BWAPI::Races::Terran || race == BWAPI::Races::Zerg;
        }
    }

    void initialize()
    {
        learnMode = Config::readLearnModeGate();
        gameRecord = nlohmann::json::object();
        writtenKeys.clear();
        name = normalisedEnemyName();
        const BWAPI::Player enemy = BWAPI::BroodwarPtr->enemy();
        enemyRaceUnknown = !enemy || !isKnownRace(enemy->getRace());
    }

    void update() {}

    void onGameEnd(bool) {}

    const std::string &getName()
    {
        if (name.empty()) name = normalisedEnemyName();
        return name;
    }
}
