#pragma once

#include <map>
#include <string>

// The names of every engine's strategy values. They are written to the opponent's history and matched
// by later games, so they never change. A name means a value only together with its table.
namespace StrategyNames
{
    using Table = std::map<int, std::string>;

    extern const Table pvpEnemy;
    extern const Table pvpOur;
    extern const Table pvtEnemy;
    extern const Table pvtOur;
    extern const Table pvzEnemy;
    extern const Table pvzOur;
    extern const Table pvuOur;
    extern const Table plasmaEnemy;

    // Checked lookup: every value an engine can hold has an entry.
    inline const std::string &name(const Table &table, int value) { return table.at(value); }

    // PvP and PvT: worker rush, proxy rush and the matchup's own early rush are values 1 to 3.
    inline bool isRushOneToThree(int enemyStrategy) { return enemyStrategy >= 1 && enemyStrategy <= 3; }
    // PvP and PvT: the proxy rush is value 2.
    inline bool isProxyTwo(int enemyStrategy) { return enemyStrategy == 2; }
    // PvZ: worker rush (1) or zergling rush (3).
    inline bool isPvzRush(int enemyStrategy) { return enemyStrategy == 1 || enemyStrategy == 3; }
}
