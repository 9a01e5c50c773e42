#pragma once

#include <nlohmann/json.hpp>

#include <optional>
#include <set>
#include <string>
#include <vector>

// The opponent's game records, kept on disk across games: loaded at game start, the current game's
// record filled during the game, and the history rewritten with it at game end.
namespace Opponent
{
    // One usable past game: it has a boolean "won" and an opening.
    struct PastGameSummary
    {
        std::string myStrategy;  // the opening
        bool won;
        bool sameMap;
        std::optional<bool> wasRush;  // only when the enemy attacked near our main
        std::vector<std::string> enemyStrategies;  // in order, "Unknown" left out
    };

    // Set at game start when the enemy's race is none of Protoss, Terran and Zerg (or there is no
    // enemy); cleared once the race is known.
    extern bool enemyRaceUnknown;
    // "bwapi-data/bwapi.ini" asks for the scratch opponent files.
    extern bool learnMode;
    // Past game records, oldest first, as read at game start.
    extern std::vector<nlohmann::json> history;
    // The history file existed but could not be read this game; it is then never rewritten.
    extern bool historyUnreadable;
    // The current game's record, and the keys this game has written into it.
    extern nlohmann::json gameRecord;
    extern std::set<std::string> writtenKeys;

    // Start of a game: reads this opponent's history and starts the game's record.
    void initialize();
    // Every full pass, first step: the enemy's first attack near our main and a sneak attack.
    void update();
    // End of a game, also after the crash guard has stopped play: the outcome, the history file and
    // the opening summary file.
    void onGameEnd(bool isWinner);
    // The enemy's name lower-cased with white space removed; "" without an enemy.
    const std::string &getName();

    // Append [module frame, name] to the record's strategy lists.
    void setMyStrategy(const std::string &name);
    void setEnemyStrategy(const std::string &name);

    // The history file's base name (prefix and file-safe opponent name, no extension).
    std::string historyFileBase();

    // Queries over the history.
    double winRate(double fallback);
    int minValueInRecentGames(const std::string &key, int fallback, int maxGames, int minGames);
    std::set<std::string> recentEnemyStrategies();
    std::vector<PastGameSummary> pastGameSummaries();
    // The name of the first [frame, name] pair under key when its frame is 0; "" otherwise.
    std::string initialStrategyName(const std::string &key, const nlohmann::json &record);
    // Each opening mapped to [wins, losses] over the records.
    nlohmann::json openingSummary(const std::vector<nlohmann::json> &records);
}
